#include "review/listing_scan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "config/account_check.h"
#include "config/set_file_options.h"
#include "entry/entry_form.h"
#include "entry/field_context.h"
#include "hostmsg/capture_check.h"
#include "hostmsg/classify.h"
#include "hostmsg/file_date_fields.h"
#include "hostmsg/local_replies.h"
#include "hostmsg/receipt.h"
#include "hostmsg/reply_interpret.h"
#include "record/amounts_dates.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "record/status.h"
#include "review/report_pages.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {

BatchListingState& MakeListingTables() {
    auto& module = G().BatchListingModule;
    if (!module) module = std::make_shared<BatchListingState>();
    return *module;
}

void ClearListingTables() { G().BatchListingModule.reset(); }

namespace {

constexpr std::int32_t kMsgVisaMasterCard = 58, kMsgAllCodes = 50, kMsgNoCardHost = 172,
                       kMsgDinersClub = 386, kMsgDetailAmount = 442, kMsgGroupAmount = 440,
                       kMsgTipAmount = 446, kMsgVoiceApproval = 87, kMsgDeclinedReply = 88,
                       kMsgReentryPass = 616, kMsgSavedTotals = 511, kMsgDebitName = 20,
                       kMsgNothingListed = 69, kMsgListingDone = 70, kMsgNextSection = 84;
constexpr const char* kVisaAndMasterCard = "VISA & MASTERCARD";
constexpr const char* kReentryText = "RE-ENTER 054";
constexpr const char* kCardTypeCodes = "VI MC DS AX CB DC";
constexpr std::int32_t kDebitSlot = 5, kCheckSlot = 6;

char StatusLetter() {
    const Str& flags = G().ExtensionValue4;
    return flags.empty() ? ' ' : flags[0];
}

// StrFindText(list, code) > 0 for a code that is not empty, searched where the list lies. The
// code goes as far as its first NUL, as its C text does. The list is a literal: a code longer
// than it is not in it, and only the places where the code fits are tried.
template <std::size_t N>
bool Has(const char (&list)[N], std::string_view code) {
    if (code.empty()) return false;
    const char* c = code.data();
    std::size_t n = 0;  // a code is a few characters: counted here rather than searched
    while (n < code.size() && c[n] != '\0') ++n;
    if (n == 0) return true;  // an empty text is found anywhere
    constexpr std::size_t size = N - 1;
    if (n > size) return false;
    for (std::size_t p = 0; p + n <= size; ++p) {
        std::size_t i = 0;
        while (i < n && list[p + i] == c[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

// Whether the reply asks for the record to be entered again.
// Searched by hand: the library's search costs several times more on the short replies of a
// batch, which rarely hold the text's first character followed by the rest.
bool ReentryReply(const Str& reply) {
    constexpr std::string_view text = kReentryText;
    if (reply.size() < text.size()) return false;
    const char* at = reply.data();
    for (const char* last = at + (reply.size() - text.size()); at <= last; ++at)
        if (*at == text[0] &&
            std::char_traits<char>::compare(at + 1, text.data() + 1, text.size() - 1) == 0)
            return true;
    return false;
}

// a == b for a record's code: a few characters, compared here rather than by a library call.
bool SameCode(const Str& a, const Str& b) {
    if (a.size() != b.size()) return false;
    if (a.size() > 4) return a == b;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// s.letter == letter (a text of that one letter), without building the text.
bool LetterIs(const ListingScan& s, char letter) {
    return s.letter.size() == 1 && s.letter[0] == letter;
}

// StrUpper(code) == upper for a two-letter upper (in capitals), without the copy.
bool UpperIs(std::string_view code, const char (&upper)[3]) {
    const auto up = [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    return code.size() == 2 && up(code[0]) == upper[0] && up(code[1]) == upper[1];
}

std::int32_t FieldIndexOk(std::int32_t index) { return index >= 0 && index <= 20 ? index : -1; }

long long Cents(const Str& text) {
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

Str CentsText(long long value) { return std::to_string(value); }

// Every digit of the account but its last four as "X", in place.
void MaskDigits(char* account, std::size_t size) {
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

Str MaskedAccount(const Str& account) {
    Str masked = account;
    MaskDigits(masked.data(), masked.size());
    return masked;
}

// A record of no known request type has no account field to go by: any value of 12 or more
// digits is masked as one.
bool LooksLikeCardNumber(const Str& value) {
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

std::int32_t SlotOfCode(const ListingScan& scan, std::string_view code) {
    if (code.size() != 2) return 0;
    const Str& codes = scan.codes;
    for (std::size_t p = 0; p + 2 <= codes.size(); p += 3)
        if (codes[p] == code[0] && codes[p + 1] == code[1])
            return static_cast<std::int32_t>(p / 3 + 1);
    return 0;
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

void AmountTexts(RecordFacts& r) { r.amount = r.amountGiven ? CentsText(r.amountCents) : Str(); }

// StrRight(amount, n) of the cents text AmountTexts makes, spelt without making the whole text.
Str LastOfCents(const RecordFacts& r, std::size_t n) {
    if (!r.amountGiven || n == 0) return Str();
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, r.amountCents).ptr;
    const std::size_t size = static_cast<std::size_t>(end - digits);
    return Str(end - std::min(size, n), end);
}

// The record's amount in cents: the tip, the VAT unless amounts include it, the amount field and,
// with padded entry, the three fields after it. None without an amount field or for group 6.
void RecordAmount(ListingScan& s, RecordFacts& r) {
    const EngineGlobals& g = G();
    r.amountCents = 0;
    r.amountGiven = false;
    if (!r.hasAmount || g.FormKind == 6) return;
    long long total = r.tipCents;
    if (g.OptionsField11Value == 0) {
        // A form without a VAT field has no VAT to add; the field is looked up again only when
        // the code list changes.
        if (s.vatIndex == -2 || s.vatCodeList != g.FieldCodeList) {
            s.vatIndex = CodeListIndex("VATVTT");
            s.vatCodeList = g.FieldCodeList;
        }
        if (const std::int32_t at = s.vatIndex; at >= 0) {
            const Str vat = FieldAtIndex(at, "");
            if (!vat.empty()) total += AmountToCentsValue(vat);
        }
    }
    const std::int32_t a = g.AmountFieldIndex;
    total += AmountToCentsValue(g.FieldValueArray[static_cast<std::size_t>(a)]);
    if (g.PadFieldEntry != 0)
        for (std::int32_t i = a + 1; i <= a + 3 && i <= 20; ++i)
            total += AmountToCentsValue(g.FieldValueArray[static_cast<std::size_t>(i)]);
    r.amountCents = total;
    r.amountGiven = true;
}

bool IsZero(const Str& cents) { return cents.find_first_not_of("-0 ") == Str::npos; }

void WriteTo(std::int32_t file) {
    if (file == 0) return;
    std::int32_t number = file, extension = -1, scramble = 0;
    WriteRecord(number, extension, scramble);
}

// The record's transaction context: its request type, card type, host and processor.
void SetContext(ListingScan& s, RecordFacts& r) {
    EngineGlobals& g = G();
    const std::int32_t keyboard = g.EntryScreenFlag, row = g.MessageRow;
    if (!s.printed) g.EntryScreenFlag = 0;
    if (!SameCode(r.recordCode, s.formCode)) {
        // The form of a code depends on the code alone: records of the code before share it.
        g.WorkString = r.recordCode;
        std::int32_t form = kFormByCode;
        EntryFormRun(form);
        g.EntryScreenFlag = keyboard;
        g.MessageRow = row;
        g.WorkString = r.recordCode;
        s.formCode = r.recordCode;
        s.tipIndex = CodeListIndex("TIP");
        if (s.tipIndex > 20) s.tipIndex = -1;
    }
    g.EntryScreenFlag = keyboard;
    // Each record starts from the card type under review: an account of no known card type keeps
    // it, whatever the record before it was.
    g.CardTypeSlot = s.cardSlot;
    const std::int32_t account = FieldIndexOk(g.AccountFieldIndex);
    Str& number = s.account;
    if (account >= 0)
        StrAssign(number, g.FieldValueArray[static_cast<std::size_t>(account)]);
    else
        number.clear();
    if (UpperIs(r.recordCode, "ST") || UpperIs(r.recordCode, "SF")) {
        // A settlement record is listed under its transaction's name.
        if (account >= 0) AccountNumberCheck(number);
        std::int32_t mode = 0;
        g.CardTypeName = MenuItemText(mode, g.FormMenu, g.FormItem);
    } else if (g.FormKindG != 0) {
        g.CardTypeName.clear();
    } else if (g.FormKindD != 0) {
        g.CardTypeName = MsgText(kMsgDebitName);
        if (!number.empty()) AccountNumberCheck(number);
    } else if (account < 0) {
        g.CardTypeName.clear();
    } else {
        // A check-guarantee inquiry types the card by its first nine digits.
        const Str& kind = g.FieldValueArray[5];
        if (s.fcRequest && (kind.empty() || StrFind("CS", kind) > 0)) number = StrLeft(number, 9);
        AccountNumberCheck(number);
        if (g.CardTypeName.empty()) {
            if (s.noHostGeneration != g.MessageGeneration) {
                s.noHostName = " " + MsgText(kMsgNoCardHost);
                s.noHostGeneration = g.MessageGeneration;
            }
            g.CardTypeName = s.noHostName;
        }
    }
    if (g.FormKindD != 0) g.CardTypeSlot = kDebitSlot;
    if (g.FormKindG != 0) g.CardTypeSlot = kCheckSlot;
    const std::int32_t slot = g.CardTypeSlot;
    std::int32_t letter = 0;
    if (slot >= 0 && slot < 12) {
        if (const std::string_view code = r.recordCode; code == "ST" || code == "SF")
            letter =
                slot < static_cast<std::int32_t>(g.DataFileLetters.size())
                    ? static_cast<unsigned char>(g.DataFileLetters[static_cast<std::size_t>(slot)])
                    : 0;
        else
            letter = g.AuthProcessorLetters[static_cast<std::size_t>(slot)];
    }
    if (letter != 0 && letter != ' ') g.CurrentProcessorCode = letter;
}

// A record of a transferred batch brought into this batch's form: its card type switches the set
// file when it asks to, a record of another card type goes to the remaining file as its one line,
// and a record without its date and time is stamped now as approved. false: the record is done.
// (Out of line, as the record step's other rare paths: the step's own code stays small.)
[[gnu::noinline]] bool ConvertRecordLayout(ListingScan& s) {
    EngineGlobals& g = G();
    std::int32_t slot = g.CardTypeSlot;
    auto letterAt = [&g](std::int32_t at) {
        return at >= 0 && at < static_cast<std::int32_t>(g.DataFileLetters.size())
                   ? g.DataFileLetters[static_cast<std::size_t>(at)]
                   : ' ';
    };
    if (slot >= 0 && slot < 4 && letterAt(slot) == ' ') slot = 4;
    if (slot == s.cardSlot && g.FieldValueArray[0].find('~') != Str::npos) {
        Str selector = "~";
        SetFileLoad()(selector);
        if (!selector.empty() && selector[0] == kSelectMissing) {
            selector = "|";
            SetFileLoad()(selector);
            slot = -1;
        } else {
            if (const char letter = letterAt(s.cardSlot); letter != ' ')
                s.processor = static_cast<unsigned char>(letter);
            if (g.CardTypeSlot >= 0 && g.CardTypeSlot < 12)
                if (const std::int32_t code =
                        g.AuthProcessorLetters[static_cast<std::size_t>(g.CardTypeSlot)];
                    code != 0 && code != ' ')
                    g.CurrentProcessorCode = code;
        }
    }
    if (slot != s.cardSlot) {
        if (s.pendingFile != 0) {
            std::int32_t number = s.pendingFile, mainLineOnly = 0, scramble = 0;
            WriteRecord(number, mainLineOnly, scramble);
        }
        return false;
    }
    // The layouts have no date-and-time field, so nothing of the record's own stamp is kept.
    g.ExtensionValue1.clear();
    g.ExtensionValue2.clear();
    SetTxnDateTime();
    g.ExtensionValue4 = "A";
    Str reply = "OK";
    ParseProcessorResponse(reply);
    g.ExtensionValue3 = reply;
    g.ExtensionValue3Length = StrLen(reply);
    g.ExtensionValue6 = StrZeroPadInt(s.recordNumber, 6);
    return true;
}

// Approved, captured, known group; "R" records, "BO" verdicts and held groups 7 and 2 as the
// section rules read them.
void Classify(const ListingScan& s, RecordFacts& r) {
    EngineGlobals& g = G();
    std::int32_t approved = 0;
    ClassifyHostResponse(approved);
    const char p = static_cast<char>(s.processor);
    if (r.status == 'R' && !((p == 'c' || p == 'o') && g.IndustryFoodOrBar == 0)) approved = 0;
    if (s.boRequest && g.ExchangeKind != 0)
        approved = StrLeft(g.ExtensionValue3, 1) == "Y" ? -1 : 0;
    r.approved = approved != 0;
    r.held = s.noPendingList && r.approved && (g.FormKind == 7 || g.FormKind == 2) &&
             !(g.ArchiveCaSwitch != 0 && g.IndustryFoodOrBar != 0);
    std::int32_t uncaptured = 0;
    if (!(std::string_view(s.request) == "Bd" || s.bdRequest)) ReplyNotCaptured(uncaptured);
    r.captured = uncaptured == 0;
    r.known = g.FormKind >= 1;
}

bool DateMatches(const ListingScan& s) {
    EngineGlobals& g = G();
    Str date = g.ExtensionValue1;
    if (const Str entered = FieldByCode("CmD", ""); !entered.empty()) date = entered;
    if (s.brRequest)
        if (const Str entered = FieldByCode("cMD", ""); !entered.empty()) date = entered;
    const Str key = DateToKey(date);
    Str time = g.ExtensionValue2;
    const Str minute = StrLeft(TimeToKey(time), 4);
    if (key < s.startKey || key > s.endKey) return false;
    if (key == s.startKey && minute < s.startTime) return false;
    if (key == s.endKey && minute > s.endTime) return false;
    return true;
}

Str FilterCodes(const Str& code) {
    if (code == "CMc") return "CMcCMS";
    if (code == "DLN") return "DLNDL1DLIDLn";
    if (code == "CMM") return "CMMCMTCMt";
    return code;
}

bool FiltersMatch(const ListingScan& s, const RecordFacts& r) {
    if (s.filters.empty()) return true;
    if (StrUpper(StrLeft(r.recordCode, 2)) == "ST") return false;
    const EngineGlobals& g = G();
    for (const ListingFilter& f : s.filters) {
        if (f.code == "CMN") {
            bool found = false;
            const std::size_t fields =
                static_cast<std::size_t>(std::clamp<std::int32_t>(g.FormFieldTotal, 0, 21));
            for (std::size_t i = 0; i < fields && !found; ++i) {
                const Str value = StrUpper(g.FieldValueArray[i]);
                found = !value.empty() && StrFind(value, f.value) > 0;
            }
            if (!found) return false;
            continue;
        }
        const std::int32_t index = CodeListIndex(FilterCodes(f.code));
        if (index < 0 || index > 26) continue;  // the record's form has no such field
        const Str value = StrUpper(g.FieldValueArray[static_cast<std::size_t>(index)]);
        if (value.compare(0, f.value.size(), f.value) != 0) return false;
    }
    return true;
}

bool Matches(ListingScan& s, const RecordFacts& r) {
    bool match = true;
    if (G().FormKind == 6)
        match = s.previousMatched;  // a group-6 record goes with the record before it
    else if (!s.allMatch)
        match = DateMatches(s);
    return match && FiltersMatch(s, r);
}

// Whether the section of the current letter lists the record.
bool InSection(const ListingScan& s, const RecordFacts& r) {
    const EngineGlobals& g = G();
    const char letter = s.letter.empty() ? ' ' : s.letter[0];
    const bool approved = r.approved && !r.held;
    const bool heldNotApproved = r.held;
    switch (letter) {
        case 'E':
            return r.status != 'R' &&
                   (s.request == "RX" || (r.known && !r.approved && !s.totalsOnly));
        case 'F':
        case 'I':
        case 'S':
            return true;
        case 'G':
        case 'R':
            return r.captured && r.known && approved;
        case 'L':
            return approved && r.known && !s.totalsOnly && r.recordCode == "G1" && r.hasAmount &&
                   StrCompareNum(
                       AmountToCents(
                           g.FieldValueArray[static_cast<std::size_t>(g.AmountFieldIndex)]),
                       g.ReplayAmountLimit) < 0;
        case 'N':
            return r.status != 'R' &&
                   ((r.known && !s.totalsOnly && approved && !r.captured) || heldNotApproved);
        case 'O':
            return !r.known && !s.totalsOnly;
        default:
            break;
    }
    const bool tLetter = letter == 'T';
    if (!r.captured || !r.known || (!approved && !tLetter)) return false;
    if (!(g.FormKind == 6 || g.FormKindG != 0 || FieldIndexOk(g.AccountFieldIndex) >= 0))
        return false;
    const Str& host = g.CardTypeName;
    switch (letter) {
        case 'A':
        case 'C':
        case 'M':
        case 'V':
            return !host.empty() && host[0] == letter;
        case 'B':
            return host == MsgText(kMsgDinersClub);
        case 'D':
            return host == StrStore5x12(1, 2);
        case 'X':
            return g.CardTypeSlot == 0 || g.CardTypeSlot == 1;
        default:
            break;
    }
    const Str& reply = g.ExtensionValue3;
    if (static_cast<char>(s.processor) == 'W' && s.noPendingList && g.OptionWFlag == 0)
        return ReentryReply(reply) || StrFindText(reply, "--REF ") > 0;
    if (r.status == 'R') return false;
    if (tLetter)
        return r.recordCode == "CA" && r.tipIndex != -1 &&
               IsZero(AmountToCents(CentsText(r.tipCents)));
    return true;
}

// The reply column of a detail line.
Str ReplyColumn(const RecordFacts& r) {
    EngineGlobals& g = G();
    const std::string_view reply = StrLeftView(g.ExtensionValue3, g.ExtensionValue3Length);
    if (reply.size() == 10 && reply.find_first_not_of(' ') == Str::npos) return Str(reply);
    Str text(reply);
    const std::size_t replySize = reply.size();  // the view goes with the reply it is in
    const Str stored = g.ExtensionValue3;
    const std::int32_t storedLength = g.ExtensionValue3Length;
    std::int32_t resultClass = -2;
    if (g.ReceiptStyle != 2) {
        // Runs of records with the same reply are answered from the memo, which is keyed on
        // everything the interpretation reads. A reply unlike the one before is interpreted
        // straight away: it would rarely be in the memo, and taking its key costs more than
        // the memo saves.
        static ReplyInterpretMemo memo;
        static Str replyBefore;
        Str extra;
        if (g.ExtensionValue3 == replyBefore) {
            InterpretHostResponse(text, resultClass, extra, memo);
        } else {
            replyBefore = g.ExtensionValue3;
            InterpretHostResponse(text, resultClass, extra);
        }
    }
    // The interpretation rarely changes the reply: it is put back only when it did.
    if (g.ExtensionValue3 != stored) g.ExtensionValue3 = stored;
    g.ExtensionValue3Length = storedLength;
    if (r.status == 'D' || r.status == 'R') return MsgText(kMsgDeclinedReply);
    if (r.approved && replySize < 20) {
        if (r.status == 'V') return MsgText(kMsgVoiceApproval);
        if (g.FormKind != 0 && g.FormKind != 6) {
            AvsResultText(text);
            if (text.size() >= 19) return text;
            // "OK: " and the text, spelt in a buffer: a text made once costs less than an insert.
            char shown[4 + 19];
            std::memcpy(shown, "OK: ", 4);
            Str::traits_type::copy(shown + 4, text.data(), text.size());
            return Str(shown, 4 + text.size());
        }
    }
    // Trimmed of blanks, tabs and line ends at both ends, in place.
    const auto trimmed = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
    std::size_t end = text.size();
    while (end > 0 && trimmed(text[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && trimmed(text[begin])) ++begin;
    text.resize(end);
    text.erase(0, begin);
    for (const char* piece : {"  ", "--", " -", "- "})
        for (std::size_t at = 0; (at = text.find(piece)) != Str::npos;) text.erase(at + 1, 1);
    while (text.size() > 1 && text.back() == '-') text.pop_back();
    return text;
}

void PrintLine(ListingScan& s, Str text) {
    PrintListingLine(std::move(text), s.line, s.width, s.abort);
}

Str BlankLine(const ListingScan& s) { return Str(static_cast<std::size_t>(s.width + 1), ' '); }

// line = size blanks: a line of the width it had is blanked where it lies.
void BlankInPlace(Str& line, std::size_t size) {
    if (line.size() == size)
        std::fill(line.begin(), line.end(), ' ');
    else
        line.assign(size, ' ');
}

// The line printed and made blanks again, in the room it had.
void PrintAndBlank(ListingScan& s, Str& line) {
    PrintListingLineInPlace(line, s.line, s.width, s.abort);
    BlankInPlace(line, static_cast<std::size_t>(s.width + 1));
}

// The detail line of a listed record, with its tip, date and reply lines.
void DetailLine(ListingScan& s, const RecordFacts& r) {
    EngineGlobals& g = G();
    const std::int32_t width = s.width;
    std::int32_t k = g.IndustryFoodOrBar != 0 ? 7 : 0;
    const char initial = MenuItemInitial(g.FormMenu, g.FormItem);
    const Str& field = g.FieldValueArray[6];
    // Kept between records: each line is built and printed in the same room.
    static Str line;
    BlankInPlace(line, static_cast<std::size_t>(width) + 1);
    line[0] = !s.fcRequest ? initial : field.empty() ? ' ' : field[0];
    if (g.CardTypeName == g.StrStore5x12Tables[0][2])
        WriteAt(line, 3, "NS");
    else
        WriteAt(line, 3, StrLeftView(g.CardTypeName, 4));
    const std::int32_t account = FieldIndexOk(g.AccountFieldIndex);
    const std::int32_t amountIndex = FieldIndexOk(g.AmountFieldIndex);
    if (account >= 0) {
        // A blank, the masked number, blanks to 17 characters, ending at column 23: written
        // where it goes, as far as the line reaches (nothing when it would start before it).
        const Str& number = g.FieldValueArray[static_cast<std::size_t>(account)];
        std::int32_t w = StrLen(number) + 1;
        if (w < 17) w = 17;
        if (const std::int32_t column = 24 - w;
            column >= 1 && static_cast<std::size_t>(column) <= line.size()) {
            const std::size_t at = static_cast<std::size_t>(column) - 1,
                              room = std::min(static_cast<std::size_t>(w), line.size() - at);
            char* out = line.data() + at;
            std::fill_n(out, room, ' ');
            if (const std::size_t digits = room - 1; digits >= number.size()) {
                Str::traits_type::copy(out + 1, number.data(), number.size());
                MaskDigits(out + 1, number.size());
            } else {  // cut by the line's end: masked whole first, as its last four decide
                Str::traits_type::copy(out + 1, MaskedAccount(number).data(), digits);
            }
        }
    } else {
        Str fields;
        const std::int32_t last = amountIndex >= 0 ? amountIndex : g.FormFieldTotal;
        for (std::int32_t i = g.FormKindG != 0 ? 2 : 1; i < last && i <= 20; ++i)
            fields += g.FieldValueArray[static_cast<std::size_t>(i)] + " ";
        WriteAt(line, 3, StrLeft(fields, 26));
    }
    Str holder;
    const std::int32_t expiry = FieldIndexOk(g.ExpiryFieldIndex);
    if (expiry >= 0) {
        // Read in place: the expiry, then the holder's name after an "A" in the fifth place or
        // after a "^", up to the next "^".
        std::string_view text = g.FieldValueArray[static_cast<std::size_t>(expiry)];
        if (g.FormKindD != 0) {
            const std::size_t eq = text.find('=');
            if (eq != std::string_view::npos) text.remove_prefix(eq + 1);
        }
        WriteAt(line, 25, text.substr(0, 4));
        if (text.size() < 5) WriteAt(line, 29, "*");
        std::size_t from = std::string_view::npos;
        if (text.size() >= 5 && (text[4] == 'A' || text[4] == 'a'))
            from = 5;
        else if (const std::size_t caret = text.find('^'); caret != std::string_view::npos)
            from = caret + 1;
        if (from != std::string_view::npos) {
            std::string_view name = from < text.size() ? text.substr(from) : std::string_view();
            name = name.substr(0, name.find('^'));
            holder.assign(name.data(), name.size());
        }
    }
    // The tip has its column only when the date moves right for it; else it would cover the date.
    if (r.tipIndex != -1 && k != 0)
        WriteAt(line, 38, ReportAmountLine(CentsText(r.tipCents), kMsgTipAmount));
    if (amountIndex >= 0) {
        static Str shown;  // kept between records, as the line is
        ReportAmountLineInto(shown, LastOfCents(r, 8), kMsgDetailAmount);
        WriteAt(
            line, 30,
            std::string_view(shown).substr(shown.size() - std::min<std::size_t>(shown.size(), 8)));
    } else if (g.FormKind == 6) {
        WriteAt(line, 10, StrLeft(g.FieldValueArray[1], 6));
        WriteAt(line, 17, StrLeft(g.FieldValueArray[2], 6));
        const Str amount = ReportAmountLine(g.FieldValueArray[0], kMsgGroupAmount);
        WriteAt(line, 38 - StrLen(amount), amount);
    }
    if (width <= 45 && r.tipIndex != -1) {
        PrintAndBlank(s, line);
        WriteAt(
            line, 26,
            StrLeft("TIP:" + StrRight(ReportAmountLine(CentsText(r.tipCents), kMsgDetailAmount), 9),
                    13));
        k = -25;
    }
    if (s.inquiry) {
        const std::int32_t a = amountIndex + (s.letter == "F" ? 4 : 3);
        auto field = [&g](std::int32_t i) {
            return i >= 0 && i <= 20 ? g.FieldValueArray[static_cast<std::size_t>(i)] : Str();
        };
        WriteAt(line, 42 + k, Str(38, ' '));
        WriteAt(line, 42 + k, field(a));
        WriteAt(line, 46 + k, StrLeft(field(a + 1), 10));
        WriteAt(line, 57 + k, StrLeft(field(a + 2), 3));
        WriteAt(line, 62 + k, StrLeft(field(a + 3), 3));
        WriteAt(line, 68 + k, StrLeft(field(a + 4), 10));
        PrintListingLineInPlace(line, s.line, s.width, s.abort);
        return;
    }
    if (width < 51) {
        PrintAndBlank(s, line);
        k = -25;
    }
    std::string_view date = g.ExtensionValue1;
    if (const Str& order = g.FormatSettings[30]; order.size() == 1 && order[0] == '2')
        date = date.size() >= 6 ? date.substr(5) : std::string_view();
    WriteAt(line, 39 + k, date.substr(0, 5));
    WriteAt(line, 45 + k, StrLeftView(g.ExtensionValue2, 5));
    // A two-letter request is in that list exactly when the scan keeps no pending list.
    const bool keyColumn =
        s.request.size() == 2 && s.request.find(' ') == Str::npos
            ? s.noPendingList
            : s.request.empty() || StrFindInText("SX Bd Br BR IR Fc LR MR", s.request) == 0;
    if (keyColumn) WriteAt(line, 51 + k, StrLeftView(g.ExtensionValue6, 6));
    if (width < 51) PrintAndBlank(s, line);
    const Str reply = ReplyColumn(r);
    std::string_view rest = reply;
    std::int32_t column = width < 51 ? width - 21 : width - 21 + k;
    while (!rest.empty()) {
        const std::int32_t room = width - column + 1;
        if (room <= 0) break;
        const auto fits = static_cast<std::size_t>(room);
        WriteAt(line, column, rest.substr(0, fits));
        rest = fits >= rest.size() ? std::string_view() : rest.substr(fits);
        if (rest.empty()) break;
        PrintAndBlank(s, line);
        column = width - 21;
    }
    if (holder.empty()) {
        PrintListingLineInPlace(line, s.line, s.width, s.abort);
    } else {
        PrintAndBlank(s, line);
        WriteAt(line, s.monthReport ? 1 : 10, " " + holder);
        PrintListingLineInPlace(line, s.line, s.width, s.abort);
    }
}

// The optional fields of the record's request type after its detail line, as many items on a
// line as fit; a line of empty values is dropped.
void OptionalFields(ListingScan& s, const RecordFacts& r) {
    EngineGlobals& g = G();
    if (g.FirstOptionalFieldIndex == -1 ||
        (!r.recordCode.empty() && StrFindInText("STx", r.recordCode) > 0))
        return;
    const std::int32_t width = s.width, start = s.monthReport ? 1 : 10;
    Str line;  // blanks once the first item is written
    std::int32_t column = start;
    bool anyValue = false;
    auto flush = [&] {
        if (anyValue) PrintLine(s, std::move(line));
        line.clear();
        column = start;
        anyValue = false;
    };
    for (std::int32_t i = std::max(g.FirstOptionalFieldIndex, 0); i < g.DrawingFlag && i <= 20;
         ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (i == g.ResponseFieldIndex || i == r.tipIndex || g.FieldTypes[at] == kFieldTypeLabel)
            continue;
        if (!(i > g.AmountFieldIndex || StrUpper(StrLeft(g.FieldCodes[at][0], 2)) == "CM" ||
              r.recordCode[0] == 'P'))
            continue;
        Str prompt = g.FieldLabels[at];
        prompt.resize(static_cast<std::size_t>(width <= 50 ? 15 : 25), ' ');
        prompt += ": ";
        const Str& raw = g.FieldValueArray[at];
        Str value = i == g.AccountFieldIndex || LooksLikeCardNumber(raw) ? MaskedAccount(raw) : raw;
        const std::int32_t type = g.FieldTypes[at], length = g.FieldMaxLengths[at];
        const bool amount = type == 15 || type == 5;
        if (amount) {
            Str right(12, ' ');
            StrRSetText(right, value.c_str());
            value = right;
        }
        std::int32_t w = StrLen(prompt) + length;
        if (w < 25) w = 25;
        if (amount) w += 12 - length;
        if (g.SignatureLinesOff != 0) w = 99;
        if (column + w + 2 > width && column != start) flush();
        if (line.empty()) line = BlankLine(s);
        WriteAt(line, column, prompt + value);
        anyValue = anyValue || !StrRTrim(raw).empty();
        column += w + 2;
    }
    flush();
}

// One item row of the record's optional fields under the transaction it belongs to: the heading
// row of prompts when it is due, then the values. Outside month reports a row ends after the
// field that takes it past column 47 and its fields move six columns right for the item column.
void ItemRow(ListingScan& s) {
    EngineGlobals& g = G();
    const std::int32_t start = s.monthReport ? 1 : 10;
    if (s.line > s.pageLength) {
        std::int32_t column = 0, summary = 0, settlement = s.settlementCode ? -1 : 0,
                     noPending = s.noPendingList ? -1 : 0, inquiry = s.inquiry ? -1 : 0,
                     month = s.monthReport ? -1 : 0, last = 0;
        ReportPageHeader(s.pageLength, s.line, s.width, s.abort, s.pageStarted, s.heading, s.title1,
                         column, s.page, s.title2, s.force, noPending, inquiry, month, s.request,
                         s.letter, summary, settlement, s.amountColumns, s.batchDate, last);
        if (s.abort != 0) return;
        s.itemHeadingDue = true;
    }
    auto layout = [&](bool heading) {
        Str line = BlankLine(s);
        std::int32_t column = start;
        const std::int32_t shift = s.monthReport ? 0 : 6;
        for (std::int32_t i = std::max(g.FirstOptionalFieldIndex, 0); i < g.DrawingFlag && i <= 20;
             ++i) {
            const auto at = static_cast<std::size_t>(i);
            std::int32_t width = std::max(g.FieldMaxLengths[at], 0);
            if (s.letter != "U" && i != 0 && width > 12) width = 12;
            const Str& raw = heading ? g.FieldLabels[at] : g.FieldValueArray[at];
            const Str value = !heading && (i == g.AccountFieldIndex || LooksLikeCardNumber(raw))
                                  ? MaskedAccount(raw)
                                  : raw;
            Str cell(static_cast<std::size_t>(width), ' ');
            StrRSetText(cell, StrLeft(value, width).c_str());
            WriteAt(line, column + shift, cell);
            column += width + 1;
            // The row ends after the field that passes its last column.
            if (!s.monthReport && column > 47) break;
            if (s.monthReport && s.letter == "Z" && column > 77) break;
        }
        if (!s.monthReport) {
            Str item(5, ' ');
            StrRSetText(item, heading ? "ITEM#" : StrFromIntPlain(s.itemNumberInList).c_str());
            WriteAt(line, 10, item);
        }
        PrintLine(s, line);
    };
    if (s.itemHeadingDue) {
        layout(true);
        if (s.monthReport) PrintLine(s, Str(static_cast<std::size_t>(s.width), '-'));
        s.itemHeadingDue = false;
    }
    ++s.itemNumberInList;
    layout(false);
}

// The "O" section's line: every field and the reply, wrapped at the width.
void OtherLine(ListingScan& s) {
    EngineGlobals& g = G();
    Str pending;
    const std::int32_t last = g.FormKindD != 0 ? std::min<std::int32_t>(g.FormFieldTotal, 18) : 18;
    std::int32_t unused = 0, flag = 0, out = 0;
    auto add = [&](const Str& value) {
        if (StrLen(pending) + 1 + StrLen(value) > s.width && !StrRTrim(pending).empty()) {
            FlushReportLine(unused, pending, s.line, s.width, s.abort, flag, out);
            pending = "  ";
        }
        pending += " " + value;
    };
    for (std::int32_t i = 0; i < last; ++i) {
        const Str& value = g.FieldValueArray[static_cast<std::size_t>(i)];
        add(i == g.AccountFieldIndex || LooksLikeCardNumber(value) ? MaskedAccount(value) : value);
    }
    add(g.ExtensionValue3);
    FlushReportLine(unused, pending, s.line, s.width, s.abort, flag, out);
}

// The letter counts of the first pass over a card type's records.
void CountLetter(const RecordFacts& r) {
    EngineGlobals& g = G();
    if (r.approved && std::string_view(r.recordCode) == "ST") return;
    std::int32_t row = 0;
    if (!r.known)
        row = 12;
    else if (!r.approved)
        row = 11;
    else if (g.FormKindD != 0)
        row = 8;
    else if (g.FormKindG != 0)
        row = 9;
    else if (!r.captured || r.held)
        row = 10;
    else if (const std::size_t p = std::string_view(kCardTypeCodes).find(g.CardTypeCode);
             !g.CardTypeCode.empty() && p != std::string_view::npos)
        row = static_cast<std::int32_t>(p + 3) / 3;
    std::int32_t column = 0;
    if (g.FormKind == 4)
        column = 2;
    else if (g.FormKind == 5)
        column = r.recordCode == "CR" ? 3 : 1;
    BatchListingState& t = ListingTables();
    const long long amount = r.amountCents;
    auto add = [&](std::int32_t at) {
        ++t.letterCounts[static_cast<std::size_t>(at)][static_cast<std::size_t>(column)];
        t.letterAmounts[static_cast<std::size_t>(column)][static_cast<std::size_t>(at)] += amount;
    };
    add(row);
    if (row >= 1 && row <= 6) add(7);
}

// The record's count in its code slot, and once more against its counter-entry.
void CountSlot(ListingScan& s, const RecordFacts& r) {
    EngineGlobals& g = G();
    std::int32_t sign = 1;
    if (g.FormKind == 6) {
        sign = 0;
    } else if (r.hasAmount) {
        if (Has("CXx", r.code) || g.FormKind == 4 || ReentryReply(g.ExtensionValue3))
            sign = -1;
        else if (g.FormKind == 5 || (g.FormKind == 8 && r.amountCents == 0))
            sign = 0;
    }
    const long long amount = r.amountCents, tip = r.tipCents;
    if (r.slot <= 0) return;  // a record of no listed code is not totalled
    if (r.status == 'R') {
        ++s.rCount;
        s.rAmount += g.FormKind == 4 ? -amount : amount;
        s.rAmountSet = true;
    }
    BatchListingState& t = ListingTables();
    std::int32_t slot = r.slot;
    bool own = true;
    // A derived code missing from the code list counts in row 0.
    while (sign != 0 && slot >= 0 && slot < kListingSlots) {
        const auto at = static_cast<std::size_t>(slot);
        s.totals[0][at] += sign * amount;
        s.totals[1][at] += sign * tip;
        if (amount != 0) s.totalsSet[0][at] = true;
        if (tip != 0) s.totalsSet[1][at] = true;
        t.slotTotals[at][0] += sign;
        if (slot > 0 && slot == s.settleSlot) s.sectionUsedSettleSlot = true;
        if (!own || (r.status != 'V' && r.status != 'R')) break;
        own = false;
        sign = -sign;
        const char second = r.status == 'R' ? 'E' : g.FormKind == 4 ? 'R' : '2';
        slot = SlotOfCode(s, Str(1, r.code[0]) + second);
    }
}

bool PollEscape(ListingScan& s) {
    EngineGlobals& g = G();
    if (g.EntryScreenFlag == 0) return true;
    if (KbdEscapeKey(0)) s.abort = kAbortListing;
    return s.abort == 0;
}

// The records of a file look for Escape at its first record and at every kEscapePollRecords-th
// after it: that many records take well under a millisecond, so a cancel is still seen at once,
// and the look costs more than the rest of a record that is only totalled. A playing key script
// is read at every record, as before: each look takes its next key.
constexpr std::int32_t kEscapePollRecords = 32;

bool PollEscapeAtRecord(ListingScan& s) {
    const EngineGlobals& g = G();
    if (g.EntryScreenFlag != 0 && g.KeyScriptPlay == 0 &&
        (s.recordNumber - 1) % kEscapePollRecords != 0)
        return s.abort == 0;
    return PollEscape(s);
}

[[gnu::noinline]] void Damaged(ListingScan& s, const Str& code) {
    EngineGlobals& g = G();
    const Str text = MsgText(kMsgDamagedRecord) + s.file + StrFromInt(s.recordNumber) +
                     StrFromInt(RtFreeSpace(0)) + "'" + code + "'" + StrFromInt(s.endFlag);
    ShowStatus(text);
    if (g.EntryScreenFlag == 0 && g.AuxDeviceMode == 1) ShowMessage(text, 0, 0);
    g.ExtensionValue3 = text;
    g.ExtensionValue3Length = StrLen(text);
    s.abort = kAbortListing;
}

// The record as the settlement pass reads it: its code cut to two characters.
void KeepForSettlement(ListingScan& s) {
    if (s.keptFile == 0) return;
    EngineGlobals& g = G();
    const Str code = g.WorkString;
    g.WorkString = StrLeft(code, 2);
    WriteTo(s.keptFile);
    g.WorkString = code;
}

// Routes the record of a settling section to the settlement output files; true when nothing
// more is done with it.
[[gnu::noinline]] bool Route(ListingScan& s, const RecordFacts& r, bool& matched) {
    EngineGlobals& g = G();
    const char p = static_cast<char>(s.processor);
    const bool statusCA = r.status == 'C' || r.status == 'A';
    const bool heldCA = r.approved && statusCA && p != 'S' && Has("C4 CA GO", r.recordCode) &&
                        (g.ArchiveCaSwitch == 0 || g.IndustryFoodOrBar == 0);
    if (!r.pending) s.previousHeldCA = heldCA;
    if (heldCA || (r.pending && !s.previousBelonged && s.previousHeldCA)) {
        WriteTo(s.settledFile);
        WriteTo(s.pendingFile);
        return true;
    }
    if (p == 'r' && r.approved && statusCA && r.recordCode != "C1" && g.FormKind != 5) {
        if (s.itemNumber < s.batchLimit) {
            ++s.itemNumber;
        } else {
            WriteTo(s.pendingFile);
            g.ReviewFlag = 0;
            return true;
        }
    }
    if (s.sameName && r.approved && r.hasAmount && s.extraFile != 0)
        WriteRecordWholeAmount(s.extraFile);
    if (r.pending || s.monthReport) {
        WriteTo(s.settledFile);
        return false;
    }
    matched = Matches(s, r);
    if (!matched) {
        WriteTo(s.pendingFile);
        return true;
    }
    WriteTo(s.settledFile);
    return false;
}

}  // namespace

std::int32_t ListingSlotOf(const ListingScan& scan, const Str& code) {
    return SlotOfCode(scan, code);
}

std::int32_t ProcessorBatchLimit(char processor) {
    struct Limit {
        const char* letters;
        std::int32_t limit;
    };
    static constexpr Limit kLimits[] = {{"bN", 120}, {"4", 349},   {"cr", 499},
                                        {"S", 249},  {"D", 32767}, {"FLYfhn", 998}};
    for (const Limit& l : kLimits)
        if (processor != 0 && Str(l.letters).find(processor) != Str::npos) return l.limit;
    return 9998;
}

bool ListingRecordStep(ListingScan& s) {
    EngineGlobals& g = G();
    ++s.recordNumber;
    RtPoolError(9);
    if (!PollEscapeAtRecord(s)) return false;
    RecordFacts r;
    r.recordCode = g.WorkString;
    const bool irRequest = std::string_view(s.request) == "IR";
    if (irRequest)
        r.code = "IE";
    else if (s.fcRequest)
        r.code = "FE";
    else
        r.code = r.recordCode;
    if (UpperIs(r.code, "ST")) r.code = "X3";
    r.slot = SlotOfCode(s, r.code);
    bool unlisted = false;
    if (r.code.empty() || r.slot == 0) {
        if (!(s.noPendingList && StrLen(g.ExtensionValue1) == 10 &&
              StrLen(g.ExtensionValue2) == 8)) {
            Damaged(s, irRequest ? Str("IE") : s.fcRequest ? Str("FE") : r.recordCode);
            return false;
        }
        if (!LetterIs(s, 'O')) return true;
        // A stamped record of no known code: listed in "O" as one without account or amount.
        unlisted = true;
        g.AccountFieldIndex = g.AmountFieldIndex = -1;
        g.FormKindD = g.FormKindG = g.FormKindC = 0;
        g.FormKind = 0;
        s.formCode.clear();
    }
    r.status = StatusLetter();
    r.pending = !r.code.empty() && r.code[0] == 'P';
    if (!r.pending && !unlisted) {
        SetContext(s, r);
        if (s.sxRequest && !ConvertRecordLayout(s)) return true;
    }
    r.hasAmount = FieldIndexOk(g.AmountFieldIndex) >= 0;
    r.tipIndex = r.pending ? -1 : s.tipIndex;
    if (r.tipIndex != -1)
        r.tipCents = AmountToCentsValue(g.FieldValueArray[static_cast<std::size_t>(r.tipIndex)]);
    if (!r.pending && !unlisted) {
        // The other-records section never takes a record of a known form, and outside the
        // first pass and a settlement nothing reads its verdict: it is not made when making it
        // would leave nothing else.
        const bool verdictUnread =
            LetterIs(s, 'O') && !s.firstPass && !s.settling && !s.sxRequest && g.FormKind >= 1;
        if (verdictUnread && ClassificationLeavesOnlyItsResult())
            r.known = true;
        else
            Classify(s, r);
    }
    if (unlisted) r.known = false;
    if (s.sxRequest && !r.pending && !unlisted) r.approved = true;  // a converted record stands
    // The amount is read for a record that is counted or listed, and in a settling section. Up to
    // there the step writes nothing the amount is read from (the fields, the form, the options).
    bool amountRead = false;
    const auto readAmount = [&] {
        if (!amountRead) RecordAmount(s, r);
        amountRead = true;
    };
    if (s.settling) readAmount();

    bool matched = false, decided = false;
    if (s.settling && !s.suRequest) {
        if (Route(s, r, matched)) {
            if (!r.pending) s.previousBelonged = false;
            return true;
        }
        decided = !r.pending && !s.monthReport;
    }
    if (r.pending) {
        if (s.settling && !s.suRequest && s.previousBelonged) KeepForSettlement(s);
        // An item of the transaction before it: listed under it when that one was listed.
        if (s.previousBelonged && s.summaryMode == 0 && !s.totalsOnly && s.outputOpen) {
            if (r.recordCode != s.formCode) {
                const std::int32_t keyboard = g.EntryScreenFlag;
                if (!s.printed) g.EntryScreenFlag = 0;
                std::int32_t form = kFormByCode;
                EntryFormRun(form);
                g.EntryScreenFlag = keyboard;
                g.WorkString = r.recordCode;
                s.formCode = r.recordCode;
                s.tipIndex = CodeListIndex("TIP");
                if (s.tipIndex > 20) s.tipIndex = -1;
            }
            ItemRow(s);
            if (s.abort != 0) return false;
        }
        return true;
    }
    if (!decided) matched = Matches(s, r);
    s.previousMatched = matched;
    if (!matched) {
        s.previousBelonged = false;
        return true;
    }
    if (s.settling) {
        ++s.counted;
        const char p = static_cast<char>(s.processor);
        if (p != 'W') {
            if (g.FormKind == 5)
                --s.itemCount;
            else if ((g.FormKind != 7 && g.FormKind != 2) ||
                     (g.ArchiveCaSwitch != 0 && g.IndustryFoodOrBar != 0) || p == 'S')
                ++s.itemCount;
        }
    }
    s.itemHeadingDue = true;  // a transaction record starts a new item list
    s.itemNumberInList = 0;
    bool belongs = InSection(s, r);
    if (belongs && s.rcRequest && !LetterIs(s, 'S') && g.FormKindC == 0) belongs = false;
    if (belongs && s.rdRequest && g.FormKindD == 0) belongs = false;
    s.previousBelonged = belongs;
    if (s.firstPass && r.slot > 0) {
        readAmount();
        CountLetter(r);
    }
    if (!belongs) return true;
    readAmount();
    s.tookRecord = true;
    // The settlement pass sends the records of its section from the listed-records file.
    if (s.settling && !s.suRequest) KeepForSettlement(s);

    if (!s.headingFixed && (s.headingFixed = true, s.heading == MsgText(kMsgVisaMasterCard))) {
        if (s.letter == "X")
            s.heading = kVisaAndMasterCard;
        else if (s.letter == "Y" && g.CardTypeSlot >= 7)
            s.heading = StrStore5x12(1, g.CardTypeSlot);
        else
            s.heading = g.CardTypeName;
    }
    if (s.summaryMode == 1 && s.reportFile != 0) {
        const Str code = g.WorkString, reply = g.ExtensionValue3;
        const std::int32_t length = g.ExtensionValue3Length;
        Str text = reply;
        std::int32_t resultClass = -2;
        Str extra;
        InterpretHostResponse(text, resultClass, extra);
        g.WorkString = StrLeft(code, 2);
        g.ExtensionValue3 = reply + (resultClass != 0 ? "Y" : "N");
        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
        WriteTo(s.reportFile);
        g.WorkString = code;
        g.ExtensionValue3 = reply;
        g.ExtensionValue3Length = length;
    } else if (s.suRequest && !s.settling && s.keptFile != 0) {
        const Str code = g.WorkString;
        g.WorkString = StrLeft(code, 2);
        WriteTo(s.keptFile);
        g.WorkString = code;
    } else if (s.summaryMode == 0 && !s.totalsOnly && s.outputOpen) {
        if (PageHeaderDue(s.pageLength, s.line, s.pageStarted, s.force)) {
            std::int32_t column = 0, summary = 0, settlement = s.settlementCode ? -1 : 0,
                         noPending = s.noPendingList ? -1 : 0, inquiry = s.inquiry ? -1 : 0,
                         month = s.monthReport ? -1 : 0, last = 0;
            ReportPageHeader(s.pageLength, s.line, s.width, s.abort, s.pageStarted, s.heading,
                             s.title1, column, s.page, s.title2, s.force, noPending, inquiry, month,
                             s.request, s.letter, summary, settlement, s.amountColumns, s.batchDate,
                             last);
        }
        if (s.abort != 0) return false;
        if (ReentryReply(g.ExtensionValue3))
            PrintLine(s, Str(static_cast<std::size_t>(s.width > 29 ? s.width - 29 : 0), ' ') +
                             Str(10, '*'));
        if (s.monthReport) {
            s.itemHeadingDue = true;
            s.itemNumberInList = 0;
            ItemRow(s);
        } else if (LetterIs(s, 'O')) {
            OtherLine(s);
        } else {
            DetailLine(s, r);
            OptionalFields(s, r);
        }
        if (s.receipts) {
            AmountTexts(r);
            Str total = r.amount, second, kind = "R";
            BuildReceipt(total, second, kind);
            s.formCode.clear();  // the receipt may set up other forms
        }
        if (s.abort != 0) return false;
    }
    CountSlot(s, r);
    if (s.dateSummary && r.approved && g.FormKind == 6) {
        // The record closes a sub-summary: its slot summary now, then the totals start again.
        if (!ListingSlotSummary(s)) return false;
        ListingTables().slotTotals = {};
        s.totals = {};
        s.totalsSet = {};
    }
    if (static_cast<char>(s.processor) == 'W' &&
        (StrFind(g.ExtensionValue3, MsgText(kMsgReentryPass)) > 0 ||
         ReentryReply(g.ExtensionValue3)))
        g.ReviewFlag = 0;
    return true;
}

void WriteSavedTotals(ListingScan& s) {
    EngineGlobals& g = G();
    // Named after the data files: six letters of their prefix, "T", the letter of the file read.
    const Str& base = g.DataFileBase;
    const std::size_t slash = base.find_last_of("/\\");
    const Str directory = slash == Str::npos ? Str() : base.substr(0, slash + 1);
    const std::size_t fileSlash = s.file.find_last_of("/\\");
    const Str file = fileSlash == Str::npos ? s.file : s.file.substr(fileSlash + 1);
    const std::size_t point = file.find('.');
    const Str letter = point != Str::npos && point > 0 ? file.substr(point - 1, 1) : Str();
    const Str name = directory + StrLeft(base.substr(directory.size()), 6) + "T" + letter + "." +
                     MsgText(kMsgSavedTotals);
    Str work = name + "$";
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(work, mode, number, status);
    if (status != 0) return;
    const BatchListingState& t = ListingTables();
    auto quoted = [](const Str& text) { return "\"" + text + "\""; };
    for (std::int32_t slot = 1; slot < s.allSlot && slot < kListingSlots; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        if (slot == s.settleSlot || t.slotTotals[at][2] == 0) continue;
        Str line = quoted(StrMid(s.codes, (slot - 1) * 3 + 1, 2)) + "," +
                   quoted(StrFromInt(t.slotTotals[at][1])) + "," +
                   quoted(StrFromInt(t.slotTotals[at][2]));
        for (std::size_t i = 2; i < 6; ++i)
            line += "," + quoted(AmountDisplay(CentsText(s.totals[i][at])));
        std::int32_t plain = 0;
        FilePrintLine(number, line, plain);
    }
    if (FileSyncClose(number))
        FileReplace(work, name);
    else
        FileKill(work.c_str());
}

void ListingTotalsRecord(ListingScan& s) {
    EngineGlobals& g = G();
    Str code = g.WorkString;
    if (StrUpper(code) == "ST") code = "X3";
    const std::int32_t slot = ListingSlotOf(s, code);
    if (slot <= 0) return;
    const auto at = static_cast<std::size_t>(slot);
    std::int32_t first = StrValInt(g.FieldValueArray[1]), second = StrValInt(g.FieldValueArray[2]);
    long long amounts[4];
    for (std::size_t i = 0; i < 4; ++i) amounts[i] = Cents(AmountToCents(g.FieldValueArray[3 + i]));
    if (s.monthToDate) {
        second = first - second;
        amounts[2] = amounts[0] - amounts[2];
        amounts[3] = amounts[1] - amounts[3];
    }
    s.tookRecord = true;
    BatchListingState& t = ListingTables();
    t.slotTotals[at][1] = first;
    t.slotTotals[at][2] = second;
    for (std::size_t i = 0; i < 4; ++i) {
        s.totals[i][at] += amounts[i];
        if (amounts[i] != 0) s.totalsSet[i][at] = true;
    }
}

bool ListingSlotSummary(ListingScan& s) {
    EngineGlobals& g = G();
    BatchListingState& t = ListingTables();
    const auto all = static_cast<std::size_t>(s.allSlot);
    bool headed = false;
    s.summaryPrinted = false;
    for (std::int32_t slot = 1; slot <= s.allSlot && slot < kListingSlots; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        auto& row = t.slotTotals[at];
        if (slot < s.allSlot && slot != s.settleSlot) {
            s.items += std::abs(row[0]);
            if (!s.spReport) {
                for (std::size_t pair = 1; pair < 3; ++pair) {
                    s.totals[2 * pair][at] += s.totals[0][at];
                    s.totals[2 * pair + 1][at] += s.totals[1][at];
                    s.totalsSet[2 * pair][at] = s.totalsSet[2 * pair][at] || s.totalsSet[0][at];
                    s.totalsSet[2 * pair + 1][at] =
                        s.totalsSet[2 * pair + 1][at] || s.totalsSet[1][at];
                }
                row[1] += row[0];
                row[2] += row[0];
            } else if (s.amountColumns == 0) {
                if (row[1] == 0) row[1] = row[0];
                if (row[2] == 0) row[2] = row[0];
            }
            for (std::size_t c = 0; c < 3; ++c) t.slotTotals[all][c] += row[c];
            for (std::size_t i = 0; i < 6; ++i) {
                s.totals[i][all] += s.totals[i][at];
                s.totalsSet[i][all] = s.totalsSet[i][all] || s.totalsSet[i][at];
            }
        }
        const bool show = s.abort == 0 && s.letter != "O" && slot != s.settleSlot &&
                          !s.totalsOnly && s.outputOpen && s.summaryMode != 1 &&
                          ((row[2] != 0 && (row[0] != 0 || s.amountColumns == 2)) ||
                           (slot == s.allSlot && s.summaryPrinted));
        if (!show) continue;
        if (!headed) {
            std::int32_t column = 0, summary = -1, settlement = s.settlementCode ? -1 : 0,
                         noPending = s.noPendingList ? -1 : 0, inquiry = s.inquiry ? -1 : 0,
                         month = s.monthReport ? -1 : 0, last = 0;
            s.force = -1;
            ReportPageHeader(s.pageLength, s.line, s.width, s.abort, s.pageStarted, s.heading,
                             s.title1, column, s.page, s.title2, s.force, noPending, inquiry, month,
                             s.request, s.letter, summary, settlement, s.amountColumns, s.batchDate,
                             last);
            headed = true;
            if (s.abort == 0 && g.EntryScreenFlag != 0 && g.AuxDeviceMode != 1) PollEscape(s);
            if (s.abort != 0) return false;
        }
        Str label;
        if (slot == s.allSlot) {
            label = Str(7, ' ');
            StrRSetText(label, MsgText(kMsgAllCodes).c_str());
        } else {
            std::int32_t mode = 0;
            label = MenuItemText(mode, IntTable100x2(slot, slot, 0), IntTable100x2(slot, slot, 1));
        }
        Str text = StrLeft(label + Str(12, ' '), 12);
        Str count(6, ' ');
        StrRSetText(count, StrFromIntPlain(row[0]).c_str());
        text += count;
        const bool wide = s.width >= 41 && s.amountColumns == 0;
        const std::size_t pairs = s.amountColumns == 2 ? 1 : wide ? 2 : 1;
        for (std::size_t pair = 0; pair < pairs; ++pair) {
            Str piece(20, ' ');
            const std::size_t line = pair == 0 ? 0 : 4;
            const Str amount = ReportAmountLine(CentsText(s.totals[line][at]), kMsgDetailAmount);
            StrRSetText(piece, StrRTrim(StrLTrim(amount)).c_str());
            text += piece;
        }
        PrintLine(s, text);
        s.summaryPrinted = true;
        if (s.abort != 0) return false;
    }
    return s.abort == 0;
}

void ListingSectionEnd(ListingScan& s) {
    EngineGlobals& g = G();
    // A section's lines are in its file before it ends.
    if (!PrinterHeldLinesOut() && s.abort == 0) s.abort = kAbortListing;
    ShowStatus("DONE:" + StrFromInt(s.endFlag) + StrFromInt(s.abort) + g.BarText +
               StrFromInt(s.suRequest ? -1 : 0) + StrFromInt(s.settling ? -1 : 0) +
               StrFromInt(s.itemCount) + StrFromInt(s.batchLimit) +
               StrFromInt(s.edRequest ? -1 : 0) + StrFromInt(s.totalsOnly ? -1 : 0));
}

void ListingClosing(ListingScan& s, bool lastSlot) {
    EngineGlobals& g = G();
    if (s.abort != 0 || s.edRequest) return;
    if ((s.rcRequest || s.sxRequest || s.spReport) && !lastSlot) return;
    const bool taken = s.tookRecord;
    if (taken && s.totalsOnly) return;  // a totals-only request closes only when it took nothing
    std::int32_t message = kMsgNothingListed;
    if (taken) {
        message = kMsgListingDone;
        if (s.printed) {
            std::int32_t mode = -1, status = 0;
            PrinterOutput(mode, "\x0c", status);
            if (status != 0) {
                s.abort = kAbortListing;
                return;
            }
        }
    } else if (g.RequestRun != 0) {
        s.failNothingTaken = true;
    }
    const bool settlementPass = s.settlementRun;
    if (!((lastSlot && (settlementPass || s.rcRequest)) || taken ||
          !(settlementPass || s.rcRequest)) ||
        s.suRequest || g.AuxDeviceMode == 1 || g.EntryScreenFlag == 0 || s.totalsOnly)
        return;
    const std::int32_t row = g.MessageRow;
    if (!s.printed) g.MessageRow = 24 - g.ScrollRowOffset;
    if ((taken || s.settlementCode) && settlementPass && s.request != "SR") {
        std::int32_t answer = 0;
        AskYesNo(kMsgNextSection, 0, answer);
        if (answer == 0) s.abort = kAbortListing;
    } else {
        ShowMessageNum(message, -1, 1);
    }
    if (s.printed) {
        Str empty;
        DrawFramedLine(0, empty, g.MessageRow, 0);
    }
    g.MessageRow = row;
}

bool ListingResults(ListingScan& s, Str& text1, std::int32_t& number2, Str& text3,
                    std::int32_t& number4, std::int32_t& number5, Str& text6) {
    const EngineGlobals& g = G();
    BatchListingState& t = ListingTables();
    auto count = [&](const char* code) {
        const std::int32_t slot = ListingSlotOf(s, code);
        return slot > 0 ? t.slotTotals[static_cast<std::size_t>(slot)][0] : 0;
    };
    auto sum = [&](std::initializer_list<const char*> codes) {
        std::int32_t n = 0;
        for (const char* c : codes) n += count(c);
        return n;
    };
    auto amounts = [&](std::initializer_list<const char*> codes) {
        long long total = 0;
        bool set = false;
        for (const char* c : codes) {
            const std::int32_t slot = ListingSlotOf(s, c);
            if (slot <= 0) continue;
            total += s.totals[0][static_cast<std::size_t>(slot)];
            set = set || s.totalsSet[0][static_cast<std::size_t>(slot)];
        }
        return std::pair<long long, bool>(total, set);
    };
    auto amountText = [&](std::initializer_list<const char*> codes) {
        return CentsText(amounts(codes).first);
    };
    const auto all = static_cast<std::size_t>(s.allSlot < kListingSlots ? s.allSlot : 0);
    number5 = t.slotTotals[all][0] -
              2 * sum({"C2", "D2", "CS", "DS", "CV", "DV", "C3", "D3", "CF", "DF"}) -
              sum({"C7", "D7"});
    const char p = static_cast<char>(s.processor);
    if (p == 'F') {
        number2 = sum({"C1", "C5", "CO", "CA", "CN", "D1", "D5", "DO", "DA", "DN"}) -
                  sum({"C3", "CF", "D3", "DF"});
        number4 =
            number2 - sum({"C2", "CV", "CS", "CT", "DT", "D2", "DV", "DS"}) + sum({"CR", "DR"});
    } else {
        const std::int32_t m = p == 'y' ? 1 : 2;
        number2 = number5;
        number4 = number5 + m * (sum({"CV", "CS", "C2", "D2", "DV", "DS"}) - sum({"CR", "DR"})) -
                  sum({"C7", "D7"});
    }
    text3 = s.totalsSet[0][all] ? CentsText(s.totals[0][all]) : Str();
    if (p == 'I')
        text6 = amountText({"C2", "D2", "CS", "DS", "CV", "DV"});
    else if (p == 'c' || p == 'o')
        text6 = amountText({"C3", "D3"});
    else
        text6 = amountText({"C3", "D3", "CR", "DR"});
    if (p != 0 && StrFindText("9AOTYco", Str(1, p).c_str()) > 0) {
        number2 = sum({"C5", "CA", "CO", "CN", "C1", "CT", "D5", "DA", "DO", "DN", "D1", "DT"});
        if (p == 'T' || p == 'Y') number2 += sum({"C2", "D2"});
        if (p == 'c' || p == 'o') number2 -= sum({"C2", "D2"});
        number4 = sum({"CR", "C3", "CF", "DR", "D3", "DF"});
        if (p == 'c' || p == 'o') number4 = std::abs(number4 - 2 * sum({"CR", "DR"}));
    }

    // The processor's batch totals text.
    auto rowCount = [&](std::size_t row, std::size_t column) {
        return t.letterCounts[row][column];
    };
    auto rowAmount = [&](std::size_t row, std::size_t column) {
        return t.letterAmounts[column][row];
    };
    // A figure that does not fit its group stops the results instead of being cut.
    std::int32_t groupNumber = 0;
    bool fits = true;
    auto fitsIn = [](long long value, std::int32_t width) {
        const std::size_t digits = CentsText(value < 0 ? -value : value).size();
        return static_cast<std::int32_t>(digits) + (value < 0 ? 1 : 0) <= width;
    };
    auto fitted = [&](bool ok) {
        ++groupNumber;
        if (!fits || ok) return;
        fits = false;
        ShowStatus("TOTALS GROUP" + StrFromInt(groupNumber) + " TOO WIDE");
    };
    auto check = [&](long long n, std::int32_t countWidth, long long amount,
                     std::int32_t amountWidth) {
        fitted(fitsIn(n, countWidth) && fitsIn(amount, amountWidth));
    };
    auto group = [&](long long n, long long amount, std::int32_t countWidth,
                     std::int32_t amountWidth) {
        check(n, countWidth, amount, amountWidth);
        return StrZeroPadInt(static_cast<std::int32_t>(n), countWidth) +
               StrZeroPadSigned(CentsText(amount), amountWidth);
    };
    text1.clear();
    if (p == '0') {
        long long carryCount = 0, carryAmount = 0;
        const Str digits = "73124560";
        for (std::size_t i = 0; i < digits.size(); ++i) {
            const auto r = static_cast<std::size_t>(digits[i] - '0');
            long long n =
                carryCount + rowCount(r, 0) + rowCount(r, 2) - rowCount(r, 1) - rowCount(r, 3);
            long long a =
                carryAmount + rowAmount(r, 0) + rowAmount(r, 3) - rowAmount(r, 1) - rowAmount(r, 2);
            if (i == 5) {
                carryCount = n;
                carryAmount = a;
                continue;
            }
            carryCount = carryAmount = 0;
            text1 += group(n, a, 4, 9);
        }
    } else if (p == 'g' || p == 'x') {
        for (const char family : {'C', 'D'}) {
            std::int32_t plus = 0, minus = 0;
            long long plusAmount = 0, minusAmount = 0;
            for (const char second : Str("125TON")) {
                const Str code{family, second};
                plus += count(code.c_str());
                plusAmount += amounts({code.c_str()}).first;
            }
            for (const char second : Str("F3R")) {
                const Str code{family, second};
                minus += count(code.c_str());
                minusAmount += amounts({code.c_str()}).first;
            }
            if (family == 'D') text1 += g.FieldSeparatorText;
            if (p == 'g') fitted(fitsIn(plus, 3));
            text1 += (p == 'g' ? StrZeroPadInt(plus, 3) : StrFromIntPlain(plus)) +
                     g.FieldSeparatorText + CentsText(plusAmount) + g.FieldSeparatorText +
                     StrFromIntPlain(-minus) + g.FieldSeparatorText + CentsText(-minusAmount);
        }
    } else if (p == 'c' || p == 'o') {
        const long long a1 =
            amounts({"C1", "C5", "CT", "CO", "CA", "D1", "D5", "DT", "DO", "DA"}).first;
        const long long a2 = Cents(text6);
        const std::int32_t n3 = count("DR") - count("D2") - count("C2") + count("CR") + s.rCount;
        const long long a3 = s.rAmount + amounts({"C2", "D2", "CR", "DR"}).first;
        // Each group: the count, the amount's sign, its digits in 18 places.
        auto big = [&](std::int32_t n, long long a, const Str& digits) {
            fitted(fitsIn(n, 4) && digits.size() <= 18);
            return StrZeroPadInt(n, 4) + (a < 0 ? "-" : "+") + StrZeroPad(digits, 18);
        };
        text1 = big(number2, a1, CentsText(a1 < 0 ? -a1 : a1)) +
                big(number4, a2, AmountAbs(text6)) + big(n3, a3, CentsText(a3 < 0 ? -a3 : a3));
    } else {
        text1 += group(rowCount(0, 0) - rowCount(0, 1), rowAmount(0, 0) - rowAmount(0, 1), 4, 7);
        text1 += group(rowCount(1, 0) - rowCount(1, 1), rowAmount(1, 0) - rowAmount(1, 1), 4, 7);
        text1 += group(rowCount(2, 0) - rowCount(2, 1), rowAmount(2, 0) - rowAmount(2, 1), 4, 7);
        long long n = 0, a = 0;
        for (std::size_t r = 3; r <= 6; ++r) {
            n += rowCount(r, 0) - rowCount(r, 1);
            a += rowAmount(r, 0) - rowAmount(r, 1);
        }
        text1 += group(n, a, 4, 7);
        for (std::size_t r : {std::size_t{7}, std::size_t{8}})
            text1 +=
                group(rowCount(r, 0) - rowCount(r, 1), rowAmount(r, 0) - rowAmount(r, 1), 4, 7);
        for (std::size_t r : {std::size_t{7}, std::size_t{8}})
            text1 += group(rowCount(r, 1), rowAmount(r, 1), 4, 7);
        for (std::size_t r : {std::size_t{7}, std::size_t{8}})
            text1 +=
                group(rowCount(r, 2) - rowCount(r, 3), rowAmount(r, 2) - rowAmount(r, 3), 4, 7);
    }
    return fits;
}

}  // namespace zov
