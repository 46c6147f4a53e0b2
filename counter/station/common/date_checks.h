#pragma once
// The one check of dates typed by the clerk: ten characters in the station's date format
// (0 MM-DD-YYYY, 1 DD-MM-YYYY, 2 YYYY-MM-DD), separators '-', '/' or '.', both the same.
#include <string>

#include "ui/field_exchange.h"

namespace station {

// Check modes.
inline constexpr int kDateToday = 0, kDateTodayOrLater = 1, kDateBeforeToday = 2, kDateAny = 3;
// Messages naming the expected format.
inline constexpr unsigned kDateMessageMdy = 14310, kDateMessageDmy = 14309, kDateMessageYmd = 14315;

// The application's date format (0 when there is no application or it is not 1 or 2).
int StationDateFormat();

bool IsValidDate(const std::string& text, int mode, int dateFormat);
bool IsValidDate(const std::string& text, int mode);

// Reads at most 10 characters; empty is valid. The separators become '-' in the control and in
// out; the result is the check's.
bool ValidateDateControl(ui::CEditText& edit, std::string& out, int mode);
// Shows at most the first 10 characters and repaints at once.
void SetControlText(ui::CEditText& edit, const std::string& value);

void DDX_DateText(ui::CDataExchange& dx, int controlId, std::string& value);
// The same for a date of birth: it must lie before today.
void DDX_BirthDate(ui::CDataExchange& dx, int controlId, std::string& value);

// Case-sensitive comparison, as strcmp.
int StrCompare(const std::string& a, const std::string& b);

}  // namespace station
