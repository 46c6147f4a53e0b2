#include "review/batch_listing.h"

#include <array>

#include "dispatch/pending_entry_steps.h"
#include "entry/entry_form.h"
#include "hostmsg/classify.h"
#include "hostmsg/file_date_fields.h"
#include "program/amounts_dates.h"
#include "program/field_values.h"
#include "program/record_line.h"
#include "program/status.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kSlots = 96;

bool InList(const char* list, const Str& code) {
    return code.size() == 2 && StrFindText(Str(" ") + list + " ", (" " + code + " ").c_str()) > 0;
}

// The listing's per-call tables; they start empty with every call and are dropped at its end.
struct Walk {
    Str codes;  // the code slot list: each code followed by one separator character
    std::int32_t allSlot = 0, settleSlot = 0;
    std::array<std::int32_t, kSlots> count{};
    std::array<Str, kSlots> amount;  // the first totals line of each slot, in cents
    std::int32_t rCount = 0;
    Str rAmount;
};

std::int32_t SlotOf(const Walk& w, const Str& code) {
    if (code.size() != 2) return 0;
    for (std::size_t p = 0; p + 2 <= w.codes.size(); p += 3)
        if (w.codes.compare(p, 2, code) == 0) return static_cast<std::int32_t>(p / 3 + 1);
    return 0;
}

void Add(Walk& w, std::int32_t slot, std::int32_t sign, const Str& cents) {
    if (slot <= 0 || slot >= kSlots) return;
    w.count[slot] += sign;
    if (!cents.empty()) w.amount[slot] = StrSumInt(w.amount[slot], sign < 0 ? "-" + cents : cents);
}

std::int32_t Count(const Walk& w, const char* code) {
    const std::int32_t slot = SlotOf(w, code);
    return slot > 0 ? w.count[slot] : 0;
}

Str Amount(const Walk& w, const char* code) {
    const std::int32_t slot = SlotOf(w, code);
    return slot > 0 ? w.amount[slot] : Str();
}

std::int32_t Sum(const Walk& w, std::initializer_list<const char*> codes) {
    std::int32_t n = 0;
    for (const char* c : codes) n += Count(w, c);
    return n;
}

Str SumAmounts(const Walk& w, std::initializer_list<const char*> codes) {
    Str total;
    for (const char* c : codes) total = StrSumInt(total, Amount(w, c));
    return total;
}

// The record's amount in cents: VAT (unless included), the amount field and, with padded entry,
// the three fields after it; empty without an amount field or for request group 6.
Str RecordAmount() {
    const EngineGlobals& g = G();
    const std::int32_t a = g.AmountFieldIndex;
    if (a < 0 || a > 20 || g.FormKind == 6) return {};
    Str total;
    if (g.OptionsField11Value == 0) total = AmountToCents(FieldByCode("VATVTT", "0"));
    total = StrSumInt(total, AmountToCents(g.FieldValueArray[a]));
    if (g.PadFieldEntry != 0)
        for (std::int32_t i = a + 1; i <= a + 3 && i <= 20; ++i)
            total = StrSumInt(total, AmountToCents(g.FieldValueArray[i]));
    return total;
}

bool IsZero(const Str& cents) { return cents.find_first_not_of("-0 ") == Str::npos; }

struct Range {
    bool all = true;
    Str startKey, endKey, startTime, endTime;
};

Range RequestRange(const Str& request) {
    const EngineGlobals& g = G();
    Range r;
    r.all = InList("SA SF SX ST SU SP ED IO RX BO Bd BD", request);
    if (r.all) return r;
    const Str start = g.SettlementPhase == 0 && request != "SR" ? FieldByCode("SDT", g.TodayText)
                                                                : Str("0000000000");
    r.startKey = DateToKey(start);
    r.endKey = DateToKey(FieldByCode("EDTCmDcMD", g.TodayText));
    r.startTime = FieldByCode("STM", FormatSetting(24));
    r.endTime = FieldByCode("ETM", FormatSetting(25));
    return r;
}

bool Matches(const Range& r) {
    if (r.all) return true;
    EngineGlobals& g = G();
    Str date = FieldByCode("CmD", "");
    if (date.empty()) date = g.ExtensionValue1;
    const Str key = DateToKey(date);
    Str time = g.ExtensionValue2;
    const Str minute = StrLeft(TimeToKey(time), 4);
    if (key < r.startKey || key > r.endKey) return false;
    if (key == r.startKey && minute < r.startTime) return false;
    if (key == r.endKey && minute > r.endTime) return false;
    return true;
}

// Approved, captured, of a known group, with an account field or a check, and not refused: the
// records the "Y" section counts.
bool InSection() {
    EngineGlobals& g = G();
    const char status = g.ExtensionValue4.empty() ? ' ' : g.ExtensionValue4[0];
    std::int32_t approved = 0;
    ClassifyHostResponse(approved);
    if (status == 'R') {
        const bool own = (g.CurrentProcessorCode == 'c' || g.CurrentProcessorCode == 'o') &&
                         g.SetupField9FB == 0;
        if (!own) approved = 0;
    }
    std::int32_t uncaptured = 0;
    ReplyNotCaptured(uncaptured);
    if (approved == 0 || uncaptured != 0 || g.FormKind < 1) return false;
    if (g.FormKind != 6 && g.FormKindG == 0 && g.AccountFieldIndex == -1) return false;
    return status != 'R';
}

// Counts the record in its slot; a "V" or "R" record is taken back once in the slot of its
// counter-entry code.
void CountRecord(Walk& w, std::int32_t slot, const Str& code) {
    const EngineGlobals& g = G();
    const Str cents = RecordAmount();
    const bool hasAmount = g.AmountFieldIndex >= 0 && g.AmountFieldIndex <= 20;
    const char status = g.ExtensionValue4.empty() ? ' ' : g.ExtensionValue4[0];
    std::int32_t sign = 1;
    if (g.FormKind == 6) {
        sign = 0;
    } else if (hasAmount) {
        if (code == "CX" || code == "Cx" || g.FormKind == 4 ||
            StrFindText(StrLeft(g.ExtensionValue3, g.ExtensionValue3Length), "RE-ENTER 054") > 0)
            sign = -1;
        else if (g.FormKind == 5 || (g.FormKind == 8 && IsZero(cents)))
            sign = 0;
    }
    if (status == 'R') {
        ++w.rCount;
        w.rAmount = StrSumInt(w.rAmount, g.FormKind == 4 && !cents.empty() ? "-" + cents : cents);
    }
    if (sign == 0) return;
    Add(w, slot, sign, cents);
    if (status != 'V' && status != 'R') return;
    const char second = status == 'R' ? 'E' : g.FormKind == 4 ? 'R' : '2';
    Add(w, SlotOf(w, Str(1, code[0]) + second), -sign, cents);
}

Str InputFile(const Str& given, const Str& request) {
    EngineGlobals& g = G();
    if (!given.empty()) return given;
    if (request == "ED") return g.FieldValueArray[1];
    std::int32_t slot = g.CardTypeSlot;
    if (g.SettlementPhase == 0) {
        std::int32_t flag = 0, position = 0;
        NextCardTypeSlot(flag, slot, position);
    }
    const Str& letters = g.DataFileLetters;
    if (slot < 0 || slot >= static_cast<std::int32_t>(letters.size()) || letters[slot] == ' ')
        return {};
    return g.DataFileBase + letters[slot] + g.PointZeros;
}

// The day stamp is a line of one quoted item; records always hold a comma.
bool IsDayStamp(const Str& line) {
    return !line.empty() && line[0] == '"' && line.find(',') == Str::npos;
}

// Walks the records of the file; false when a damaged record abandons it.
bool WalkFile(Walk& w, const Str& file, const Str& request, std::int32_t& number7) {
    EngineGlobals& g = G();
    const Range range = RequestRange(request);
    const bool noPendingList = !InList("SX Bd Br BR IR Fc LR MR", request);
    const bool settling = g.SettlementPhase != 0;
    Str name = file;
    std::int32_t mode = kReadPlainLine, status = 0;
    ReadScrambledRecord(name, mode, status);
    if (status != 0) {
        Str none;
        ReadScrambledRecord(none, mode, status);
        return true;
    }
    if (!IsDayStamp(g.WorkString)) {
        Str none;
        ReadScrambledRecord(none, mode, status);  // starts the file again from its first line
    }
    bool ok = true;
    for (std::int32_t record = 1;; ++record) {
        mode = kReadContinuation;
        ReadScrambledRecord(name, mode, status);
        if (status != 0 && g.WorkString.empty()) break;
        Str code = g.WorkString;
        if (StrUpper(code) == "ST") code = "X3";
        const std::int32_t slot = SlotOf(w, code);
        if (slot == 0) {
            if (noPendingList && g.ExtensionValue1.size() == 10 && g.ExtensionValue2.size() == 8)
                continue;
            const Str text = MsgText(kMsgDamagedRecord) + file + StrFromInt(record);
            ShowStatus(text);
            g.ExtensionValue3 = text;
            g.ExtensionValue3Length = StrLen(text);
            ok = false;
            break;
        }
        if (code[0] == 'P') continue;  // an item row of the transaction before it
        {
            std::int32_t form = kFormByCode;
            const std::int32_t kept = g.EntryScreenFlag;
            g.EntryScreenFlag = 0;
            EntryFormRun(form);
            g.EntryScreenFlag = kept;
            g.WorkString = code;
        }
        if (g.CardTypeSlot >= 0 && g.CardTypeSlot < 12 && g.AuthProcessorLetters[g.CardTypeSlot])
            g.CurrentProcessorCode = g.AuthProcessorLetters[g.CardTypeSlot];
        if (!Matches(range) || !InSection()) continue;
        if (settling) ++number7;
        CountRecord(w, slot, code);
        if (status != 0) break;
    }
    Str none;
    mode = kReadPlainLine;  // closing parses nothing into the record
    ReadScrambledRecord(none, mode, status);
    return ok;
}

void Results(const Walk& w, std::int32_t processor, std::int32_t& number2, Str& text3,
             std::int32_t& number4, std::int32_t& number5, Str& text6) {
    std::int32_t all = 0;
    Str allAmount;
    for (std::int32_t s = 1; s < w.allSlot && s < kSlots; ++s) {
        if (s == w.settleSlot) continue;
        all += w.count[s];
        allAmount = StrSumInt(allAmount, w.amount[s]);
    }
    number5 = all - 2 * Sum(w, {"C2", "D2", "CS", "DS", "CV", "DV", "C3", "D3", "CF", "DF"}) -
              Sum(w, {"C7", "D7"});
    const char p = static_cast<char>(processor);
    if (p == 'F') {
        number2 = Sum(w, {"C1", "C5", "CO", "CA", "CN", "D1", "D5", "DO", "DA", "DN"}) -
                  Sum(w, {"C3", "CF", "D3", "DF"});
        number4 = number2 - Sum(w, {"C2", "CV", "CS", "CT", "DT", "D2", "DV", "DS"}) +
                  Sum(w, {"CR", "DR"});
    } else if (p != 0 && StrFindText("9AOTYco", Str(1, p).c_str()) > 0) {
        number2 = Sum(w, {"C5", "CA", "CO", "CN", "C1", "CT", "D5", "DA", "DO", "DN", "D1", "DT"});
        if (p == 'T' || p == 'Y') number2 += Sum(w, {"C2", "D2"});
        if (p == 'c' || p == 'o') number2 -= Sum(w, {"C2", "D2"});
        number4 = Sum(w, {"CR", "C3", "CF", "DR", "D3", "DF"});
        if (p == 'c' || p == 'o') {
            number4 -= 2 * Sum(w, {"CR", "DR"});
            if (number4 < 0) number4 = -number4;
        }
    } else {
        const std::int32_t m = p == 'y' ? 1 : 2;
        number2 = number5;
        number4 = number5 +
                  m * (Sum(w, {"CV", "CS", "C2", "D2", "DV", "DS"}) - Sum(w, {"CR", "DR"})) -
                  Sum(w, {"C7", "D7"});
    }
    text3 = allAmount;
    if (p == 'I')
        text6 = SumAmounts(w, {"C2", "D2", "CS", "DS", "CV", "DV"});
    else if (p == 'c' || p == 'o')
        text6 = SumAmounts(w, {"C3", "D3"});
    else
        text6 = SumAmounts(w, {"C3", "D3", "CR", "DR"});
}

}  // namespace

void BatchListing(Str& text1, std::int32_t& number2, Str& text3, std::int32_t& number4,
                  std::int32_t& number5, Str& text6, std::int32_t& number7) {
    if (text1 == "~") return;  // the tables live for one call only: nothing is left to empty
    EngineGlobals& g = G();
    const Str given = text1;
    text1.clear();
    number7 = 0;

    // The request as it stands: the walk reads records into the same globals.
    const Str request = g.WorkString, codeList = g.FieldCodeList;
    const std::array<Str, 27> fields = g.FieldValueArray;
    const Str e1 = g.ExtensionValue1, e2 = g.ExtensionValue2, e3 = g.ExtensionValue3,
              e4 = g.ExtensionValue4, e5 = g.ExtensionValue5, e6 = g.ExtensionValue6;
    const std::int32_t e3Length = g.ExtensionValue3Length, slot = g.CardTypeSlot,
                       processor = g.CurrentProcessorCode;

    Walk w;
    std::int32_t cursor = 12;
    w.codes = StrStore2x2x13(1, cursor, 0);
    w.allSlot = StrLen(w.codes) / 3 + 1;
    Str upper = StrUpper(w.codes);
    Walk probe;
    probe.codes = upper;
    w.settleSlot = SlotOf(probe, "ST");
    if (w.settleSlot == 0) w.settleSlot = SlotOf(w, "X3");

    const Str file = InputFile(given, request);
    // The results follow the processor of the card type walked, also for a file named by the
    // caller (the entry step's summary sets the card type of each file it names).
    std::int32_t letter = processor;
    if (slot >= 0 && slot < static_cast<std::int32_t>(g.DataFileLetters.size()) &&
        (given.empty() || g.DataFileLetters[slot] != ' '))
        letter = static_cast<unsigned char>(g.DataFileLetters[slot]);
    const bool ok = file.empty() || WalkFile(w, file, request, number7);
    Results(w, letter, number2, text3, number4, number5, text6);
    if (!ok) text1 = "\x1b";

    g.WorkString = request;
    g.FieldCodeList = codeList;
    g.FieldValueArray = fields;
    g.ExtensionValue1 = e1;
    g.ExtensionValue2 = e2;
    if (ok) {
        g.ExtensionValue3 = e3;
        g.ExtensionValue3Length = e3Length;
    }
    g.ExtensionValue4 = e4;
    g.ExtensionValue5 = e5;
    g.ExtensionValue6 = e6;
    g.CardTypeSlot = slot;
    g.CurrentProcessorCode = processor;
}

void BatchListing(Str& text1) {
    std::int32_t n2 = 0, n4 = 0, n5 = 0, n7 = 0;
    Str t3, t6;
    BatchListing(text1, n2, t3, n4, n5, t6, n7);
}

}  // namespace zov
