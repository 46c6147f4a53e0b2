// The transport's readers over arbitrary bytes: the wake-up message, the target address and the
// reply's header search. What they keep stays inside the input and its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "certs/transport.h"
#include "certs/wakeup_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    certs::WakeupMessage wakeup;
    const int result = wakeup.Parse({data, size});
    if (result != (!wakeup.brands.empty() && !wakeup.set_url.empty() ? 1 : 0)) std::abort();
    if (wakeup.body.size() > size) std::abort();
    if (wakeup.content_length >= 0 && wakeup.body.size() > static_cast<std::size_t>(wakeup.content_length))
        std::abort();
    for (const std::string& brand : wakeup.brands)
        if (brand.empty() || brand.size() > 511) std::abort();
    if (wakeup.set_url.size() > 511) std::abort();
    // A second parse of the same bytes gives the same answer.
    if (wakeup.Parse({data, size}) != result) std::abort();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int service = 0, port = 0;
    std::string server, object;
    if (certs::ParseTargetUrl(text, service, server, object, port)) {
        if (service == 0 || port < 0 || server.size() + object.size() > size) std::abort();
        if (service == certs::kServiceFile && (!server.empty() || port != 0)) std::abort();
        if (service != certs::kServiceFile &&
            (server.find('/') != std::string::npos || (!object.empty() && object[0] != '/')))
            std::abort();
    }

    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (certs::HasContentType(lower) != (lower.find("content-type: ") != std::string::npos))
        std::abort();
    return 0;
}
