#pragma once
// The batch listing's scan, shared by its files: listing_scan.cpp (each record read, classified,
// counted and listed), listing_lines.cpp (the lines of a listed record) and listing_totals.cpp
// (the totals, the summaries and the results). Only those include this.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "review/listing_scan.h"
#include "runtime/str_runtime.h"

namespace zov::listing {

inline constexpr std::int32_t kMsgVisaMasterCard = 58, kMsgAllCodes = 50, kMsgNoCardHost = 172,
                              kMsgDinersClub = 386, kMsgDetailAmount = 442, kMsgGroupAmount = 440,
                              kMsgTipAmount = 446, kMsgVoiceApproval = 87, kMsgDeclinedReply = 88,
                              kMsgReentryPass = 616, kMsgSavedTotals = 511, kMsgDebitName = 20,
                              kMsgNothingListed = 69, kMsgListingDone = 70, kMsgNextSection = 84;

inline std::int32_t FieldIndexOk(std::int32_t index) { return index >= 0 && index <= 20 ? index : -1; }

inline long long Cents(const Str& text) {
    // Cents come as plain digits: read in place, as strtol costs more per record than the rest
    // of the amount's handling. Anything else reads as atoll reads it.
    const bool negative = !text.empty() && text[0] == '-';
    std::size_t i = negative ? 1 : 0;
    if (i < text.size() && text.size() - i <= 18) {
        long long value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + (text[i] - '0');
        if (i == text.size()) return negative ? -value : value;
    }
    return text.empty() ? 0 : std::atoll(text.c_str());
}

inline Str CentsText(long long value) { return std::to_string(value); }

// Every digit of the account but its last four as "X", in place.
inline void MaskDigits(char* account, std::size_t size) {
    // The fourth digit from the end is found first; every digit before it is masked in a loop
    // without a branch, which the compiler widens.
    std::size_t end = size;
    for (std::int32_t kept = 0; end > 0 && kept < 4;)
        if (const char c = account[--end]; c >= '0' && c <= '9') ++kept;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = account[i];
        account[i] = static_cast<unsigned char>(c - '0') <= 9 ? 'X' : c;
    }
}

inline Str MaskedAccount(const Str& account) {
    Str masked = account;
    MaskDigits(masked.data(), masked.size());
    return masked;
}

// A record of no known request type has no account field to go by: any value of 12 or more
// digits is masked as one.
inline bool LooksLikeCardNumber(const Str& value) {
    std::int32_t digits = 0;
    for (char c : value) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c != ' ' && c != '-')
            return false;
    }
    return digits >= 12;
}

// StrMidAssign(line, column, length of text, text) for a column of 1 or more, inlined: a detail
// line takes a dozen of them.
[[gnu::always_inline]] inline void WriteAt(Str& line, std::int32_t column, std::string_view text) {
    if (column < 1 || text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX) ||
        static_cast<std::size_t>(column) > line.size())
        return;
    const std::size_t at = static_cast<std::size_t>(column) - 1;
    // A column's text is a few characters: moved inline, not by a library call.
    StrMoveBytes(line.data() + at, text.data(), std::min(text.size(), line.size() - at));
}

// The facts of one record that decide where it goes.
struct RecordFacts {
    std::string_view code;  // the counting code ("X3" for "ST"), or recordCode itself
    Str recordCode;         // the code as read
    std::int32_t slot = 0;
    char status = ' ';
    bool pending = false, approved = false, held = false, captured = true, known = false,
         hasAmount = false;
    // The amount's cents text, made only for the receipt (AmountTexts): the number below as
    // std::to_string writes it, as AmountToCents gives it. The detail line spells its last
    // characters itself (LastOfCents); the tip's is made where a line shows it.
    Str amount;
    long long amountCents = 0, tipCents = 0;
    bool amountGiven = false;  // whether the record has an amount (amount is not empty)
    std::int32_t tipIndex = -1;
};

// StrRight(amount, n) of the cents text AmountTexts makes, spelt without making the whole text.
inline Str LastOfCents(const RecordFacts& r, std::size_t n) {
    if (!r.amountGiven || n == 0) return Str();
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, r.amountCents).ptr;
    const std::size_t size = static_cast<std::size_t>(end - digits);
    return Str(end - std::min(size, n), end);
}

// The line printed (or written to the listing's file).
void PrintLine(ListingScan& s, Str text);
// The detail line of a listed record, with its tip, date and reply lines.
void DetailLine(ListingScan& s, const RecordFacts& r);
// The optional fields of the record's request type after its detail line.
void OptionalFields(ListingScan& s, const RecordFacts& r);
// One item row of the record's optional fields under the transaction it belongs to.
void ItemRow(ListingScan& s);
// The "O" section's line: every field and the reply, wrapped at the width.
void OtherLine(ListingScan& s);
// false when the clerk has cancelled the listing with Escape.
bool PollEscape(ListingScan& s);

}  // namespace zov::listing
