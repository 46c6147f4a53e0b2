#pragma once
// The check of card account numbers typed by the clerk: digits only, passing the mod-10 check
// unless the station waives it or the number is the test account.
#include <string>
#include <string_view>

#include "ui/field_exchange.h"

namespace station {

inline constexpr const char* kTestAccountNumber = "9876543210012341234";
inline constexpr std::size_t kAccountTextLength = 19;
inline constexpr unsigned kAccountMessage = 14303;

// The mod-10 check of a string of digits; any other character fails, empty passes.
bool CheckLuhn(std::string_view digits);

// The application's waiver of the mod-10 check (false without an application).
bool Mod10Waived();

// Reads at most 19 characters, stores them trimmed in value, and says whether they are
// acceptable.
bool ValidateAccountText(const ui::CEditText& edit, std::string& value);
bool ValidateAccountControl(const ui::CEditText& edit, std::string& value);
void ShowAccountText(ui::CEditText& edit, const std::string& value);
void DDX_AccountNumber(ui::CDataExchange& dx, int controlId, std::string& value);

}  // namespace station
