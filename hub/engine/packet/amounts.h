#pragma once
// Amounts as the engine writes and reads them: "%.2f" texts, the sign-last form, the zoned
// decimal form of settlement records, and the check of a keyed amount.
#include <cstddef>
#include <cstdint>

namespace orlen {

// Room for "%.2f" of any double.
inline constexpr std::size_t kAmountCharsMax = 400;
// "%.2f" of the amount into buffer (kAmountCharsMax bytes); the number of characters.
std::size_t FormatAmountChars(double amount, char* buffer);
// Digits and "." kept; "-", "C" or "c" anywhere makes the amount negative.
double ParseAmountText(const char* text, std::size_t length);

// The length-prefixed forms (out holds 256 bytes; texts over 255 characters are cut).
void AmountToPStr(double amount, std::uint8_t* out);
// Mode 1 moves a leading minus sign to the end.
void AmountToPStrSignLast(double amount, std::uint8_t* out, int mode);
// Always true.
bool PStrToAmount(const std::uint8_t* text, double& amount);
// The digits of "%.2f" with the last one turned into its sign character: 12.34 is "123D",
// -12.34 "123M".
void FormatZonedAmount(double amount, std::uint8_t* out);
// A nonzero amount becomes the value of its own "%.2f" text.
double RoundToCents(double amount);
// 0 for an optional "$", digits, "," anywhere and at most one "." followed by at most
// maxDecimals digits; else 11 ("Amount is invalid").
int ValidateAmountText(const std::uint8_t* text, int maxDecimals);

}  // namespace orlen
