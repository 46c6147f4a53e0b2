#include "entry/field_entry.h"

#include "config/code_lookup.h"
#include "devices/pin_pad_dialogue.h"
#include "devices/pin_pad_link.h"
#include "entry/card_capture.h"
#include "entry/entry_screen.h"
#include "entry/field_checks.h"
#include "entry/field_context.h"
#include "entry/form_step.h"
#include "entry/help_lines.h"
#include "entry/prepared_entry.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr char kCtrlB = 2, kBackspace = 8, kTab = 9, kEnter = 13, kCtrlW = 23, kEsc = 27;
constexpr int kScanF1 = 59, kScanF10 = 68, kScanHome = 71, kScanLeft = 75, kScanRight = 77,
              kScanEnd = 79, kScanDown = 80, kScanInsert = 82, kScanDelete = 83;

void CopyIn(const FieldEntryState& s) {
    EngineGlobals& g = G();
    g.HelpShownFlag = s.helpShown;
    g.ExpiryShownMMYY = s.expiryShownMMYY;
    g.DeviceInputFlag = s.deviceInput;
    g.ExpiryRequiredFlag = s.expiryRequired;
    g.RestartLimit = s.restartLimit;
    g.CardStepFlag = s.cardStepFlag;
    g.AltEntryFlag = s.altEntry;
}

void CopyOut(FieldEntryState& s) {
    const EngineGlobals& g = G();
    s.helpShown = g.HelpShownFlag;
    s.expiryShownMMYY = g.ExpiryShownMMYY;
    s.deviceInput = g.DeviceInputFlag;
    s.expiryRequired = g.ExpiryRequiredFlag;
    s.restartLimit = g.RestartLimit;
    s.cardStepFlag = g.CardStepFlag;
}

// The next key: the one handed over, else the first queued one, else the keyboard (script or
// cancel) while the engine works its own screen. Empty when no key can come.
void ReadKey(FieldEntryState& s) {
    const EngineGlobals& g = G();
    if (!s.entryKey.empty()) return;
    if (!s.entryText.empty()) {
        const std::size_t n = (s.entryText[0] == '\0' && s.entryText.size() > 1) ? 2 : 1;
        s.entryKey = s.entryText.substr(0, n);
        s.entryText.erase(0, n);
        return;
    }
    if (g.EntryScreenFlag != 0 || g.CancelRequested.load() != 0) KbdInkey(s.entryKey, 0);
}

bool AnyFieldBesidesAccount(const EngineGlobals& g) {
    for (std::int32_t i = 0; i < g.FieldCount && i <= 20; ++i)
        if (i != g.AccountFieldIndex && !g.FieldValueArray[i].empty()) return true;
    return false;
}

// Which typed characters the field takes.
bool KeyAccepted(const EngineGlobals& g, std::int32_t i, char c, const Str& field,
                 std::int32_t cursor) {
    const std::int32_t type = g.FieldTypes[i];
    const Str& label = g.FieldLabels[i];
    if (std::size_t a = label.find('/'); a != Str::npos) {
        const std::size_t b = label.find('/', a + 1);
        if (b != Str::npos) return label.substr(a + 1, b - a - 1).find(c) != Str::npos;
    }
    const bool digit = c >= '0' && c <= '9';
    switch (type) {
        case 0:
        case 5:
        case 15: {
            if (digit) return true;
            const Str& pair = g.FormatSettings[31];
            const Str sep = type == 15 ? StrLeft(pair, 1) : StrMid(pair, 2, 1);
            const bool amountField = i == g.AmountFieldIndex || i == g.SecondAmountFieldIndex ||
                                     i == g.ThirdAmountFieldIndex;
            return !sep.empty() && c == sep[0] && amountField && field.find(c) == Str::npos;
        }
        case 2: {
            if (!digit) return false;
            // Positions in month-first order: 0-1 month, 3-4 day, 6-9 year.
            std::int32_t p = cursor;
            if (g.DateOrder == 1) p = p < 2 ? p + 3 : (p >= 3 && p < 5 ? p - 3 : p);
            if (g.DateOrder == 2) p = p < 4 ? p + 6 : p - 5;
            const Str d = DateMonthFirst(field + Str(10, ' '), g.DateOrder);
            const char m1 = d[0], d1 = d[3];
            const Str month = d.substr(0, 2);
            if (p == 0) return c <= '1';
            if (p == 1) return m1 == '0' ? c != '0' : (m1 != '1' || c < '3');
            if (p == 3) return c < '4';
            if (p == 4) {
                const std::int32_t day = (d1 - '0') * 10 + (c - '0');
                const std::int32_t most =
                    month == "02"                                                        ? 29
                    : (month == "04" || month == "06" || month == "09" || month == "11") ? 30
                                                                                         : 31;
                return day >= 1 && day <= most;
            }
            if (p == 9 && d.substr(0, 5) == "02-29") {
                const std::int32_t year = StrValInt(d.substr(6, 3) + Str(1, c));
                return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            }
            return true;
        }
        case 3:
            return (!g.YesLetter.empty() && c == g.YesLetter[0]) ||
                   (!g.NoLetter.empty() && c == g.NoLetter[0]);
        case 4:
            return Str("YVMNXDACBEOLGRST").find(c) != Str::npos;
        case 7:
            return c >= 'A' && c <= 'Z';
        default:
            return true;
    }
}

bool SeparatorPosition(const EngineGlobals& g, std::int32_t p) {
    return g.DateOrder == 2 ? (p == 4 || p == 7) : (p == 2 || p == 5);
}

// Types the key into the field; false when the field refuses it.
bool TypeKey(std::int32_t i, char c) {
    EngineGlobals& g = G();
    Str field = g.FieldValueArray[i];
    const bool date = g.FieldTypes[i] == 2 && g.FieldMaxLengths[i] == 10;
    if (date && SeparatorPosition(g, g.EntryCursor) &&
        static_cast<std::int32_t>(field.size()) <= g.EntryCursor) {
        field += '-';
        ++g.EntryCursor;
    }
    if (g.EntryCursor >= g.FieldMaxLengths[i]) return true;  // the field is full
    if (!KeyAccepted(g, i, c, field, g.EntryCursor)) return false;
    if (g.EntryCursor < static_cast<std::int32_t>(field.size()))
        field[g.EntryCursor] = c;
    else
        field += c;
    ++g.EntryCursor;
    SetRecordField(0, i, field);
    return true;
}

void Refuse(FieldEntryState& s) {
    ShowMessageNum(kMsgKeyRefused, 0, 0);
    s.entryText.clear();
}

bool ValidIndex(std::int32_t i) { return i >= 0 && i < 21; }

// A failed check: the message, on the PIN pad too for a device in mode -1, and the form stays.
void CheckFailed(FieldEntryState& s, bool skipped) {
    EngineGlobals& g = G();
    ShowMessageNum(g.EntryMessage, -1, 0);
    if (g.AuxDeviceMode == -1) {
        Str text = MsgText(g.EntryMessage), command = "42";
        PinPadDisplayPrompt(text, command);
        // A short pause for the clerk to read it; without a keyboard there is no key to wait for.
        if (g.EntryScreenFlag != 0) {
            Str key;
            KbdWaitKey(60, key, 1);
        }
    }
    if (skipped) {
        s.skipInput = 0;
        if (g.EntryScreenFlag == 0) s.action = kActionCancel;
        return;
    }
    FormStep(s);
    s.action = kActionStay;
}

// "T" runs: the code follows the third amount field right after the current one, as long as
// the configuration takes "C1".
void ThirdAmountCodeSwitch() {
    EngineGlobals& g = G();
    const std::int32_t third = g.ThirdAmountFieldIndex;
    if (g.CurrentProcessorCode != 'T' || third < 0 || third != g.CurrentField + 1 ||
        !ValidIndex(third))
        return;
    const Str kept = g.WorkString;
    g.WorkString = "C1";
    std::int32_t index = 0, number = -1;
    TxnCodeLookup(index, number);
    g.WorkString = index != 0 ? Str(g.FieldValueArray[third].empty() ? "CA" : "C1") : kept;
}

// After the checks: the batch counter, the form's jumps and what the dispatcher does next.
void AfterChecks(FieldEntryState& s, const Str& key, bool fromCard, bool skipped) {
    EngineGlobals& g = G();
    if (g.EntryMessage != 0 && g.EntryMessage != -1) {
        CheckFailed(s, skipped);
        return;
    }
    // A merchant selection restarts the form: nothing else of this entry applies.
    if (s.action == kActionRestart) return;
    const std::int32_t f = g.CurrentField;
    if (f == 1 && g.FieldCount > 1 && g.FieldCodes[1][0] == "BAT" && g.WorkString == "U1" &&
        g.ProcessorLetter != "p") {
        Str line;
        std::int32_t slot = g.CardTypeSlot, operation = kCounterCurrent;
        const Str counter = SequenceCounter(line, slot, operation);
        const std::int32_t width = g.FieldMaxLengths[1];
        SetRecordField(0, 1, width > 0 ? StrRight(counter, width) : counter);
    }
    if (g.KeyboardMode == 'L' && !skipped && g.CurrentField + 1 >= g.FieldCount) FormStep(s);
    if (s.lastPass != 0) g.CurrentField = g.FieldCount;
    const bool atEnd = g.CurrentField + 1 >= g.FieldCount;
    if (!skipped && !fromCard &&
        ((g.FieldValueArray[0].empty() && s.altEntry == 0 && g.CurrentField == 1) ||
         key != Str(1, kTab) || !atEnd))
        s.action = kActionFieldDone;
    ThirdAmountCodeSwitch();
    const std::int32_t c = g.CurrentField;
    if (ValidIndex(c) && c + 1 < 21 && c + 1 < g.FieldCount && g.FieldCodes[c + 1][0] == "CKN" &&
        g.FieldValueArray[c].find('T') != Str::npos)
        ++g.CurrentField;
    bool jumped = false;
    if (ValidIndex(c) && c < g.FieldCount && g.FieldCodes[c][0] == "STE" &&
        StrLeft(StrStore5x12(4, g.CardTypeSlot), 2) == "29" && g.AmountFieldIndex > c) {
        // Only forward: a base amount field before it would bring the form back here for ever.
        g.CurrentField = g.AmountFieldIndex;
        jumped = true;
    }
    if (skipped && !jumped && g.CurrentField < g.FieldCount) {
        // The fields came with the request: on to the next one, unless a jump chose it.
        Str none;
        std::int32_t cleared = 0;
        NextApplicableField(1, -1, none, none, none, cleared, -1, -1);
    }
}

// A card transaction that ends its form goes on to the chained card step first.
void ChainedCardStep(FieldEntryState& s) {
    EngineGlobals& g = G();
    if (g.CommField1Flag != 0 && g.FormCardStepOption != 0 && g.HostModeFlag == 0 &&
        g.CardStepFlag == 0 && g.CurrentField == g.FieldCount - 1 && s.cancelFlag == 0 &&
        s.action == kActionAgain && g.FieldCount >= 3 && g.FormNoChainOption == 0 &&
        g.AmountFieldIndex != -1) {
        g.ProgramChain = "CS1S" + g.ProgramChain;
        s.action = kActionChainedCard;
    }
}

// A prepared line becomes the keys of the entry. A Ctrl-X line is a record of quoted items whose
// third is the card: a track 2, or a number with the expiry as the fourth item.
void PreparedLineKeys(FieldEntryState& s, const Str& key) {
    EngineGlobals& g = G();
    Str text, which = key;
    TestEntryLine(text, which);
    if (key[0] == kKeyPreparedChosen) {
        Str rest = text;
        for (int item = 0; item < 3; ++item) {
            const std::size_t comma = rest.find(',');
            text = rest.substr(0, comma);
            if (comma == Str::npos) {
                // The last item of the line: nothing follows it.
                if (!text.empty() && text.back() == '"') text.pop_back();
                rest.clear();
                break;
            }
            if (!text.empty() && text.back() == '"') text.pop_back();
            const std::size_t open = rest.find('"', comma + 1);
            rest = open == Str::npos ? Str() : rest.substr(open + 1);
        }
        const std::int32_t account = g.AccountFieldIndex;
        if (text.find(';') != Str::npos || account == -1) {
            if (g.CurrentField == account) {
                text = text.substr(text.find(';') + 1);
                if (text.find('=') != Str::npos) {
                    Str number = text.substr(0, text.find('='));
                    text = text.substr(0, text.find('?'));
                    FleetAccountHook(number, text);
                    const std::size_t equals = text.find('=');
                    text = number + Str(1, kEnter) +
                           (equals == Str::npos ? Str() : text.substr(equals + 1, 4));
                }
            }
        } else {
            g.CurrentField = account;
            text += Str(1, kEnter) + StrLeft(rest, 4);
            g.CardholderName.clear();
            ShowPromptLine();
        }
        // The card of the line replaces whatever the form held.
        if (ValidIndex(account)) SetRecordField(0, account, Str());
        if (ValidIndex(g.ExpiryFieldIndex)) SetRecordField(0, g.ExpiryFieldIndex, Str());
    }
    s.entryText = text + Str(1, kEnter);
    s.cardDataBuffer.clear();
}

void EndOfEntry(FieldEntryState& s, const Str& key) {
    EngineGlobals& g = G();
    bool fromCard = false;
    if (!s.cardDataBuffer.empty()) {
        const std::int32_t before = g.CurrentField;
        if (CardDataSteps(s) == 0) {
            fromCard = true;
        } else if (before == g.CurrentField) {
            FieldChecks(s, key);
        }
        s.cardDataBuffer.clear();
    } else {
        FieldChecks(s, key);
    }
    AfterChecks(s, key, fromCard, false);
    ChainedCardStep(s);
}

}  // namespace

void FieldEntry(FieldEntryState& s) {
    EngineGlobals& g = G();
    CopyIn(s);
    if (s.action < 0) {
        g.EntryHighestField = 0;
        g.ChecksPending = 0;
        g.EntryCursor = 0;
        if (s.action == -2) g.HelpSuppressed = -1;
    }
    s.action = kActionAgain;
    g.EntryMessage = 0;
    g.DateOrder = StrValInt(g.FormatSettings[30]);
    const std::int32_t i = g.CurrentField;
    if (i < 0 || i > 20 || i >= g.FieldCount) {
        CopyOut(s);
        return;
    }

    // The fields came with the request: no key is read, except on the last field outside the
    // keyboard modes "B" and "L" when keys were handed over; with none there is no one to type
    // one, and the request-file path of the completion checks the request.
    const bool keysHanded = !s.entryKey.empty() || !s.entryText.empty();
    if (s.skipInput != 0 &&
        (i + 1 < g.FieldCount || g.KeyboardMode == 'B' || g.KeyboardMode == 'L' || !keysHanded)) {
        AfterChecks(s, Str(), false, true);
        CopyOut(s);
        return;
    }
    s.skipInput = 0;
    if (g.EntryHighestField < i) g.EntryHighestField = i;
    if (g.HelpSuppressed != 0) {
        g.HelpSuppressed = 0;
    } else if (g.HelpShownFlag == 0 && g.TraceLevel % 2 == 0 && g.WorkString != "U5" &&
               g.OptionsField6Mode % 2 != 0) {
        HelpScreen(g.FieldCodes[i][0]);
        g.HelpShownFlag = -1;
    }
    // The expiry date is edited month first and kept year first: swapped on the way in and, when
    // no check has put it back, on the way out.
    const std::int32_t e = g.ExpiryFieldIndex;
    if (g.DateOrder < 0 && ValidIndex(e) && (i == e) == (g.ExpiryShownMMYY == 0)) {
        SetRecordField(1, e, SwapExpiryPairs(g.FieldValueArray[e]));
        g.ExpiryShownMMYY = g.ExpiryShownMMYY == 0 ? -1 : 0;
    }

    ReadKey(s);
    if (s.entryKey.empty()) {
        Str today;
        RtDateText(today);
        // Nothing can be typed here: the entry cannot go on.
        s.action = !g.TodayText.empty() && today != g.TodayText ? kActionDayChanged : kActionCancel;
        CopyOut(s);
        return;
    }
    Str key = s.entryKey;
    if (s.cancelFlag != 0) key = Str(1, kEsc);
    g.EntryKeyCode = static_cast<unsigned char>(key[0]);
    g.EntryScanCode = key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0;
    if (key.size() == 1 && !(g.FieldTypes[i] == 6 && s.altEntry == 0)) key = StrUpper(key);
    g.EntryKeyUpper = key;
    const int scan = key[0] == '\0' ? g.EntryScanCode : -1;
    const char c = key[0];

    if (c == kKeyPreparedFixed || c == kKeyPreparedChosen) {
        PreparedLineKeys(s, key);
    } else if (c == kCtrlB) {
        Str& t = s.entryText;
        if (t.rfind("81.", 0) == 0) {
            t = ";" + StrMid(t, 4, StrLen(t) - 4) + Str(1, kEnter);
        } else if (g.AuxDeviceMode == 0) {
            if (StrLen(t) < 18) {
                t.clear();
            } else {
                s.cardDataBuffer.clear();
                g.EntryCursor = 0;
                RestartEntryTimer(g.CaptureStartTick);
            }
        } else if (StrLen(t) >= 4) {
            t = StrMid(t, 4, StrLen(t) - 4) + Str(1, kEnter);
        } else if (i == g.AccountFieldIndex && g.DeviceInputFlag == 0) {
            // A short device text at the account field: the PIN pad is readied, once.
            t.clear();
            g.DeviceInputFlag = -1;
            PinPadArm(g.DeviceInputFlag);
        } else if (i == g.FirstEntryField) {
            s.action = kActionCancel;
        } else {
            t = Str(1, '\0') + "H";
        }
    } else if (g.CardSwiped == 0 && CardCaptureStart(s, key)) {
        // A capture started, or the start character was refused.
    } else if (c == kEsc) {
        if (s.lastPass != 0)
            s.action = kActionCancelLastPass;
        else if ((s.formFlag22 != 0 || s.formFlag23 != 0) &&
                 (g.WorkString.rfind("P", 0) == 0 || s.cardPresent != 0))
            s.action = kActionCancelCard;
        else
            s.action = kActionCancel;
    } else if (scan == kScanF10 || (!g.HotKeyCode.empty() && key == g.HotKeyCode)) {
        if (AnyFieldBesidesAccount(g)) {
            s.action = g.CompleteAltOption != 0 ? kActionCompleteAlt : kActionComplete;
        } else {
            g.EntryMessage = kMsgFormEmpty;
            ShowMessageNum(kMsgFormEmpty, -1, 0);
            s.action = kActionStay;
        }
    } else if (scan == kScanF1) {
        HelpScreen(g.OptionsField6Mode >= 2 ? Str(1, kHelpListViewer) + g.FieldLabels[i]
                                            : g.FieldCodes[i][0]);
    } else if (scan >= 0 && i == g.FirstEntryField && g.FieldValueArray[0].empty() &&
               ScrollKey(scan) == 1) {
        s.action = kActionRestart;
    } else if (scan == kScanHome) {
        g.EntryCursor = 0;
    } else if (scan == kScanEnd) {
        if (!g.FieldValueArray[i].empty()) g.EntryCursor = StrLen(g.FieldValueArray[i]) - 1;
    } else if (scan == kScanLeft) {
        if (g.EntryCursor > 0) --g.EntryCursor;
    } else if (scan == kScanRight) {
        if (g.EntryCursor + 1 < StrLen(g.FieldValueArray[i]) &&
            g.EntryCursor < g.FieldMaxLengths[i] - 1)
            ++g.EntryCursor;
    } else if (scan == kScanInsert) {
        Str f = g.FieldValueArray[i];
        if (StrLen(f) < g.FieldMaxLengths[i] && g.EntryCursor <= StrLen(f))
            SetRecordField(0, i, f.insert(g.EntryCursor, 1, ' '));
    } else if ((scan == kScanDelete || c == kBackspace) && g.CardSwiped != 0) {
        // Half-read card data is not edited: the field starts again empty.
        SetRecordField(0, i, Str());
        g.EntryCursor = 0;
    } else if (scan == kScanDelete || c == kBackspace) {
        Str f = g.FieldValueArray[i];
        std::int32_t at = g.EntryCursor;
        if (c == kBackspace) at = g.EntryCursor - 1;
        if (g.FieldTypes[i] == 2 && g.FieldMaxLengths[i] == 10 && SeparatorPosition(g, at)) --at;
        if (at >= 0 && at < StrLen(f)) {
            f.erase(at, 1);
            SetRecordField(0, i, f);
            g.EntryCursor = at;
        }
    } else if (c == kEnter || c == kTab || c == kCtrlW || scan == kScanDown) {
        EndOfEntry(s, key);
    } else if (key.size() == 1 && static_cast<unsigned char>(c) >= 32 &&
               static_cast<unsigned char>(c) <= 126 && c != '"') {
        if (!TypeKey(i, c)) Refuse(s);
    }

    // A capture collects its characters and then ends the entry of the field.
    if (g.CardSwiped != 0 && s.action == kActionAgain) {
        s.entryKey.clear();  // the start character is data, not the key that ends input
        CardCollect(s);
        EndOfEntry(s, s.entryKey.empty() ? key : s.entryKey);
    }
    s.entryKey.clear();
    CopyOut(s);
}

}  // namespace zov
