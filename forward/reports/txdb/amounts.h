#pragma once
// Amounts travel as whole cents in text (the wire message's form); the database holds decimals
// with two fraction digits. Neither conversion checks for digits: callers that build statements
// check their values first.
#include <string>
#include <string_view>

namespace fwd {

// "" stays "", 5 gives 0.05, 25 gives 0.25, 12345 gives 123.45.
std::string CentsToDecimal(std::string_view cents);
// 12 gives 1200, 12.5 gives 1250, 12. gives 1200, 12.345 gives 1234 (further decimals dropped),
// .5 gives 50, "" gives 00.
std::string DecimalToCents(std::string_view decimal);

}  // namespace fwd
