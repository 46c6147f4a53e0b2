#pragma once
// Card expiry dates typed as MM/YY (or shorter forms made into it); "2222" stands for a missing
// date and is never checked.
#include <string>

#include "ui/field_exchange.h"

namespace station {

inline constexpr unsigned kExpiryMessage = 14301;
inline constexpr const char* kNoExpiryDate = "2222";

// Refuses a card that has expired.
bool ReadExpiryDate(ui::CEditText& edit, std::string& value);
// Also takes a card that expired in the last two years.
bool ReadExpiryDateRecent(ui::CEditText& edit, std::string& value);
// Shows at most 5 characters and repaints at once.
void WriteExpiryText(ui::CEditText& edit, const std::string& value);

void DDX_ExpiryDate(ui::CDataExchange& dx, int controlId, std::string& value);
void DDX_ExpiryDateRecent(ui::CDataExchange& dx, int controlId, std::string& value);

}  // namespace station
