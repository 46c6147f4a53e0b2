// The merchant's set file as a person or another program writes it, loaded by "I1" and by the
// requests that reload it: a settlement-total query, a forced sale and a keyed sale.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zov::fuzz::Engine engine;
    engine.write("VANDRELL.SET", zov::fuzz::Text(data, size));
    if (engine.request("\"I1\"") != 0) return 0;
    engine.request("\"W3\"");
    engine.request("\"CF\",\"4111111111111111\",\"1227\",\"2.00\",\"654321\"");
    engine.request("\"C1\",\"4111111111111111\",\"1227\",\"1.00\"");
    return 0;
}
