// A file and one pair: the first byte is the piece size, then search text, replacement and file
// are split at zero bytes. Fed in pieces, the swap must give what a line-by-line reference gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "line_swap.h"

namespace {

std::string Reference(const std::string& text, const std::string& search,
                      const std::string& replacement) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        std::size_t pos = 0;
        while (!search.empty()) {
            const std::size_t at = line.find(search, pos);
            if (at == std::string::npos) break;
            out += line.substr(pos, at - pos) + replacement;
            pos = at + search.size();
        }
        out += line.substr(pos);
        start = end;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 64 + 1;
    std::vector<std::string> parts(3);
    std::size_t part = 0;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0 && part + 1 < parts.size())
            ++part;
        else
            parts[part] += static_cast<char>(data[i]);
    }
    tools::LineSwap swap(parts[0], parts[1]);
    std::string out;
    for (std::size_t at = 0; at < parts[2].size(); at += piece)
        swap.Feed(std::string_view(parts[2]).substr(at, piece), out);
    swap.Finish(out);
    if (out != Reference(parts[2], parts[0], parts[1])) std::abort();
    return 0;
}
