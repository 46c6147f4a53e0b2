#include "config/account_check.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "record/amounts_dates.h"
#include "record/status.h"
#include "runtime/key_lists.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kSlotCount = 12;
constexpr std::int32_t kLastMessage = 850;

// Element slot of string table 1 to 5 of the set file.
const Str& SlotTable(std::int32_t table, std::int32_t slot) {
    static const Str none;
    if (table < 1 || table > 5 || slot < 0 || slot >= kSlotCount) return none;
    return G()
        .StrStore5x12Tables[static_cast<std::size_t>(table - 1)][static_cast<std::size_t>(slot)];
}

std::int32_t SlotLetter(const EngineGlobals& g, std::int32_t slot) {
    if (slot < 0 || slot >= kSlotCount) return 0;
    return g.AuthProcessorLetters[static_cast<std::size_t>(slot)];
}

inline char At(const Str& s, std::int32_t position) {
    return position >= 1 && static_cast<std::size_t>(position) <= s.size()
               ? s[static_cast<std::size_t>(position - 1)]
               : '\0';
}

// StrValInt(StrLeft(s, 2)), read in place when both are digits.
[[gnu::always_inline]] inline std::int32_t LeadingTwo(const Str& s) {
    if (s.size() >= 2 && s[0] >= '0' && s[0] <= '9' && s[1] >= '0' && s[1] <= '9')
        return (s[0] - '0') * 10 + (s[1] - '0');
    return StrValInt(StrLeft(s, 2));
}

// StrValInt(StrMid(s, 3, 2)), read in place when both are digits.
inline std::int32_t DigitsThreeFour(const Str& s) {
    if (s.size() >= 4 && s[2] >= '0' && s[2] <= '9' && s[3] >= '0' && s[3] <= '9')
        return (s[2] - '0') * 10 + (s[3] - '0');
    return StrValInt(StrMid(s, 3, 2));
}

// StrMid(s, start, size of text) == text, without the copy.
inline bool MidIs(std::string_view s, std::size_t start, std::string_view text) {
    return s.size() >= start && s.substr(start - 1, text.size()) == text;
}

// StrLeft(s, size of text) == text, without the copy.
inline bool LeftIs(std::string_view s, std::string_view text) {
    return s.substr(0, text.size()) == text;
}

#if defined(__SSE2__)
// The card check's sum over places 1 to last (1 to 16) of a number of 16 characters or more,
// taken in one step; false when one of those places is no digit. The place last is doubled, and
// every second one before it; a doubled digit of 5 or more counts 9 less than twice itself.
bool CardCheckSumOf16(const Str& account, std::int32_t last, std::int32_t& sum) {
    const __m128i digits = _mm_sub_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(account.data())), _mm_set1_epi8('0'));
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i inside = _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(last)));
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i digit = _mm_cmpeq_epi8(_mm_max_epu8(digits, nine), nine);  // 0 to 9
    if (_mm_movemask_epi8(_mm_andnot_si128(digit, inside)) != 0) return false;
    const __m128i parity = _mm_cmpeq_epi8(_mm_and_si128(index, _mm_set1_epi8(1)),
                                          _mm_set1_epi8(static_cast<char>((last - 1) & 1)));
    const __m128i doubled = _mm_and_si128(inside, parity);
    const __m128i plain = _mm_andnot_si128(parity, inside);
    auto total = [](__m128i bytes) {
        const __m128i s = _mm_sad_epu8(bytes, _mm_setzero_si128());
        return _mm_cvtsi128_si32(s) + _mm_extract_epi16(s, 4);
    };
    const __m128i big = _mm_and_si128(_mm_cmpgt_epi8(digits, _mm_set1_epi8(4)), doubled);
    sum = total(_mm_and_si128(digits, plain)) + 2 * total(_mm_and_si128(digits, doubled)) -
          9 * total(_mm_and_si128(big, _mm_set1_epi8(1)));
    return true;
}
#endif

// The expected check digit over the characters from checkEnd - 1 down to checkStart.
std::int32_t ExpectedCheckDigit(const Str& account, std::int32_t checkStart, std::int32_t checkEnd,
                                bool routing) {
    static const std::int32_t kRoutingWeights[] = {7, 3, 1};
    const std::int32_t length = StrLen(account);
    std::int32_t sum = 0, n = 0;
    // The term of one character; a place outside the number reads as '\0'.
    auto term = [&](char c) {
        std::int32_t value = static_cast<unsigned char>(c) - 48;
        if (routing) {
            sum = (sum + value * kRoutingWeights[n % 3]) % 10;
        } else {
            std::int32_t product = value * (n % 2 == 0 ? 2 : 1);
            // A digit's product is 0 to 18: its digit sum is the product less 9 from 10 on.
            if (product >= 0 && product <= 18)
                sum += product >= 10 ? product - 9 : product;
            else
                sum += product / 10 + product % 10;
        }
    };
#if defined(__SSE2__)
    if (!routing && checkStart == 1 && checkEnd >= 2 && checkEnd - 1 <= 16 && length >= 16 &&
        CardCheckSumOf16(account, checkEnd - 1, sum)) {
        const std::int32_t digit = sum % 10;
        return digit != 0 ? 10 - digit : 0;
    }
#endif
    if (!routing && checkStart >= 1 && checkEnd - 1 <= length) {
        // Every place inside the number (every card check): a doubled digit's sum from a table.
        static constexpr std::int32_t kDoubledSum[] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
        const unsigned char* digits = reinterpret_cast<const unsigned char*>(account.data());
        // Two places at a time, the doubled one first, while both are digits; from a place that
        // is no digit on, one at a time with the place count.
        const std::int32_t first = checkEnd - 2;
        std::int32_t i = first, pairs = 0;
        for (; i >= checkStart; i -= 2) {
            const std::uint32_t doubled = digits[i] - 48u, plain = digits[i - 1] - 48u;
            if ((doubled | plain) > 9) break;
            pairs += kDoubledSum[doubled] + static_cast<std::int32_t>(plain);
        }
        sum = pairs;
        n = first - i;
        if (i == checkStart - 1 && digits[i] - 48u <= 9) {
            sum += kDoubledSum[digits[i] - 48u];  // the last place, a doubled digit
        } else {
            for (; i >= checkStart - 1; --i, ++n) term(static_cast<char>(digits[i]));
        }
    } else {
        for (std::int32_t pos = checkEnd - 1; pos >= checkStart; --pos, ++n)
            term(pos >= 1 && pos <= length ? account[static_cast<std::size_t>(pos - 1)] : '\0');
    }
    std::int32_t digit = sum % 10;
    return digit != 0 ? 10 - digit : 0;
}

// Record fields 0 and 1 may name a configured card type as "~" digit "~" (slots 7 to 11).
std::int32_t ForcedSlot(const EngineGlobals& g) {
    for (std::size_t f = 0; f < 2; ++f) {
        const Str& field = g.FieldValueArray[f];
        if (field.find('~') == Str::npos) continue;
        std::int32_t t = StrFindText(field, "~");
        if (t == 0) continue;
        Str after = StrMidFrom(field, t + 1);
        if (StrFindText(after, "~") == 2 && after[0] >= '1' && after[0] <= '5')
            return after[0] - '0' + 6;
    }
    return 0;
}

bool ConfiguredSlotMatches(std::int32_t slot, const Str& prefix8) {
    const EngineGlobals& g = G();
    const Str& range = SlotTable(3, slot);
    if (StrLen(range) <= 20) return false;
    return StrLessEq(StrLeft(range, 8), prefix8) && StrGreaterEq(StrMid(range, 9, 8), prefix8) &&
           StrValInt(StrMid(range, 17, 2)) <= g.AccountLength &&
           StrValInt(StrMid(range, 19, 2)) >= g.AccountLength &&
           (static_cast<unsigned char>(range[20]) % 2 == 0 || g.CheckDigitOk == -1);
}

// The family rules by the first two digits; sets the slot or the name and code messages.
void CardFamily(const Str& account, std::int32_t& nameMessage, std::int32_t& codeMessage) {
    EngineGlobals& g = G();
    const std::int32_t d = LeadingTwo(account);
    const std::int32_t len = g.AccountLength;
    const std::string_view number(account);
    const bool gas = g.IndustryGasKind != 0;
    if (d >= 40 && d <= 49) {
        if (len == 13 || len == 16 || len == 19) g.CardTypeSlot = 0;
    } else if ((d >= 50 && d <= 56) || d == 59) {
        if (len == 16 || len == 19) g.CardTypeSlot = 1;
    } else if (d == 60) {
        if (MidIs(number, 3, "11") && At(account, 5) != '1' && len == 16) g.CardTypeSlot = 2;
    } else if (d == 34 || d == 37) {
        if (len == 15) {
            g.CardTypeSlot = 3;
            if (MidIs(number, 4, "73")) g.PurchaseCardMatch = -1;
        }
    } else if (d == 30 || d == 36 || d == 38 || d == 94) {
        if ((LeftIs(number, "389") && len >= 10 && len <= 15) || LeftIs(number, "94")) {
            nameMessage = 387;
            codeMessage = 364;
        } else if (len < 15) {
            nameMessage = 386;
            codeMessage = 367;
        } else if (gas && len == 16) {
            if (LeftIs(number, "3062") && g.ProcessorLetter1 == 'Q')
                nameMessage = 392;
            else if (LeftIs(number, "30"))
                nameMessage = 385;
        }
    } else if (d == 18 || d == 20 || d == 21 || d == 31 || d == 32 || d == 33 || d == 35) {
        if ((LeftIs(number, "2014") && len == 15) || LeftIs(number, "2149"))
            nameMessage = 388;
        else if ((LeftIs(number, "1800") && len == 15) || LeftIs(number, "2131"))
            nameMessage = 389;
        else if (At(account, 1) == '3' && len == 16)
            nameMessage = 385;
    } else if (d == 69) {
        if (len == 19 && gas) nameMessage = 393;
    } else if (d == 70) {
        if (gas) {
            const std::int32_t digits34 = DigitsThreeFour(account);
            if (digits34 == 88 && len == 19)
                nameMessage = 394;
            else if (digits34 == 70 && (len == 14 || len == 19))
                nameMessage = 391;
        }
    } else if (d == 76) {
        if ((len == 18 || len == 19) && gas) {
            const std::int32_t digits34 = DigitsThreeFour(account);
            if (digits34 == 1)
                nameMessage = 396;
            else if (digits34 == 2)
                nameMessage = 397;
            else if (digits34 == 3)
                nameMessage = 395;
        }
    } else if (d == 2) {
        nameMessage = 399;
    }
    if (g.CardTypeSlot >= 0 && g.CardTypeSlot <= 3) g.CardTypeName = SlotTable(1, g.CardTypeSlot);
}

void PurchaseCardRanges(const Str& account) {
    EngineGlobals& g = G();
    const std::string_view prefix = std::string_view(account).substr(0, 6);
    std::int32_t n = g.CardTypeSlot == 0 ? kMsgPurchaseRangesSlot0 : kMsgPurchaseRangesSlot1;
    // The list ends at "END"; a list without one ends with the message file. The ranges are
    // read in place; only a missing message's text is made.
    Str missing;
    for (; n <= kLastMessage; ++n) {
        std::string_view range;
        if (!MsgTextView(n, range)) {
            MsgTextInto(n, missing);
            range = missing;
        }
        if (range == "END") return;
        if (range.substr(0, 6) <= prefix &&
            range.substr(std::min<std::size_t>(6, range.size())) >= prefix) {
            bool level3 =
                g.PurchaseCardLevel3 == -1 || (g.PurchaseCardLevel3 == 1 && g.CardTypeSlot == 0);
            g.PurchaseCardMatch = level3 ? 1 : -1;
            return;
        }
    }
}

// Card numbers never reach the trace whole: the first six and last four characters at most.
Str MaskedAccount(const Str& account) {
    std::int32_t len = StrLen(account);
    std::int32_t head = len > 10 ? 6 : 0;
    std::int32_t tail = len > 4 ? 4 : 0;
    return StrLeft(account, head) + Str(static_cast<std::size_t>(len - head - tail), '*') +
           StrRight(account, tail);
}

[[gnu::always_inline]] inline void HoldRange(EngineGlobals& g) {
    const std::int32_t slot = g.CardTypeSlot, option = g.HoldRecordsOption;
    if (option == 0) {
        g.CardRangeFlag = 0;
        return;
    }
    const bool held = (option == -1 && (slot == 0 || slot == 1)) || (option == 1 && slot == 0);
    g.CardRangeFlag = held ? 1 : -1;
}

}  // namespace

void CardHoldRange() { HoldRange(G()); }

HostSpecialFieldsFunction& HostSpecialFieldsRoutine() {
    static HostSpecialFieldsFunction fields = nullptr;
    return fields;
}

void AccountNumberCheck(Str& account, bool& inMemory) {
    EngineGlobals& g = G();
    inMemory = true;
    g.CardTypeName.clear();
    g.CardTypeCode.clear();
    g.PurchaseCardMatch = 0;
    bool retry = false;
    if (account.empty()) return;

    if (account.find(' ') != Str::npos)
        account.erase(std::remove(account.begin(), account.end(), ' '), account.end());
    // The number as checked: the caller's own until a rule rewrites it, then a copy of ours
    // (which the special fields and key lists, that may check a number again, work on).
    Str own;
    const Str* checked = &account;
    auto mine = [&]() -> Str& {
        if (checked != &own) {
            own = account;
            checked = &own;
        }
        return own;
    };
    g.AccountFPrefix = account[0] == 'F' ? -1 : 0;  // '\0' for an account of blanks only
    if (g.AccountFPrefix) {
        own = StrMidFrom(account, 2);
        checked = &own;
    }
    g.AccountLength = StrLen(*checked);
    std::int32_t checkStart = 1, checkEnd = 0;
    const std::int32_t first2 = LeadingTwo(*checked);
    bool rewritten = false;  // whether the number changed after first2 was taken

    if (g.AccountLength == 19 && SlotLetter(g, 8) == 'Z' && first2 == 69) {
        own = StrMid(*checked, 7, 4) + StrRight(*checked, 7);
        checked = &own;
        g.AccountLength = 11;
        rewritten = true;
    } else if (g.AccountLength == 15 && first2 == 58 && StrValInt(StrMid(*checked, 7, 2)) == 73) {
        own = StrMidFrom(*checked, 7);
        checked = &own;
        g.AccountLength = 9;
        rewritten = true;
    } else if (At(*checked, 1) == '8' && SlotLetter(g, 7) == 'R' && g.AccountLength == 16) {
        checkStart = 2;
    } else if (g.IndustryGasKind != 0 && g.ProcessorLetter1 == 'Q') {
        rewritten = true;
        std::int32_t mode = 7, unused = 0;
        Str track, t3, t4;
        Str& acct = mine();
        inMemory = false;
        HostSpecialFieldsRoutine()(mode, g.AccountLength, checkStart, checkEnd, unused, acct, track,
                                   t3, t4);
        if ((At(acct, 6) == '4' || At(acct, 6) == '7') && StrLeft(acct, 6) != StrLeft(account, 6) &&
            StrLeft(acct, 5) == "70703") {
            retry = true;
            acct = account;
            g.AccountLength = 15;
            checkStart = 1;
        }
    }
    if (checkEnd == 0) checkEnd = g.AccountLength;
    StrAssign(g.NormalizedAccount, *checked);

    const bool routing = std::string_view(g.WorkString) == "FC" && g.AccountLength == 9;
    for (;;) {
        const Str& acct = *checked;
        if (checkEnd == checkStart || (routing && At(acct, 6) == '+')) {
            g.CheckDigitOk = -1;
        } else {
            std::int32_t expected = ExpectedCheckDigit(acct, checkStart, checkEnd, routing);
            const char last = At(acct, checkEnd);  // StrValInt of the one character
            const std::int32_t digit = last >= '0' && last <= '9' ? last - '0' : 0;
            g.CheckDigitOk = digit == expected ? -1 : 0;
        }
        if (g.CheckDigitOk != 0 || !retry) break;
        own = "7070" + StrLeft(acct, 10);
        checked = &own;
        rewritten = true;
        g.AccountLength = StrLen(own);
        checkStart = 5;
        checkEnd = 14;
        retry = false;
    }

    if (g.FormKindC) {
        Str prefix8;
        bool padded = false;
        // A range of 20 characters or fewer matches nothing: the prefix is padded only for one
        // that can.
        const auto& ranges = g.StrStore5x12Tables[2];
        auto matches = [&](std::int32_t slot) {
            if (ranges[static_cast<std::size_t>(slot)].size() <= 20) return false;
            if (!padded) prefix8 = StrZeroPad(*checked, 8);
            padded = true;
            return ConfiguredSlotMatches(slot, prefix8);
        };
        const auto& letters = g.AuthProcessorLetters;
        const std::int32_t forced = ForcedSlot(g);
        std::int32_t found = -1;
        if (forced != 0) {  // the first slot from the forced one that has a processor
            for (std::int32_t slot = forced; slot < kSlotCount && found < 0; ++slot)
                if (letters[static_cast<std::size_t>(slot)] != '-') found = slot;
        } else {
            for (std::int32_t slot = 7; slot < kSlotCount && found < 0; ++slot)
                if (ranges[static_cast<std::size_t>(slot)].size() > 20 &&
                    letters[static_cast<std::size_t>(slot)] != '-' && matches(slot))
                    found = slot;
        }
        if (found >= 0) {
            g.CardTypeSlot = found;
            g.CardTypeName = SlotTable(1, found);
        }
    }

    std::int32_t nameMessage = 0, codeMessage = 0;
    // Of the number as now rewritten.
    const Str& acct = *checked;
    const std::int32_t lead = rewritten ? LeadingTwo(acct) : first2;
    if (std::string_view(g.WorkString) == "C0") {
        g.CardTypeSlot = 7;
        g.CardTypeName = SlotTable(1, 7);
    } else if (g.CardTypeName.empty() && (((lead == 2 || lead == 36 || lead == 38) && !routing) ||
                                          g.CheckDigitOk == -1 || g.FormKindE || g.FormKindD)) {
        if (routing) {
            if (StrLeft(acct, 2) != "00" && At(acct, 1) < '4' && acct != "123123123")
                nameMessage = kMsgRoutingTypeName;
        } else {
            g.CardTypeSlot = 4;
            CardFamily(acct, nameMessage, codeMessage);
        }
        if (g.FormKindD) {
            if (g.CardTypeName.empty()) codeMessage = 372;
            nameMessage = kMsgDebitTypeName;
            g.CardTypeSlot = 5;
        } else if (g.FormKindE) {
            if (g.CardTypeName.empty()) {
                nameMessage = 370;
                codeMessage = 371;
            }
            g.CardTypeSlot = 11;
        } else if (SlotLetter(g, 4) != 'Q' && g.CardTypeSlot == 4 && g.IndustryGasKind != 0) {
            g.CardTypeSlot = 7;
        }
    }

    if (nameMessage != 0) {
        std::int32_t mode = nameMessage;
        inMemory = false;
        KeyListLookup(mode, mine());
        if (mode == 0)
            nameMessage = 0;
        else
            MsgTextInto(nameMessage, g.CardTypeName);
    }
    if (g.CardTypeSlot < 4 && codeMessage == 0) codeMessage = kMsgSlotTypeCodeBase + g.CardTypeSlot;
    if (codeMessage != 0)
        MsgTextInto(codeMessage, g.CardTypeCode);
    else if (g.CardTypeName.empty())
        g.CardTypeCode.clear();  // most cards of a batch: no call to take nothing
    else
        g.CardTypeCode.assign(g.CardTypeName, 0, 2);

    if (g.FormKindG) g.CardTypeSlot = 6;
    if (!g.CardTypeName.empty()) {
        std::int32_t letter = SlotLetter(g, g.CardTypeSlot);
        if (letter != 0)
            g.ProcessorLetter.assign(1, static_cast<char>(letter));
        else
            g.ProcessorLetter.clear();
        if (letter == '-') g.CardTypeName.clear();
    }

    if (!g.CardTypeName.empty() && (g.CardTypeSlot == 0 || g.CardTypeSlot == 1))
        PurchaseCardRanges(*checked);
    HoldRange(g);

    if (!StatusLineSilent())
        ShowStatus(g.WorkString + "|" + MaskedAccount(*checked) + "|" + g.CardTypeCode + "|" +
                   g.ProcessorLetter + StrFromInt(g.CardTypeSlot) + StrFromInt(g.CheckDigitOk) +
                   StrFromInt(g.AccountLength) + StrFromInt(g.PurchaseCardMatch) + "|" +
                   g.CardTypeName + "|");
}

void AccountNumberCheck(Str& account) {
    bool inMemory = true;
    AccountNumberCheck(account, inMemory);
}

}  // namespace zov
