#include "review/listing_scan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "config/account_check.h"
#include "config/entry_form.h"
#include "config/set_file_options.h"
#include "hostmsg/capture_check.h"
#include "hostmsg/classify.h"
#include "hostmsg/local_replies.h"
#include "hostmsg/receipt.h"
#include "hostmsg/reply_interpret.h"
#include "record/amounts_dates.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "record/status.h"
#include "review/listing_parts.h"
#include "review/report_pages.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace listing {

bool PollEscape(ListingScan& s) {
    EngineGlobals& g = G();
    if (g.EntryScreenFlag == 0) return true;
    if (KbdEscapeKey(0)) s.abort = kAbortListing;
    return s.abort == 0;
}

}  // namespace listing

using listing::CentsText;
using listing::DetailLine;
using listing::FieldIndexOk;
using listing::ItemRow;
using listing::kMsgDebitName;
using listing::kMsgDinersClub;
using listing::kMsgNoCardHost;
using listing::kMsgReentryPass;
using listing::kMsgVisaMasterCard;
using listing::OptionalFields;
using listing::OtherLine;
using listing::PollEscape;
using listing::PrintLine;
using listing::RecordFacts;

BatchListingState& MakeListingTables() {
    auto& module = G().BatchListingModule;
    if (!module) module = std::make_shared<BatchListingState>();
    return *module;
}

void ClearListingTables() { G().BatchListingModule.reset(); }

namespace {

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

std::int32_t SlotOfCode(const ListingScan& scan, std::string_view code) {
    if (code.size() != 2) return 0;
    const Str& codes = scan.codes;
    for (std::size_t p = 0; p + 2 <= codes.size(); p += 3)
        if (codes[p] == code[0] && codes[p + 1] == code[1])
            return static_cast<std::int32_t>(p / 3 + 1);
    return 0;
}

void AmountTexts(RecordFacts& r) { r.amount = r.amountGiven ? CentsText(r.amountCents) : Str(); }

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

}  // namespace zov
