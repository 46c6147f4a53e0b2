// The program password's profile value, which the hub's passwords page or a person editing the
// profile writes: parsed, and checked against a text when it asks for few iterations.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared/program_password.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const auto stored = orlen::ParseProgramPassword(value);
    if (stored && stored->iterations <= 1000) orlen::ProgramPasswordMatches(value, "ABC");
    return 0;
}
