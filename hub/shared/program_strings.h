#pragma once
// The numbered texts of the hub line's programs (client and hub alike) that have no home in a
// network plug-in: the program's own string table.
#include <string>

namespace orlen {

// String `id` of the program's table; empty when the table has none.
std::string ProgramString(unsigned id);

// Numbers the shared pieces use.
inline constexpr unsigned kStrPluginExtension = 142;
inline constexpr unsigned kStrSetupDamaged = 609;
inline constexpr unsigned kStrSetupDamagedKept = 610;
inline constexpr unsigned kStrPortOpenFailed = 620;
inline constexpr unsigned kStrBatchIndexDamaged = 630;
inline constexpr unsigned kStrBatchIndexUnopened = 631;
inline constexpr unsigned kStrPortOpenAdvice = 621;
inline constexpr unsigned kStrPluginMissing = 711;
inline constexpr unsigned kStrInvalidDate = 1821;
inline constexpr unsigned kStrInvalidDollar = 1822;
inline constexpr unsigned kStrNoAmount = 1823;
// The name of script opcode n (1 to 44) is string kStrCommandNames + n - 1.
inline constexpr unsigned kStrCommandNames = 500;
inline constexpr int kScriptOpcodes = 45;

}  // namespace orlen
