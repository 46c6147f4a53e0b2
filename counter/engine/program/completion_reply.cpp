// The host reply outcome of the completion step: whether the host session must still run, and
// after it the interpretation, the outcome line, the receipt, the captured record and the
// device display.
#include <cstdio>

#include "devices/customer_device.h"
#include "devices/pin_pad_link.h"
#include "entry/entry_screen.h"
#include "hostmsg/answer_publish.h"
#include "hostmsg/classify.h"
#include "hostmsg/inquiry_lists.h"
#include "hostmsg/receipt.h"
#include "hostmsg/reply_interpret.h"
#include "program/completion_sections.h"
#include "record/amounts_dates.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/record_line.h"
#include "record/status.h"
#include "review/status_listing.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov::completion {
namespace {

constexpr char kFieldSep = kFieldSeparator;

constexpr char kEsc = '\x1b';
constexpr std::int32_t kMsgOutcomeWord = 35, kMsgNotApprovedWord = 34, kMsgReplyLabel = 126,
                       kMsgReprint = 158, kMsgLocalFloor = 56, kMsgPressKey = 73;

Str Display(const Str& text) { return "Z2" + Str(1, '\x1a') + text; }

void SendToDevice(const Str& text) {
    Str shown = Display(text);
    std::int32_t mode = 3;
    CompletionDeviceExchange()(shown, mode);
}

std::int32_t Processor(const EngineGlobals& g) { return g.CurrentProcessorCode; }

Str RecordStatusLetterKind(const EngineGlobals& g) {
    char letter = g.ExtensionValue4.empty() ? ' ' : g.ExtensionValue4[0];
    if (letter == 'A') letter = 'R';
    return Str(1, letter);
}

void Rebuild(EngineGlobals& g, CompletionModuleState& s) {
    const Str kind = RecordStatusLetterKind(g);
    s.receiptKind = kind[0];
    BuildReceipt(kind);
    s.receiptBuilt = -1;
    s.printStream = PrintStreamRule(g, s);
}

void OutputOutcome(CompletionModuleState& s) {
    if (s.printStream == 0) {
        ShowMessage(s.outcomeText, 0, 0);
    } else {
        std::fputs(s.outcomeText.c_str(), stdout);
        std::fflush(stdout);
    }
}

// The approved record goes to the batch data file; when that cannot take it the approval still
// stands (the host holds it), so the record is kept in the error-record file and the trace says
// where it went.
void CaptureRecord(EngineGlobals& g) {
    std::int32_t mode = 4, number = 0;
    Str none;
    CustomerDevice(mode, number, none);
    // Only a work file that this request's stored-transaction update wrote and left may take
    // the data file's place; an older one would bring back records that have changed since.
    if (g.EditCodeNumber != 0 && !g.UnplacedWorkFile.empty()) {
        Str data = g.BatchDataFileName;
        ExpandMessageText(data, 0, kDirData);
        if (!FileReplace(g.UnplacedWorkFile, data)) ShowStatus("UPDATE FAILED:" + data);
        g.UnplacedWorkFile.clear();
    }
    std::int32_t extension = -1;
    Str target = g.BatchDataFileName;
    if (FileAppendRecord(target, extension) != 0) {
        Str errors = g.SetBaseName + "ERR";
        extension = -1;
        const bool kept = FileAppendRecord(errors, extension) == 0;
        ShowStatus("CAPTURE FAILED:" + g.BatchDataFileName + (kept ? " KEPT IN " + errors : ""));
    }
}

}  // namespace

Section HostDecision(EngineGlobals& g, CompletionModuleState& s) {
    const std::int32_t link = g.OptionsField5Mode;
    if ((link == 3 || link <= 0 || s.nextStepT != 0) && g.AuxDeviceMode != 1 &&
        g.ExchangeKind != 9) {
        if (s.nextStepT == 0) Queue(g, "CE2N");
        return Section::Return;
    }
    return Section::Reply;
}

Section Reply(EngineGlobals& g, CompletionModuleState& s) {
    g.ApprovedFlag = g.ReplyStatusWord;
    s.fromReply = -1;
    if (s.keyText == Str(1, kEsc) || g.ExtensionValue3Length == 0) {
        s.workText.clear();
        return Section::NoReply;
    }
    if (g.SecondApprovalFlag != 0 && g.BatchModeFlag == 0 && g.EntryScreenFlag != 0) {
        Queue(g, "1X2X");
        return Section::Return;
    }
    return Section::Interpret;
}

Section NoReply(EngineGlobals& g, CompletionModuleState& s) {
    if ((g.KeyboardMode == 'B' && g.EntryScreenFlag == 0 && g.MenuRunFlag != 0) ||
        g.SwitchGPos != 0 || g.AuxDeviceMode == 1)
        return Section::Finish;
    g.RejectText = s.workText;
    g.RejectTextLen = StrLen(s.workText);
    Queue(g, "1A");
    return Section::Return;
}

Section Interpret(EngineGlobals& g, CompletionModuleState& s) {
    s.fromReply = -1;
    Str extra;
    InterpretHostResponse(s.workText, g.ApprovedFlag, extra);
    if (g.HostCaptureOption != 0 && g.ExchangeKind != 0)
        s.workText = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    if (g.SwitchGPos == 0) PublishAnswer(s.workText, g.ApprovedFlag);
    s.receiptBuilt = 0;
    const Str& code = g.WorkString;
    if (code == "Db") return Section::Debit;
    if (CodeChar(code, 1) <= 'Z' || g.ApprovedFlag == 0) return Section::OutcomeMessage;

    const std::int32_t p = Processor(g);
    const Str reply = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    if (p == 'G' && code == "Ct") {
        Str rest = StrMid(g.ExtensionValue3, 40, g.ExtensionValue3Length - 39);
        for (std::int32_t shown = 0; shown < 14;) {
            std::size_t sep = rest.find(kFieldSep);
            if (sep == Str::npos) sep = rest.size();
            ShowMessage(sep > 1 ? StrMid(rest, 2, static_cast<std::int32_t>(sep) - 1) : Str(), 0,
                        0);
            ++shown;
            rest.erase(0, sep + 1 > rest.size() ? rest.size() : sep + 1);
            if (StrLen(rest) < 10) break;
        }
        return Section::Tail;
    }
    if (p == 'P' && (code == "Ct" || code == "Cd")) {
        ShowInquiryReplyList();
        return Section::Tail;
    }
    if ((p == 'W' && (code == "Cr" || code == "Ca")) || (p == '@' && code == "Ct")) {
        if (p == '@') s.workText = StrMid(reply, 74, StrValInt(StrMid(reply, 71, 3)));
        return Section::Tail;
    }
    if (p == 'R' && code == "Ci") {
        const std::int32_t lines = (StrLen(reply) - 17 + 39) / 40;
        for (std::int32_t line = 18; line < lines; line += 18) {
            ShowPromptMessage(kMsgPressKey, 0);
            if (s.keyText == Str(1, kEsc)) {
                g.AnswerText.clear();
                return Section::Finish;
            }
        }
        return Section::Tail;
    }
    if (p == 'Q' && g.ExtensionValue3Length > 20 && CodeInSet(code, kPrintedReplies)) {
        std::int32_t hardCopy = FieldByCode("HRD", "") == g.YesLetter ? -1 : 0;
        Str key;
        std::int32_t row = 99;
        ListStatusText(key, row, hardCopy);
        row = -1;
        ListStatusText(key, row, hardCopy);
        g.AnswerText.clear();
        return Section::Finish;
    }
    return Section::OutcomeDisplay;
}

Section Debit(EngineGlobals& g, CompletionModuleState& s) {
    Str none;
    InterpretHostResponse(s.workText, g.ApprovedFlag, none);
    Str empty;
    std::int32_t open = 1;
    CompletionDeviceExchange()(empty, open);
    SendToDevice(s.workText);
    if (g.ApprovedFlag != 0) s.workText = MsgText(kMsgDebitApproved);
    return Section::OutcomeDisplay;
}

Section OutcomeMessage(EngineGlobals& g, CompletionModuleState& s) {
    s.outcomeText = MsgText(kMsgOutcomeWord) + ":";
    if (g.AuxDeviceMode == 1) return Section::Return;
    if (g.ApprovedFlag == 0) return Section::NotApproved;
    const Str& code = g.WorkString;
    const bool noReceipt = ((code > "CZ" || code == "C7") && g.FormKindC != 0) ||
                           (code == "Ct" && Processor(g) == 'I') ||
                           !CodeInSet(Str(1, s.requestInitial), kReceiptInitials) ||
                           CodeInSet(code, kNoReceiptReplies) || g.FormKindG != 0;
    if (noReceipt) {
        if (CodeChar(code, 1) < 'a') s.workText = s.outcomeText + s.workText;
        return Section::OutcomeDisplay;
    }
    return Section::Receipt;
}

Section NotApproved(EngineGlobals& g, CompletionModuleState& s) {
    if (g.AuxDeviceMode == -1) SendToDevice(s.workText);
    if (StrLen(s.workText) < 60) s.workText = MsgText(kMsgNotApprovedWord) + ":" + s.workText;
    return Section::NoReply;
}

Section Receipt(EngineGlobals& g, CompletionModuleState& s) {
    if (g.FormKind <= 0) return Section::OutcomeDisplay;
    s.receiptKind = 'A';
    BuildReceipt("A");
    s.receiptBuilt = -1;
    s.printStream = PrintStreamRule(g, s);
    const Str& code = g.WorkString;
    const Str last = StrRight(code, 1);
    if ((StrLen(s.workText) < 7 || !CodeInSet(last, kShortApprovalEnds)) &&
        CodeChar(code, 1) < 'a' && code != "SD") {
        AvsResultText(s.workText);
        s.workText = s.outcomeText + s.workText;
    }
    if ((g.DeviceType == 1 || g.DeviceType == 3) && g.ApprovedFlag != 0 && g.BatchModeFlag == 0 &&
        g.FormKindC != 0) {
        CaptureRecord(g);
        if ((g.SwitchGPos != 0 || g.AuxDeviceMode == 1 || s.receiptBuilt == -1 ||
             g.MenuRunFlag != 0) &&
            g.KeyboardMode == 'B')
            Rebuild(g, s);
    }
    return Section::OutcomeDisplay;
}

Section OutcomeDisplay(EngineGlobals& g, CompletionModuleState& s) {
    if (g.AuxDeviceMode == 1) return Section::Return;
    if (g.ExchangeKind == 9) return Section::AfterOutcome;
    if ((g.KeyboardMode == 'B' || g.KeyboardMode == 'L' || g.KeyboardField0Mode <= 1) &&
        (g.SwitchGPos != 0 || g.AuxDeviceMode == 1 || g.MenuRunFlag != 0) && g.EntryScreenFlag == 0)
        return Section::AfterOutcome;

    for (char& c : s.workText)
        if (c == kFieldSep) c = ' ';
    s.workText = StrRTrim(s.workText);
    s.outcomeText = MsgText(kMsgReplyLabel);
    if (g.AccountFieldIndex >= 0 && g.MerchantField7Mode == -2) {
        const Str expiry = Field(g, static_cast<std::size_t>(g.ExpiryFieldIndex));
        s.workText = "+" + Field(g, static_cast<std::size_t>(g.AccountFieldIndex)) + "/" +
                     StrMid(expiry, 3, 2) + StrMid(expiry, 1, 2) + "/" +
                     Field(g, static_cast<std::size_t>(g.AmountFieldIndex)) + "/" + s.workText +
                     "/";
    } else if (StrLen(s.workText) > 65) {
        s.outcomeText += " " + StrMidFrom(s.workText, 66);
        s.workText = StrLeft(s.workText, 65);
    }
    s.previousReceiptLine = g.ReceiptLine;
    g.ReceiptLine = s.workText;
    if (s.printStream == 0) ShowMessage(s.workText, 0, 0);
    g.ReceiptLine = MsgText(kMsgReprint);
    if (g.AuxDeviceMode == -1) SendToDevice(s.workText);
    if (s.receiptBuilt != 0) {
        const Str reprint = MsgText(kMsgReprint);
        s.outcomeText += ", " + StrLeft(reprint, 1) + ": " + reprint;
    }
    if (g.WorkString == "G1" &&
        StrCompareNum(AmountToCents(Field(g, static_cast<std::size_t>(g.AmountFieldIndex))),
                      g.FloorAmount) < 0)
        s.outcomeText = MsgText(kMsgLocalFloor) + " " + s.outcomeText;
    OutputOutcome(s);
    if (g.PauseOption == -1) {
        if (g.DisplayActive == 0) KbdWaitKey(90, s.keyText, g.BatchModeFlag == 0 ? -1 : 0);
        g.MessageLineCounter = 1;
        return Section::AfterOutcome;
    }
    if (g.KeyboardMode != 'L' || g.AuxDeviceMode == 1 || g.KeyboardField0Mode < 1 ||
        g.MenuRunFlag == 0)
        return Section::Tail;
    return Section::AfterOutcome;
}

Section Tail(EngineGlobals& g, CompletionModuleState& s) {
    for (;;) {
        KeyboardInputStub(s.workText, Str(), 0, 0, 1);
        const bool again =
            !g.ReceiptLine.empty() && StrUpper(s.workText) == StrLeft(g.ReceiptLine, 1);
        if (s.receiptBuilt == 0 || !again) {
            s.receiptBuilt = 0;
            return Section::AfterOutcome;
        }
        s.workText = g.ReceiptLine;
        g.ReceiptLine = s.previousReceiptLine;
        Rebuild(g, s);
        g.ReceiptLine = s.workText;
        OutputOutcome(s);
        // The engine reads no keys (KeyboardInputStub), so no key asks for a further copy.
        s.receiptBuilt = 0;
        return Section::AfterOutcome;
    }
}

Section AfterOutcome(EngineGlobals& g, CompletionModuleState& s) {
    if (s.printStream != 0) {
        ScrPenLine(0, 0, 0);
        std::int32_t mode = 1, number = 0;
        Str none;
        CustomerDevice(mode, number, none);
    }
    Str empty;
    std::int32_t close = 0;
    CompletionDeviceExchange()(empty, close);
    g.ExtensionValue5.clear();
    return Section::Finish;
}

}  // namespace zov::completion
