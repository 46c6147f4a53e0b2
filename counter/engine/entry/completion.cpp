#include "entry/completion.h"

#include <algorithm>

#include "config/account_check.h"
#include "dispatch/field_context.h"
#include "program/amounts_dates.h"
#include "program/field_values.h"
#include "program/questions.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

bool LetterIn(const Str& letter, const char* set) {
    return letter.size() == 1 && Str(set).find(letter[0]) != Str::npos;
}

// Step 4: the request is checked without any question and answered.
void RequestFilePath(std::int32_t& result, TransactionEntryArgs& a) {
    EngineGlobals& g = G();
    const Str code = g.WorkString;
    std::int32_t pending = 0;
    if (code.rfind("R", 0) != 0 && g.ExpiryFieldIndex >= 0 && g.ExpiryFieldIndex <= 20) {
        Str field = g.FieldValueArray[g.ExpiryFieldIndex];
        const std::int32_t mode = 0, strict = g.FormKind == 8 ? 0 : -1;
        pending = ExpiryCheck(field, mode, strict);
    }
    if (g.AmountFieldIndex >= 0 && g.AmountFieldIndex <= 20) {
        const std::int64_t cents =
            StrValInt(AmountToCents(StrLTrim(g.FieldValueArray[g.AmountFieldIndex])));
        const bool zeroAllowed = code == "C4" || code == "C6" || code == "CO" ||
                                 g.IndustryGasKind != 0 || g.ThirdAmountFieldIndex != -1;
        if (cents < 0 || (cents == 0 && !zeroAllowed)) pending = kMsgRequestRefused;
    }
    if (code != "TS" && g.AccountFieldIndex >= 0 && g.AccountFieldIndex <= 20) {
        Str account = g.FieldValueArray[g.AccountFieldIndex];
        AccountNumberCheck(account);
        if (g.CardTypeName.empty() && g.RequestMode < 2 && pending == 0)
            pending = kMsgCardNotAccepted;
    }
    // Track data kept in the expiry field marks the request as swiped for the steps after it.
    if (pending == 0) SplitExpiryTrack(a.swipedData, a.track1Text, a.track2Text);
    // The request-file commands ("ET", "EE", "TU", "TS") belong to the stored-transaction file,
    // which answers through the transaction-file routine of the configuration area.
    if (pending == 0) {
        result = kEntryNothingPending;
        return;
    }
    const bool yes = pending == -1 || pending == 129 || pending == 682;
    a.hostStatus = yes ? -1 : 0;
    g.ReplyStatusWord = a.hostStatus;
    const Str mark = yes ? "Y" : "N";
    Str text = a.hostText;
    if (pending != -1) {
        text = MsgText(pending);
        g.ExtensionValue3 = text;
    }
    g.ExtensionValue3Length = StrLen(text);
    g.AnswerText = mark + text;
    result = kEntryAnswerReady;
}

// Step 3, answer pass: the confirmation question and what its answer selects.
void AnswerPass(std::int32_t& result, TransactionEntryArgs& a, std::int32_t answer) {
    EngineGlobals& g = G();
    const Str code = g.WorkString;
    const Str& p = g.ProcessorLetter;
    if (a.showAnswerLine != 0) {
        const Str first = StrLeft(g.ExtensionValue4, 1);
        if (first == "D") g.CardholderName = MsgText(kMsgAnswerApproved);
        if (first == "R" || first == "V") g.CardholderName = MsgText(kMsgAnswerDeclined);
    }
    if (code.rfind("P", 0) != 0) {
        std::int32_t cmz = CodeListIndex("CMz");
        a.currentRepeat = cmz >= 0 ? StrValInt(g.FieldValueArray[cmz]) : 0;
        a.highestRepeat = 0;
    }
    a.workValue = StrLeft(g.ExtensionValue4, 1);
    if (a.answerFlag7 == 2) a.answerFlag7 = 0;
    const bool hostQuestion =
        LetterIn(p, "OXY") || (LetterIn(p, "CT") && a.noQuestion199 == 0);
    const std::int32_t question = hostQuestion ? kMsgConfirmQuestionHost : kMsgConfirmQuestion;
    for (;;) {
        AskYesNo(question, 0, answer);
        if (answer != 1) break;
        const bool second = (!LetterIn(p, "OCT") || a.noQuestion199 != 0) &&
                            (a.oLetterFlag == 0 || a.hostStatus != -1) && a.workValue != "D";
        if (!second) continue;
        std::int32_t again = 0;
        AskYesNo(kMsgConfirmSecond, 0, again);
        if (again == -1) break;
    }
    if (answer == 2 || answer == -2) {
        if (a.currentRepeat != 0) {
            a.highestRepeat = std::max(a.highestRepeat, a.currentRepeat);
            result = kCompletionRepeat;
        } else {
            a.escapeText = Str(1, '\x1b');
            result = kCompletionCancel;
        }
    } else if (answer == 0) {
        if (code.rfind("P", 0) == 0) {
            result = kCompletionAgain;
        } else {
            for (std::int32_t i = 0; i < g.FieldCount && i <= 20; ++i)
                g.FieldValueArray[i] = g.FieldBackupCopy[i];
            a.fieldsKept = 0;
            result = g.CurrentProcessorCode == 'c' || LetterIn(p, "OXYCT") ? kCompletionRestored
                                                                          : kCompletionDone;
        }
    } else if (answer == 1) {
        ShowMessageNum(kMsgAnswerApproved, 0, 0);
        a.acceptedFlag = -1;
        result = p == "B" ? kCompletionDone : kEntryAnswerReady;
    } else {
        g.CardSwiped = 0;
        g.CardholderName.clear();
        result = p == "O" ? kCompletionRestored : kEntryGoOn;
    }
}

}  // namespace

std::int32_t ConfirmationPathTaken() {
    const EngineGlobals& g = G();
    const Str& code = g.WorkString;
    std::int32_t length = -1;
    if (code.rfind("R", 0) != 0 && g.AmountFieldIndex >= 0 && g.AmountFieldIndex <= 20) {
        length = StrLen(g.FieldValueArray[g.AmountFieldIndex]);
        if (length == 0 && g.AccountFieldIndex >= 0 && g.AccountFieldIndex <= 20)
            length = StrLen(g.FieldValueArray[g.AccountFieldIndex]);
    }
    if (length == 0) return -1;
    const bool byMode = g.KeyboardMode != 'B' ||
                        (g.StationRequestDirectory != g.RequestDirectory &&
                         g.KeyboardField0Mode != 2 && g.MasterMode != 0);
    return g.SwitchGPos == 0 && byMode ? -1 : 0;
}

void TransactionCompletion(std::int32_t& result, TransactionEntryArgs& a) {
    if (ConfirmationPathTaken() == 0) {
        RequestFilePath(result, a);
        return;
    }
    const EngineGlobals& g = G();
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
        a.testKeystrokes.clear();
        result = kEntryGoOn;
        return;
    }
    AnswerPass(result, a, answer);
}

}  // namespace zov
