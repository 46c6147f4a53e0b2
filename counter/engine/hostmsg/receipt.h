#pragma once
// The receipt of the current transaction after the host answered: printed on the receipt
// printer (ReceiptPrinterSetting), or, when ExtensionValue5 equals YesLetter, packed into the
// record as screen lines for the calling program. The account shows only its last four digits
// and the expiry only "X"s.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// total and second receive the transaction total and, for a debit form, the second amount (in
// cents); the first character of kind selects the receipt kind ("A", "D", "R" or another
// letter). Any line whose printing fails or is cancelled ends the receipt at once.
void BuildReceipt(Str& total, Str& second, Str& kind);

// The receipt of kind for callers that do not want the totals back.
void BuildReceipt(const Str& kind);

// One amount line: the label (message number's text when not 0) left-justified in 18
// characters, then the displayed amount cut to the amount width (13; 12 for printer kind 10),
// or a run of "_" of that width for a zero or empty amount. An empty line follows while status
// stays 0.
void ReceiptAmountLine(const Str& amount, std::int32_t messageNumber, const Str& label,
                       std::int32_t screenFlag, std::int32_t& lineCounter, std::int32_t leftMargin,
                       std::int32_t width, std::int32_t& status);

}  // namespace zov
