#include "win32/environment.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace win32 {

namespace {

std::optional<std::string> Variable(const std::string& name) {
    if (const char* exact = std::getenv(name.c_str())) return std::string(exact);
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (!equals || static_cast<std::size_t>(equals - *entry) != name.size()) continue;
        if (::strncasecmp(*entry, name.c_str(), name.size()) == 0) return std::string(equals + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> expand_environment_strings(std::string_view text,
                                                      std::size_t max_chars) {
    std::string out;
    while (!text.empty()) {
        const std::size_t open = text.find('%');
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            out.append(text);
            break;
        }
        out.append(text.substr(0, open));
        const std::string name(text.substr(open + 1, close - open - 1));
        if (const auto value = name.empty() ? std::nullopt : Variable(name)) {
            out.append(*value);
            text.remove_prefix(close + 1);
        } else {
            // Not a variable: the first % stays and the second may open a reference.
            out.append(text.substr(open, close - open));
            text.remove_prefix(close);
        }
    }
    if (out.size() + 1 > max_chars) return std::nullopt;
    return out;
}

}  // namespace win32
