#include "entry/field_checks.h"

#include <algorithm>
#include <string>

#include "config/set_file_options.h"
#include "entry/amount_marks.h"
#include "entry/card_capture.h"
#include "entry/field_context.h"
#include "entry/field_letters.h"
#include "hostmsg/industry_addendum.h"
#include "hostmsg/table_lookup.h"
#include "hostmsg/vat_amount.h"
#include "record/amounts_dates.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kFormFields = 21;

// A password is never shown by its own length.
constexpr const char* kPasswordMask = "********";

bool IsAmountField(const EngineGlobals& g, std::int32_t i) {
    return g.FieldTypes[i] == 5 || g.FieldTypes[i] == 15 || i == g.AmountFieldIndex ||
           i == g.SecondAmountFieldIndex || i == g.ThirdAmountFieldIndex;
}

const Str& Code(const EngineGlobals& g, std::int32_t i) { return g.FieldCodes[i][0]; }

bool ProcessorIs(const EngineGlobals& g, const char* letters) {
    return g.CurrentProcessorCode > 0 &&
           Str(letters).find(static_cast<char>(g.CurrentProcessorCode)) != Str::npos;
}

void CheckDate(FieldEntryState& s, std::int32_t i, const Str& v) {
    EngineGlobals& g = G();
    const Str d = DateMonthFirst(v, g.DateOrder);
    if (CalendarDateValid(d) == 0) {
        g.EntryMessage = kMsgBadDate;
        return;
    }
    if (Code(g, i) == "CMQ") s.dateText = d;
    const Str& code = Code(g, i);
    if ((code == "cMD" || code == "CmD") && i >= 2 && ProcessorIs(g, "BdED")) {
        const Str k = DateToKey(v), today = DateToKey(g.TodayText);
        if (k < today && (code == "CmD" || g.CurrentProcessorCode == 'd')) {
            g.EntryMessage = kMsgBadDate;
        } else if (code == "cMD") {
            if (!ProcessorIs(g, "EB") && i + 1 <= 20)
                SetRecordField(0, i + 1, DateFromMMDDYY(DateAddDays(v, g.AmountPercent)));
        } else {
            const Str base = g.FieldValueArray[i - 1];
            const Str last = DateFromMMDDYY(DateAddDays(base, 15));
            if (k > DateToKey(last) || k < DateToKey(base)) g.EntryMessage = kMsgBadDate;
        }
    }
}

// "U5": field 0 a menu, 1 an item, 2 a message number that serves as the item's password.
void ViewMenuItem(std::int32_t i) {
    EngineGlobals& g = G();
    const std::int32_t menu = StrValInt(g.FieldValueArray[0]);
    const std::int32_t item = StrValInt(g.FieldValueArray[1]);
    const std::int32_t number = StrValInt(g.FieldValueArray[2]);
    // A password message must be one the message file can hold.
    const bool outside = number < 0 || number > kMaxMessageNumber;
    if (((number > 255 || outside) && i == 2) || (outside && i > 2) || item > 16 || menu < 0 ||
        menu >= kMenuCount || item < 0) {
        g.EntryMessage = kMsgOutOfRange;
        return;
    }
    std::int32_t mode = 0;
    g.CardholderName = MenuItemText(mode, menu, 0);
    if (i >= 1) {
        mode = 0;
        g.CardholderName += " : " + MenuItemText(mode, menu, item);
    }
    const std::int32_t recorded = g.MenuMessageNumbers[menu][item];
    if (i == 1) SetRecordField(0, 2, StrLTrim(StrFromInt(recorded)));
    Str line;
    if (StrValInt(g.FieldValueArray[2]) != 0) line = Str(" password: ") + kPasswordMask;
    // At field 4 only a reassignment that field 3 left waiting is still to be done.
    const bool waiting = i == 4 && recorded != number;
    if ((i == 3 || waiting) && g.FieldValueArray[3] == g.YesLetter && !g.YesLetter.empty()) {
        // Reassigning the password needs the current one (field 4) when the item has one. A
        // clerk typing the form in order gives it after field 3: the reassignment then waits
        // for field 4.
        const Str current = recorded != 0 ? StrRTrim(MsgText(recorded)) : Str();
        const bool awaited =
            i == 3 && recorded != 0 && g.FieldValueArray[4].empty() && g.FieldCount > 4;
        if (!awaited && recorded != 0 && g.FieldValueArray[4] != current) {
            g.EntryMessage = kMsgOutOfRange;
        } else if (!awaited) {
            mode = -StrValInt(g.FieldValueArray[2]);
            if (mode == 0) mode = -9999;
            MenuItemText(mode, menu, item);
        }
    }
    ShowPromptLine();
    if (!line.empty()) ShowMessage(line, 0, 0);
}

Str LastItem(const Str& list) {
    const std::size_t tilde = list.rfind('~');
    return tilde == Str::npos ? list : list.substr(tilde + 1);
}

std::int64_t Cents(const Str& amount) { return StrValInt(AmountToCents(amount)); }

Str CentsText(std::int64_t cents) { return StrSumInt(std::to_string(cents), "0"); }

// The index of a field of the form by its code; -1 when the form has none.
std::int32_t FormField(const char* code) {
    const std::int32_t k = CodeListIndex(code);
    return k >= 0 && k < kFormFields ? k : -1;
}

// A date field after the base amount of a lodging stay: the nightly rate follows from the
// amount and the nights the stay's dates give.
void DailyRate(std::int32_t i) {
    EngineGlobals& g = G();
    const std::int32_t base = g.AmountFieldIndex;
    const std::int32_t rate = FormField("Cmr");
    if (base < 0 || base >= i || !ProcessorIs(g, "dD") || g.IndustryLodgingKind == 0 ||
        g.EntryMessage != 0 || g.FormKind > 6 || rate < 0)
        return;
    Str days, start, end, charge, indicator, reference, gatheredRate, cme, cmw, tax, addendum, cmp,
        name;
    BuildIndustryAddendum(days, start, end, charge, indicator, reference, gatheredRate, cme, cmw,
                          tax, addendum, cmp, name);
    SetRecordField(
        0, rate, AmountDisplay(StrDivInt(AmountToCents(g.FieldValueArray[base]), StrValInt(days))));
}

// A field that names the merchant: the merchant's set file is loaded. True when the checks end
// here (a failed selection, or a load after which the form starts again).
bool MerchantSelection(FieldEntryState& s, std::int32_t i) {
    EngineGlobals& g = G();
    const std::int32_t kind = g.FormKind;
    if (!(i == 0 && ((kind >= 1 && kind <= 5) || kind >= 7)) && Code(g, i) != "CMM") return false;
    Str selector = "X";
    SetFileLoad()(selector);
    if (!selector.empty() && selector[0] == kSelectMissing) {
        g.EntryMessage = kMsgOutOfRange;
        return true;
    }
    if (StrLen(selector) > 1) {
        s.restartField = i + 1;
        s.action = kActionRestart;
        return true;
    }
    return false;
}

// Asks the clerk to confirm an amount; true when the amount stands.
bool Confirmed(std::int32_t question, std::int32_t acceptedAnswer) {
    std::int32_t answer = 0;
    AskYesNo(question, 0, answer);
    return answer == acceptedAnswer;
}

void CheckAmount(FieldEntryState& s, std::int32_t i, const Str& v) {
    EngineGlobals& g = G();
    const Str e = AmountToCents(v);
    const std::int64_t cents = StrValInt(e);
    const std::int32_t base = g.AmountFieldIndex;
    const bool hasBase = base >= 0 && base < kFormFields;
    const std::int64_t baseCents = hasBase ? Cents(g.FieldValueArray[base]) : 0;

    if (hasBase && i != g.SecondAmountFieldIndex && g.CardTypeSlot >= 7 && cents > baseCents) {
        g.EntryMessage = kMsgAmountRefused;
        return;
    }

    // Mail-order amounts that grow past the amount first authorized must stay within the
    // industry's variance, or be confirmed.
    const Str history = StrMidFrom(g.ExtensionValue4, 2);
    if (g.CurrentProcessorCode != 'C' && i != base) {
        const Str difference = StrDiffInt(e, history);
        if (StrValInt(difference) >= 0 && g.CardTypeSlot == 0 && g.IndustryMailOrder != 0) {
            std::int32_t result = 0;
            AmountVarianceCheck(result, StrSumInt(LastItem(history), difference), history);
            if (result > 0 && !Confirmed(kMsgVarianceExceeded, kAnswerYes)) {
                g.EntryMessage = kMsgVarianceExceeded;
                return;
            }
        }
    }

    if (hasBase && i != g.ThirdAmountFieldIndex && i != base && baseCents != 0 &&
        cents > 2 * baseCents && cents > 2000 && !Confirmed(kMsgAmountTooLarge, kAnswerNone)) {
        g.EntryMessage = kMsgAmountTooLarge;
        return;
    }

    // The companion amount of a purchase card may not exceed the total saved with the form.
    Str companion, total;
    const std::int32_t limit = g.RestartLimit;
    if (limit >= 1 && (base >= 0 || g.SecondAmountFieldIndex >= 0) && s.captureFlag == 0) {
        if (i < limit) {
            std::int32_t dayFlag = 0;
            AmountSplitStep(dayFlag, g.RestartLimit);
        }
        if (i <= limit) {
            std::int32_t vatField = g.VatFieldIndex;
            Str amount, vat;
            VatTotalLine(vatField, amount, vat, companion);
        }
        if (g.PurchaseCardMode == 1 && g.CurrentProcessorCode == 'B' && hasBase) {
            std::int64_t saved = Cents(g.FieldBackupCopy[base]);
            if (i > base && g.FormatSettings[28] != "0" && limit < kFormFields)
                saved += Cents(g.FieldBackupCopy[limit]);
            total = CentsText(saved);
            if (!companion.empty() && StrValInt(companion) > saved) {
                g.EntryMessage = kMsgCompanionAboveTotal;
                for (std::int32_t f = std::min(limit, kFormFields - 1); f >= base; --f)
                    SetRecordField(0, f, g.FieldBackupCopy[f]);
                g.CurrentField = base;
                return;
            }
        }
    }

    const std::int64_t maximum = StrValInt(g.FormatSettings[26]);
    const bool limited = !g.FormatSettings[26].empty();
    const auto reaches = [&](std::int64_t x) { return limited && x >= maximum; };
    if (StrLen(v) >= 10 || cents < 0 || reaches(cents) || reaches(StrValInt(companion)) ||
        reaches(StrValInt(total)) ||
        (i == g.ThirdAmountFieldIndex && reaches(cents + StrValInt(StrPercentInt(e))))) {
        g.EntryMessage = kMsgAmountTooLarge;
        return;
    }

    const bool listedLetter =
        g.ProcessorLetter.size() == 1 && Str("49AHMPXcey").find(g.ProcessorLetter) != Str::npos;
    const Str& code = g.WorkString;
    const bool listedCode =
        code == "C4" || code == "C6" || code == "CO" || code == "GA" || code == "GO";
    if (cents == 0 && i == base && Code(g, i) != "AMF" && g.FormKindD == 0 && g.FormKindE == 0 &&
        g.ThirdAmountFieldIndex == -1 && (listedLetter || listedCode)) {
        g.EntryMessage = kMsgAmountRefused;
        return;
    }

    SetRecordField(0, i, AmountWithSeparator(e, g.FieldTypes[i] == 5 ? 2 : 1));
    if (g.CurrentProcessorCode != 'T' && i + 1 != g.ThirdAmountFieldIndex) ++g.CurrentField;
    if (i + 1 < kFormFields && Code(g, i + 1) == "AMF") {
        std::int32_t field = i;
        Str amount = e, firstMark, secondMark;
        ZeroAmountMarks(field, amount, firstMark, secondMark);
    }

    // Totals that follow from the amount just accepted.
    const std::int64_t authorized = StrValInt(LastItem(history));
    const std::int32_t cme = FormField("CME");
    if (cme >= 0) {
        const std::int64_t b = Cents(g.FieldBackupCopy[cme]);
        if (g.CurrentProcessorCode == 'C' && i == base)
            SetRecordField(
                0, cme, AmountDisplay(CentsText(cents < authorized ? b : cents - authorized + b)));
        if (g.CurrentProcessorCode == 'Y' && i == cme && hasBase && authorized + cents > 0)
            SetRecordField(0, base, AmountDisplay(CentsText(authorized + cents)));
    }
    if (i == base) s.baseAmount = e;
    if (g.CurrentProcessorCode == 'X') {
        Str days, start, end, charge, indicator, reference, rate, cmeValue, cmw, tax, addendum, cmp,
            name;
        BuildIndustryAddendum(days, start, end, charge, indicator, reference, rate, cmeValue, cmw,
                              tax, addendum, cmp, name);
        const std::int32_t daily = StrValInt(rate);
        const std::int32_t endField = FormField("cMa");
        if (daily > 0 && endField >= 0 && cents / daily > 0)
            SetRecordField(
                0, endField,
                DateFromMMDDYY(DateAddDays(start, static_cast<std::int32_t>(cents / daily))));
    }
}

// Once the amount and the tax rate are both entered, the tax goes into the form's tax field.
void TaxOnceEntered(std::int32_t i) {
    EngineGlobals& g = G();
    const std::int32_t rate = CodeListIndex("VA2VT2");
    const std::int32_t a = g.AmountFieldIndex == -1 ? g.SecondAmountFieldIndex : g.AmountFieldIndex;
    if (g.EntryMessage != 0 || rate < 0 || a < 0 || g.VatFieldIndex < 0 || (i != rate && i != a))
        return;
    if (g.FieldValueArray[static_cast<std::size_t>(rate)].empty() ||
        g.FieldValueArray[static_cast<std::size_t>(a)].empty())
        return;
    std::int32_t row = 0, field = g.VatFieldIndex;
    ComputeVatAmount(row, field);
}

}  // namespace

Str DateMonthFirst(const Str& v, std::int32_t order) {
    if (order == 1) return StrMid(v, 4, 3) + StrLeft(v, 2) + StrMidFrom(v, 6);
    if (order == 2) return StrMidFrom(v, 6) + "-" + StrLeft(v, 4);
    return v;
}

std::int32_t CalendarDateValid(const Str& d) {
    if (StrLen(d) != 10 || d[2] != '-' || d[5] != '-') return 0;
    for (std::size_t k : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (d[k] < '0' || d[k] > '9') return 0;
    const std::int32_t month = StrValInt(StrLeft(d, 2));
    const std::int32_t day = StrValInt(StrMid(d, 4, 2));
    const std::int32_t year = StrValInt(StrRight(d, 4));
    // Real calendar leap years: 1900 was not one, 2000 was.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const std::int32_t lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || year <= 1800 || year >= 2100 || day < 1) return 0;
    return day <= lengths[month - 1] ? -1 : 0;
}

void FieldChecks(FieldEntryState& s, const Str& key) {
    EngineGlobals& g = G();
    const std::int32_t i = g.CurrentField;
    if (i < 0 || i > 20) return;
    const Str v = g.FieldValueArray[i];
    const std::int32_t len = StrLen(v);
    const bool capture = s.captureFlag != 0;
    if (!capture) {
        // A field backed by a table takes the value that goes with its key into the next field.
        std::int32_t row = 0, codePosition = 0, endPosition = 0, valuePosition = 0, notFound = 0;
        Str lookupKey = v;
        TableLookupField(row, codePosition, lookupKey, endPosition, valuePosition, notFound);
    }
    const bool tab = key == "\t";
    const bool protectedField = i == g.ExpiryFieldIndex || i == g.AmountFieldIndex ||
                                g.FieldTypes[i] == 5 || g.FieldTypes[i] == 15;
    const bool mayPass = !protectedField || v.empty();
    const bool byCapture = capture && (i != g.PromptFieldIndex || g.MerchantField7Mode != 1);
    const bool byLetterR = g.FormLetter == 'R' && (i > 6 || tab);
    if (g.CurrentProcessorCode == 'I' || g.EntryMessage == -1 ||
        (mayPass && (byCapture || byLetterR))) {
        if (mayPass && byLetterR && tab) g.CurrentField = g.FieldCount;
        return;
    }
    const std::int32_t m = g.FieldMinLengths[i];
    if (len < m || (!v.empty() && len < -m)) {
        g.EntryMessage = kMsgTooShort;
        g.EntryCursor = len;
        return;
    }
    if (i == g.ExpiryFieldIndex) {
        Str track2 = g.Track2Text;
        FieldEntryLetters(g.CurrentField, s.modeText1, s.modeText2, s.modeText3, track2);
        const std::int32_t strict = g.FormKind != 8 && g.CurrentProcessorCode == 'D' ? -1 : 0;
        Str field = g.FieldValueArray[i];
        g.EntryMessage = ExpiryCheck(field, g.ExpiryShownMMYY, strict);
        if (g.EntryMessage == 0) {
            g.ExpiryShownMMYY = 0;
            SetRecordField(0, i, g.FieldValueArray[i]);
        }
        return;
    }
    if (i == g.AccountFieldIndex) {
        TypedAccountAccept(s);
        return;
    }
    if (g.FieldTypes[i] == 2) {
        CheckDate(s, i, v);
        DailyRate(i);
        return;
    }
    if (Code(g, i) == "DEL" && v == g.NoLetter && !v.empty()) {
        g.CurrentField = g.FieldCount;
        return;
    }
    if (g.WorkString == "U5") {
        ViewMenuItem(i);
        return;
    }
    if (g.WorkString == "U4" && i == 0) {
        const std::int32_t n = StrValInt(v);
        if (n > 0 && n < 256) SetRecordField(0, 1, MsgText(n));
        if (n < 200 || n >= 300) g.EntryMessage = kMsgOutOfRange;
        return;
    }
    if (MerchantSelection(s, i)) return;
    if (IsAmountField(g, i) && !v.empty()) CheckAmount(s, i, v);
    TaxOnceEntered(i);
}

}  // namespace zov
