#pragma once
// The texts of the return statuses: the server's codes in its replies and the library's own
// negative ones. The full table serves version 25 callers, the short one the unversioned entries.
#include <cstdint>
#include <string>

namespace yvclnt {

// The library's own statuses.
inline constexpr std::int32_t kWinsockFailed = -10, kNoAddress = -11, kNoSocket = -12,
                              kConnectFailed = -13, kWriteFailed = -14, kReadFailed = -15,
                              kRefused = -16, kNoIniMerchant = -50, kNoIniAddress = -51,
                              kUnknownMerchant = -52, kUnknownStore = -53, kBadVersion = -100;

// The text of a status; one the table does not hold gets "Couldn't find error text for error
// code <n>".
std::string FullStatusText(std::int32_t status);
std::string ShortStatusText(std::int32_t status);

}  // namespace yvclnt
