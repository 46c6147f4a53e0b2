// The installer's command line from outside bytes (split at blanks as a shell would not): every
// option token is stored under its key, and a lookup never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "setup_app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (c == ' ') {
            tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    tokens.push_back(token);
    const setup::CCommandLine line(tokens);
    for (const std::string& t : tokens) {
        if (t.size() < 2 || t[0] != '-') continue;
        const std::size_t colon = t.find(':');
        const std::string key = colon == std::string::npos ? t.substr(1, 1) : t.substr(1, colon - 1);
        if (!line.Lookup(key)) std::abort();
    }
    static_cast<void>(line.Lookup("D", ""));
    return 0;
}
