#include "entry/completion.h"

#include <algorithm>

#include "config/account_check.h"
#include "devices/pin_pad_link.h"
#include "entry/amount_marks.h"
#include "entry/card_capture.h"
#include "entry/entry_screen.h"
#include "entry/field_context.h"
#include "entry/field_letters.h"
#include "entry/prepared_entry.h"
#include "entry/transaction_update.h"
#include "hostmsg/classify.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/vat_amount.h"
#include "record/amounts_dates.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr char kEsc = '\x1b';

bool LetterIn(const Str& letter, const char* set) {
    return letter.size() == 1 && Str(set).find(letter[0]) != Str::npos;
}

// The processor of the transaction in progress among the letters.
bool ProcessorIn(const char* set) {
    const std::int32_t c = G().CurrentProcessorCode;
    return c > 0 && c < 256 && Str(set).find(static_cast<char>(c)) != Str::npos;
}

Str Trimmed(const Str& s) { return StrLTrim(StrRTrim(s)); }

bool FormField(std::int32_t i) { return i >= 0 && i <= 20; }

bool StartsWith(const Str& code, char c) { return !code.empty() && code[0] == c; }

// The transaction code's second character is below c (a missing one counts as below).
bool SecondBelow(const Str& code, char c) {
    return code.size() < 2 || static_cast<unsigned char>(code[1]) < static_cast<unsigned char>(c);
}

// The value of the form's last entry.
Str LastFieldValue() {
    const EngineGlobals& g = G();
    const std::int32_t i = g.FormFieldTotal - 1;
    return i >= 0 && i < 27 ? g.FieldValueArray[i] : Str();
}

// The last "~"-separated amount of ExtensionValue4 after its state mark.
Str LastListedAmount() {
    const Str list = StrMidFrom(G().ExtensionValue4, 2);
    const std::size_t tilde = list.rfind('~');
    return tilde == Str::npos ? list : list.substr(tilde + 1);
}

// Card data, processor fixes and the redraw of the form from its last field to its first.
void CardSteps(TransactionEntryArgs& a) {
    EngineGlobals& g = G();
    const std::int32_t account = g.AccountFieldIndex;
    if (FormField(account)) {
        std::int32_t dayFlag = 0;
        Str cardTypeInfo, accountText = g.FieldValueArray[account];
        SwipeAccept(dayFlag, a.track2Text, g.CardStepFlag, cardTypeInfo, g.ExpiryRequiredFlag,
                    g.EntryMessage, accountText);
    }
    SplitExpiryTrack(a.swipedData, a.track1Text, a.track2Text);
    if (FormField(g.ExpiryFieldIndex))
        g.FieldValueArray[g.ExpiryFieldIndex] = StrLeft(g.FieldValueArray[g.ExpiryFieldIndex], 4);
    FieldEntryLetters(g.CurrentField, a.modeText1, a.modeText2, a.modeText3, a.track2Text);
    if (CodeListIndex("AMF") != -1)
        ZeroAmountMarks(g.CurrentField, a.amountText, a.zeroMark1, a.zeroMark2);

    a.oLetterFlag = LetterIn(g.ProcessorLetter, "Oo") ? -1 : 0;
    const std::int32_t p = g.CurrentProcessorCode;
    if (p == 'c') a.processorFlag = -1;
    if (ProcessorIn("OXYTC")) {
        const bool letterListed =
            !g.ProcessorLetter.empty() && StrFind(a.processorLetters, g.ProcessorLetter) > 0;
        if ((p != 'O' && a.oLetterFlag == 0 && g.StationMode != 0) || letterListed)
            a.processorFlag = -1;
        const std::int32_t amount = g.AmountFieldIndex;
        if (FormField(amount) && p == 'X') {
            g.FieldValueArray[amount] = FieldByCode("Cmr", "0");
            const std::int32_t end = CodeListIndex("cMaCMDcmDcmf");
            if (FormField(end)) {
                Str& endDate = g.FieldValueArray[end];
                if (end >= 1) g.FieldValueArray[end - 1] = endDate;
                const Str mmddyy = DateToMMDDYY(endDate);
                // An end date that does not read as a date is left as it stands.
                if (!Trimmed(mmddyy).empty()) endDate = DateFromMMDDYY(DateAddDays(mmddyy, 1));
            }
        } else if (FormField(amount) && (p == 'Y' || p == 'C') && g.VatFieldIndex == -1) {
            g.FieldValueArray[amount] = AmountDisplay(LastListedAmount());
        }
    }
    g.EditCodeNumber =
        a.hostStatus != 0 && (ProcessorIn("OXYTC") || (p == 'B' && a.oLetterFlag != 0)) ? -1 : 0;

    g.CurrentField = g.FieldCount;
    std::int32_t displayMode = 0, back = -1, takeAll = 0, cleared = 0, keepEmpty = 0;
    while (g.FirstEntryField < g.CurrentField)
        FieldStep(displayMode, back, takeAll, a.modeText1, a.modeText2, a.modeText3, cleared,
                  keepEmpty);

    if (p == 'H' && FormField(account) && g.MerchantField5Not8 != 0 && g.PurchaseCardMode == 0) {
        g.CurrentField = account;
        const Str& value = g.FieldValueArray[account];
        const std::int32_t keep = std::max<std::int32_t>(StrLen(value) - 4, 0);
        const Str masked = StrLeft(value, keep) + Str(StrLen(value) - keep, 'X');
        SetRecordField(0, account, masked);
    }
    if (g.VatFieldIndex != -1) {
        std::int32_t vatField = g.VatFieldIndex;
        Str amountCents, vatCents, totalCents;
        VatTotalLine(vatField, amountCents, vatCents, totalCents);
    }
}

// The device steps of the preparation pass; false when the step ends (result 1).
bool PreparationDevices(std::int32_t& result) {
    EngineGlobals& g = G();
    const Str& code = g.WorkString;
    const bool deviceForm = g.FormKindD != 0 || g.FormKindE != 0;
    const bool run = (deviceForm && SecondBelow(code, 'B')) ||
                     (g.FieldCount > 2 && FormField(g.AccountFieldIndex)) || g.AuxDeviceMode == -1;
    if (!run) return true;
    if (g.DeviceBusyFlag == 0 && (g.AuxDeviceActive != 0 || deviceForm)) {
        g.AuxDeviceActive = -1;
        Str none;
        std::int32_t open = 1;
        PinPadExchange(none, open);
        PinPadRest();
    }
    if (g.DeviceBusyFlag == 0 &&
        (g.AuxDeviceActive != 0 || (deviceForm && g.TrainingMode == 0 && g.DeviceType != -1))) {
        if (g.TrainingMode != 0) {
            g.AuxDeviceActive = 0;
        } else if (deviceForm && !(g.FormKind == 3 && g.ProcessorLetter2 == '4')) {
            ShowMessageNum(kMsgDeviceRefused, 1, 1);
            result = kEntryEndRun;
            return false;
        } else {
            std::int32_t answer = 0;
            AskYesNo(kMsgDeviceQuestion, 0, answer);
            g.AuxDeviceActive = answer == kAnswerNo ? -1 : 0;
        }
    }
    return true;
}

// The answer line in CardholderName, shown on the prompt line.
void AnswerLine(TransactionEntryArgs& a) {
    EngineGlobals& g = G();
    const Str first = StrLeft(g.ExtensionValue4, 1);
    if (first == "D") {
        g.CardholderName = MsgText(kMsgAnswerApproved);
    } else if (first == "R" || first == "V") {
        g.CardholderName = MsgText(kMsgAnswerDeclined);
    } else if (a.hostStatus != 0 &&
               (SecondBelow(g.WorkString, 'a') || g.CurrentProcessorCode == 'R')) {
        AvsResultText(a.hostText);
        g.CardholderName = MsgText(kMsgHostAnswerLabel) + ":" + a.hostText + " " +
                           g.ExtensionValue1 + " " + g.ExtensionValue2;
    } else {
        g.CardholderName = a.hostText;
    }
    ShowPromptLine();
}

// Step 3, answer pass: the host's answer, the confirmation question and what its answer
// selects. false when the step ends without the test-entry keystrokes.
bool AnswerPass(std::int32_t& result, TransactionEntryArgs& a, std::int32_t answer) {
    EngineGlobals& g = G();
    const Str code = g.WorkString;
    const std::int32_t p = g.CurrentProcessorCode;
    InterpretHostResponse(a.hostText, a.hostStatus, g.CardholderName);
    if (a.showAnswerLine != 0) AnswerLine(a);

    const std::int32_t third = g.ThirdAmountFieldIndex;
    if (code == "CA" && p == 'T' && FormField(third) &&
        StrValInt(AmountToCents(Trimmed(g.FieldValueArray[third]))) == 0)
        SetRecordField(0, third, Str());
    if (!StartsWith(code, 'P')) {
        a.currentRepeat = StrValInt(FieldByCode("CMz", "0"));
        a.highestRepeat = 0;
    }
    a.workValue = StrLeft(g.ExtensionValue4, 1);
    if (a.answerFlag7 == 2) a.answerFlag7 = 0;

    const bool hostQuestion = ProcessorIn("OXY") || (ProcessorIn("CT") && a.noQuestion199 == 0);
    const std::int32_t question = hostQuestion ? kMsgConfirmQuestionHost : kMsgConfirmQuestion;
    const bool secondAsked = (!ProcessorIn("OCT") || a.noQuestion199 != 0) &&
                             (a.oLetterFlag == 0 || a.hostStatus != -1) && a.workValue != "D";
    // Without keys every question answers 0, which ends the asking.
    for (;;) {
        AskYesNo(question, 0, answer);
        if (answer != 1) break;
        if (!secondAsked) continue;
        std::int32_t second = 0;
        AskYesNo(kMsgConfirmSecond, 0, second);
        if (second == kAnswerNo) break;
    }

    if (answer == 2 || answer == -2) {
        if (a.currentRepeat != 0 || a.highestRepeat != 0) {
            a.highestRepeat = std::max(a.highestRepeat, a.currentRepeat);
            result = kCompletionRepeat;
        } else {
            a.escapeText = Str(1, kEsc);
            result = kCompletionCancel;
        }
    } else if (answer == 0) {
        if (StartsWith(code, 'P')) {
            result = kCompletionAgain;
        } else {
            const std::int32_t total = std::min<std::int32_t>(g.FormFieldTotal, 21);
            for (std::int32_t i = 0; i < total; ++i) g.FieldValueArray[i] = g.FieldBackupCopy[i];
            a.fieldsKept = 0;
            result = ProcessorIn("OcXYCT") ? kCompletionRestored : kCompletionDone;
        }
    } else if (answer == 1) {
        ShowMessageNum(kMsgAnswerApproved, 0, 0);
        if (!Trimmed(LastFieldValue()).empty() && a.markDFlag != 0) {
            g.FieldValueArray[4] = "D";
            a.escapeText.clear();
            result = kCompletionRestored;
        } else {
            a.acceptedFlag = -1;
            if (StartsWith(code, 'P')) {
                if (a.highestRepeat <= a.currentRepeat) {
                    --a.highestRepeat;
                    --a.currentRepeat;
                }
                result = kCompletionAgain;
            } else if (p != 'B') {
                result = kEntryAnswerReady;
            } else {
                if (a.workValue != "N") a.workValue = "D";
                g.ExtensionValue4 = a.workValue + StrMidFrom(g.ExtensionValue4, 2);
                result = kCompletionDone;
            }
        }
    } else {
        g.CardSwiped = 0;
        if (a.workValue == "A" || a.workValue == "D")
            g.ExtensionValue4 = "C" + StrMidFrom(g.ExtensionValue4, 2);
        if (a.workValue == "D") {
            result = kCompletionDone;
            return false;
        }
        g.CardholderName.clear();
        result = p == 'O' ? kCompletionRestored : kEntryGoOn;
        ShowPromptLine();
    }
    return true;
}

// The record field whose value stands for form field i in a prepared entry line: the line
// carries the account (or track) as its item 2 and the amount as its item 3.
std::int32_t TestEntrySource(std::int32_t i) {
    const EngineGlobals& g = G();
    if (i == g.AmountFieldIndex) return 3;
    if (i == g.AccountFieldIndex || (i == 2 && g.AccountFieldIndex == -1 && g.FormKindG != 0))
        return 2;
    if (i == 2 || i == 3) return g.FieldCount;
    if (i > 3 && i < 27 && g.FieldValueArray[i].empty()) return i % 2;
    return i;
}

// Step 4's commands on the open edit file and the stored transactions; pending is set to
// message 168 when "TU" or "TS" finds nothing.
void RequestFileCommands(std::int32_t& pending) {
    EngineGlobals& g = G();
    const Str code = g.WorkString;
    if (code == "ET") {
        Str line;
        if (g.RequestEditFile == 0 || FileEof(g.RequestEditFile) != 0) {
            line = "\"EE\"";
            if (g.RequestEditFile != 0) FileClose(g.RequestEditFile);
            g.RequestEditFile = 0;
        } else {
            std::int32_t mode = 1;
            FileReadItem(g.RequestEditFile, line, mode);
        }
        g.AnswerText = " " + line;
    } else if (code == "EE") {
        if (g.RequestEditFile != 0) FileClose(g.RequestEditFile);
        g.RequestEditFile = 0;
        std::int32_t restore = -2;
        TransactionFileUpdate(restore, "CF");
    } else if (g.RequestEditFile != 0) {
        std::int32_t extension = 0, scramble = 0;
        WriteRecord(g.RequestEditFile, extension, scramble);
    }
    if (code == "TU" || code == "TS") {
        std::int32_t found = -1;
        TransactionFileUpdate(found, code);
        if (found == 0) pending = kMsgNotPosted;
    }
}

// Step 4: the request is checked without any question, its commands run, and it is answered.
void RequestFilePath(std::int32_t& result, TransactionEntryArgs& a) {
    EngineGlobals& g = G();
    const Str code = g.WorkString;
    std::int32_t pending = 0;
    if (!StartsWith(code, 'R') && FormField(g.ExpiryFieldIndex)) {
        Str field = g.FieldValueArray[g.ExpiryFieldIndex];
        const std::int32_t mode = 0, strict = g.FormKind == 8 ? 0 : -1;
        pending = ExpiryCheck(field, mode, strict);
    }
    if (FormField(g.AmountFieldIndex)) {
        const std::int64_t cents =
            StrValInt(AmountToCents(StrLTrim(g.FieldValueArray[g.AmountFieldIndex])));
        const bool zeroAllowed = code == "C4" || code == "C6" || code == "CO" ||
                                 g.IndustryGasKind != 0 || g.ThirdAmountFieldIndex != -1;
        if (cents < 0 || (cents == 0 && !zeroAllowed)) pending = kMsgRequestRefused;
    }
    if (code != "TS" && FormField(g.AccountFieldIndex)) {
        Str account = g.FieldValueArray[g.AccountFieldIndex];
        AccountNumberCheck(account);
        if (g.CardTypeName.empty() && g.KeyboardField0Mode < 2) pending = kMsgCardNotAccepted;
    }
    Str text;
    if (pending == 0) {
        // Track data kept in the expiry field marks the request as swiped for the steps after it.
        SplitExpiryTrack(a.swipedData, a.track1Text, a.track2Text);
        const std::int32_t trackLength = StrLen(a.track2Text);
        if ((trackLength > 5 || trackLength == 0) && (g.FormKind == 5 || g.FormKind >= 7)) {
            std::int32_t count = -1;
            TransactionFileUpdate(count, code);
            if (count == 0) {
                pending = kMsgNotPosted;
            } else if (count > 0) {
                if (count == 1) {
                    if (g.RequestEditFile != 0) FileClose(g.RequestEditFile);
                    Str name = StrFromIntPlain(kMsgRequestEditFile);
                    ExpandMessageText(name, 0, kDirData);
                    std::int32_t mode = kOpenRead, number = 0, status = 0;
                    FileOpen(name, mode, number, status);
                    g.RequestEditFile = status == 0 ? number : 0;
                }
                pending = -1;
                text = g.SequenceNumberText;
            }
        }
    }
    RequestFileCommands(pending);
    if (pending == 0) {
        result = kEntryNothingPending;
        return;
    }
    const bool yes = pending == -1 || pending == 129 || pending == 682;
    a.hostStatus = yes ? -1 : 0;
    g.ReplyStatusWord = a.hostStatus;
    const Str mark = yes ? "Y" : "N";
    if (pending != -1) {
        text = MsgText(pending);
        g.ExtensionValue3 = text;
    }
    g.ExtensionValue3Length = StrLen(text);
    g.AnswerText = mark + text;
    result = kEntryAnswerReady;
}

}  // namespace

std::int32_t ConfirmationPathTaken() {
    const EngineGlobals& g = G();
    const Str& code = g.WorkString;
    std::int32_t length = -1;
    bool accountTaken = false;
    if (!StartsWith(code, 'R') && FormField(g.AmountFieldIndex)) {
        length = StrLen(g.FieldValueArray[g.AmountFieldIndex]);
        if (length == 0 && FormField(g.AccountFieldIndex)) {
            length = StrLen(g.FieldValueArray[g.AccountFieldIndex]);
            accountTaken = true;
        }
    }
    if (code == "D1" && !accountTaken && !LastFieldValue().empty())
        length = StrLen(LastFieldValue());
    if (length == 0) return -1;
    const bool byMode = g.MenuRunFlag == 0 || g.KeyboardMode != 'B' ||
                        (g.StationRequestDirectory != g.RequestDirectory &&
                         g.KeyboardField0Mode != 2 && g.MasterMode != 0);
    return g.SwitchGPos == 0 && byMode ? -1 : 0;
}

void TestEntryKeystrokes(TransactionEntryArgs& a) {
    EngineGlobals& g = G();
    a.testKeystrokes.clear();
    if (g.NoWriteMode != -1) return;
    if (a.keyWaitFlag > 1) {
        // With no entry screen there is no key to wait for.
        if (g.EntryScreenFlag != 0) KbdWaitKey(kTestEntryKeyWait, a.escapeText, 2);
        a.testKeystrokes = Str(1, kEsc);
        return;
    }
    Str line, key;
    TestEntryLine(line, key);
    const Str code = g.WorkString;
    g.WorkString = "\"\"," + line;
    std::int32_t file = 0, mode = kReadReplace;
    ReadRecord(file, mode);
    g.WorkString = code;
    for (std::int32_t i = 0; i < g.FieldCount; ++i) {
        const std::int32_t j = TestEntrySource(i);
        if (j < 0 || j >= 27) continue;
        Str value = g.FieldValueArray[j];
        if (j == 2 && g.FormKindC == 0) {
            const std::size_t semicolon = value.find(';');
            if (semicolon != Str::npos) {
                value = value.substr(semicolon + 1);
                const std::size_t equals = value.find('=');
                if (equals != Str::npos) value.resize(equals);
            }
        }
        if (!value.empty()) a.testKeystrokes += value + "\r";
    }
    a.testKeystrokes += Str(2, kEsc);
}

void TransactionCompletion(std::int32_t& result, TransactionEntryArgs& a) {
    if (ConfirmationPathTaken() == 0) {
        RequestFilePath(result, a);
        return;
    }
    const EngineGlobals& g = G();
    if (g.SwitchGPos != 0 || g.MenuRunFlag != 0 || a.passFlag != 0 || a.cardStepsFlag != 0)
        CardSteps(a);
    std::int32_t answer = 0;
    if (((a.confirmed == 0 && g.CommField11Mode != -1) || g.CommField11Mode == 1) &&
        a.passFlag == 0) {
        std::int32_t matched = 0;
        AskPassword(kMsgConfirmWord, matched);
        if (matched == 0) {
            result = kCompletionCancel;
            return;
        }
        a.confirmed = -1;
        answer = -1;
    }
    if (a.passFlag == 0) {
        result = kEntryGoOn;
        if (!PreparationDevices(result)) return;
    } else if (!AnswerPass(result, a, answer)) {
        return;
    }
    TestEntryKeystrokes(a);
}

}  // namespace zov
