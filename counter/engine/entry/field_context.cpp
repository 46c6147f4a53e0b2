#include "entry/field_context.h"

#include "devices/pin_pad_dialogue.h"
#include "record/amounts_dates.h"
#include "record/display.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"
#include "runtime/timer.h"

namespace zov {
namespace {

bool FieldApplies(const EngineGlobals& g, std::int32_t index, std::int32_t takeAll,
                  const Str& text1, const Str& letters) {
    if (!ValidField(index) || g.FieldEditable[index] == 0) return false;
    if (takeAll != 0) return true;
    const Str& list = g.FieldCodes[index][1];
    if (g.CardRangeFlag != 0) {
        if (g.AccountFieldIndex == -1) return true;
        if (!text1.empty() && StrFind(list, StrLower(StrRight(text1, 1))) > 0) return true;
    }
    for (char c : letters)
        if (list.find(c) != Str::npos) return true;
    return false;
}

}  // namespace

void NextApplicableField(const std::int32_t& direction, const std::int32_t& takeAll,
                         const Str& text1, const Str& text2, const Str& text3,
                         std::int32_t& clearedFlag, const std::int32_t& keepExpiry,
                         const std::int32_t& keepEmpty) {
    EngineGlobals& g = G();
    const bool forward = direction != -1;
    if (direction == 1) clearedFlag = 0;
    const Str letters = text1 + text2 + text3;
    for (;;) {
        if (forward) {
            for (++g.CurrentField; g.CurrentField < g.FieldCount; ++g.CurrentField)
                if (FieldApplies(g, g.CurrentField, takeAll, text1, letters)) break;
            if (g.CurrentField > g.FieldCount) g.CurrentField = g.FieldCount;
        } else {
            for (;;) {
                if (g.CurrentField <= g.EntryStartField || g.CurrentField <= g.FirstEntryField)
                    break;
                const std::int32_t i = g.CurrentField;
                if (ValidField(i) && g.FieldEditable[i] != 0 && g.FieldTypes[i] != 9 &&
                    FieldApplies(g, i, takeAll, text1, letters) &&
                    (i != g.ExpiryFieldIndex || keepExpiry != 0 || g.AccountFieldIndex == -1) &&
                    (!g.FieldValueArray[i].empty() || keepEmpty != 0))
                    break;
                if (ValidField(i)) SetRecordField(0, i, g.FieldValueArray[i]);
                --g.CurrentField;
            }
        }
        // In a file run the fields that repeat the record read before are passed over.
        const std::int32_t i = g.CurrentField;
        if (forward && ValidField(i) && i < g.FieldCount && !g.PreviousRecordFields[i].empty() &&
            g.PreviousRecordFields[i] == g.FieldValueArray[i] && g.KeyboardMode == 'L' &&
            g.MenuRunFlag != 0)
            continue;
        return;
    }
}

void PreviousField(Str& text1, Str& text2, Str& text3, std::int32_t& clearedFlag,
                   std::int32_t& status, const std::int32_t& displayMode, std::int32_t& keepEmpty,
                   const std::int32_t& keyValue) {
    EngineGlobals& g = G();
    (void)keyValue;
    status = 0;
    if (g.CurrentField - 1 >= g.FirstEntryField) --g.CurrentField;
    if (g.CurrentProcessorCode != 'T') {
        const std::int32_t back = -1, keepExpiry = 0;
        NextApplicableField(back, 0, text1, text2, text3, clearedFlag, keepExpiry, keepEmpty);
    }
    if (ValidField(g.CurrentField))
        SetRecordField(displayMode, g.CurrentField, g.FieldValueArray[g.CurrentField]);
}

void FieldBackStep(Str& typed, Str& text1, const std::int32_t& keepText, std::int32_t& status,
                   const std::int32_t& displayMode, std::int32_t& deviceState, Str& text2,
                   Str& text3, std::int32_t& clearedFlag, std::int32_t& number, Str& text,
                   std::int32_t& keepEmpty, const std::int32_t& value) {
    EngineGlobals& g = G();
    if (g.CurrentField <= g.EntryStartField) return;
    status = 0;
    if (g.ExpiryFieldIndex != -1 && !typed.empty() && g.CurrentField == g.ExpiryFieldIndex + 1) {
        if (keepText == 0) {
            typed.clear();
            g.CardholderName.clear();
            ShowPromptLine();
        }
        if (g.AccountFieldIndex != -1 && g.AccountFieldIndex < g.CurrentField) {
            while (g.CurrentField > g.AccountFieldIndex) {
                --g.CurrentField;
                SetRecordField(displayMode, g.CurrentField, Str());
            }
        }
    } else {
        PreviousField(text1, text2, text3, clearedFlag, status, displayMode, keepEmpty, value);
    }
    number = 0;
    text.clear();
    PinPadArm(deviceState);
}

void RestartEntryTimer(Str& timer) {
    timer.clear();
    RtTicksSince(timer);
    G().CardSwiped = -1;
}

void AmountVarianceCheck(std::int32_t& result, const Str& a, const Str& b) {
    const EngineGlobals& g = G();
    const Str unit = StrDivInt(b, 100);
    Str difference = StrDiffInt(a, b);
    if (!difference.empty() && difference[0] == '-') difference.erase(0, 1);
    const std::int32_t unitValue = StrValInt(unit);
    const Str percentage = unitValue == 0 ? Str("0") : StrDivInt(difference, unitValue);
    std::int32_t n = g.IndustryLodgingKind != 0  ? kMsgVarianceLodging
                     : g.IndustryAutoRental != 0 ? kMsgVarianceAuto
                                                 : kMsgVarianceOther;
    Str limit = "0";
    if (g.CardTypeSlot <= 1) {
        if (g.CardTypeSlot == 1) n += 10;
        limit = StrFromIntPlain(StrValInt(MsgText(n)));
    }
    result = StrCompareNum(percentage, AmountToCents(limit));
}

void AskPassword(const std::int32_t& messageNumber, std::int32_t& result) {
    ShowMessageNum(kMsgPasswordPrompt, -1, 0);
    Str entry, key;
    // The engine's keyboard gives no key when nothing is queued; an empty read ends the entry.
    for (;;) {
        KbdInkey(key, 0);
        if (key.empty()) break;
        entry += key;
        if (key[0] == '\r' || key[0] == 27) break;
        key.clear();
    }
    if (StrUpper(entry) == MsgText(messageNumber) + "\r") {
        result = -1;
        ShowMessage(Str(), 0, -1);
    } else {
        result = 0;
        ShowMessage(Str(), -1, -1);
    }
    entry.clear();
    key.clear();
}

}  // namespace zov
