// Any text as an amount and as a date. A valid amount stays within 13 integer digits and two
// decimals; a valid date is 0 or a time before 2037.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shared/field_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    double amount = 0;
    if (orlen::ParseDollarAmount(text, amount) && !(std::fabs(amount) < 1e13)) std::abort();
    std::uint32_t time = 0;
    if (orlen::ParseMDYDate(text, size % 2 == 1, time) && time > 2145916800u) std::abort();
    return 0;
}
