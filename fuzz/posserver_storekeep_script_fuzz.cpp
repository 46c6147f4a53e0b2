// Script files cut into statements, by the delimiters the product's dbms.ini names.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storekeep/storekeep.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    for (std::string_view delimiter : {"go", "/", ";", ""}) {
        std::size_t total = 0;
        for (const std::string& statement : storekeep::SplitStatements(script, delimiter)) {
            total += statement.size();
        }
        if (total > script.size()) __builtin_trap();
    }
    return 0;
}
