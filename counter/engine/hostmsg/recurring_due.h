#pragma once
// Whether a recurring payment is due today. A recurring-payment record keeps, in four request
// fields from index first on: the planned number of payments N (999: no limit), the start date
// "MM/DD/YY", the frequency ("W" weekly, a number of days, "Y", "H", "Q", "B" every 12, 6, 3, 2
// months, "S" twice a month, another letter monthly; either case) and the payments made K.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kUnlimitedPayments = 999;

// result -1 when a payment is due today (TodayText), else 0. Nothing is due once K payments
// reach N, or for a start date that is not a date.
void RecurringPaymentDue(std::int32_t first, std::int32_t& result);

}  // namespace zov
