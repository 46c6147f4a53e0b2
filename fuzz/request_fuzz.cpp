// Request texts as a calling program hands them to the library: each line of the input is one
// request, run in order on the sample installation (the first one initialises it, as any
// request does).
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zov::fuzz::Engine engine;
    std::string_view input = zov::fuzz::Text(data, size);
    for (int n = 0; n < 8 && !input.empty(); ++n) {
        const std::size_t end = input.find('\n');
        engine.request(input.substr(0, end), 1024);
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    return 0;
}
