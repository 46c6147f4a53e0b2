// A URL from outside: a parse either refuses or splits the text into a host and path that lie in
// it, with the whole text kept.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CVKLURL url;
    if (url.Parse(text.c_str()) == 0) return 0;
    const std::string whole = text.c_str();  // the parser reads up to the first NUL
    if (whole.size() > 1000 || whole != url.GetURL()) std::abort();
    if (whole.find(url.GetHostName()) == std::string::npos) std::abort();
    const std::string path = url.GetURLPath();
    if (path.empty() || path[0] != '/' || url.GetPort() < 0) std::abort();
    if (path != "/" && whole.find(path) == std::string::npos) std::abort();
    return 0;
}
