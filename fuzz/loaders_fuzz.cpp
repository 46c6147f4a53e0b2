// The message, help-message, menu and form files of an installation, loaded by "I1". The
// input's first byte, taken modulo 4, chooses the file ("0" messages, "1" help messages, "2"
// menus, "3" forms); the rest is its content.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const files[] = {"VANDRELL.MSG", "VANDRELL.MSH", "VANDRELL.MNU",
                                        "VANDRELL.FRM"};
    zov::fuzz::Engine engine;
    engine.write(files[data[0] % 4], zov::fuzz::Text(data + 1, size - 1));
    if (engine.request("\"I1\"") == 0) engine.request("\"W3\"");
    return 0;
}
