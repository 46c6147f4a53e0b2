// The merchant's set file as a person or another program writes it, loaded by "I1" and by a
// request that reloads it.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zov::fuzz::Engine engine;
    engine.write("VANDRELL.SET", zov::fuzz::Text(data, size));
    if (engine.request("\"I1\"") == 0) engine.request("\"W3\"");
    return 0;
}
