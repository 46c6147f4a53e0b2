// The dispatcher's end of a transaction: the hand-off to the completion step "2 " (with the PIN
// first where the card needs one), the rejection and its re-entries, the engine's own refusal,
// and at the finish the answer in AnswerText and the "keystuff1 " status line.
#include "config/code_lookup.h"
#include "config/entry_form.h"
#include "devices/customer_device.h"
#include "devices/pin_pad_dialogue.h"
#include "devices/pin_pad_link.h"
#include "dispatch/data_file_runs.h"
#include "dispatch/dispatch_steps.h"
#include "entry/field_entry.h"
#include "entry/field_letters.h"
#include "entry/transaction_entry.h"
#include "entry/transaction_update.h"
#include "hostmsg/answer_handoff.h"
#include "hostmsg/answer_publish.h"
#include "hostmsg/reply_interpret.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "record/screen_frame.h"
#include "record/status.h"
#include "runtime/messages.h"
#include "runtime/screen.h"

namespace zov::dispatch {

Step Completion(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    const Str code = g.WorkString;
    if (s.cmxEdit != 0) {
        std::int32_t result = -1;
        TransactionFileUpdate(result, code);
        s.cmxEdit = 0;  // the edit ends with its transaction, not with the next one
    }
    const bool pin =
        (StartsWithAny(code, "D") && !InList(code, "DkDfDsDtDv") && g.FormKindD != 0) ||
        (StartsWithAny(code, "E") && code != "Et" && g.FormKindE != 0) ||
        (g.IndustryGasKind != 0 && g.FormKindC != 0 && g.AuxDeviceActive != 0);
    if (pin) {
        Str options;
        std::int32_t failure = 0;
        PinPadCardAndPin(options, failure);
        if (failure != 0) {
            g.ApprovedFlag = 0;
            g.AnswerText = "N";
            g.ExtensionValue3 = "ABORT";
            g.ExtensionValue3Length = 5;
            if (g.FieldCount == 0) return Step::EndOfRun;
            if (s.screenFlag == 0 || failure == 1) return Step::T;
            if (failure == 2) return Step::Reject;
            if (failure == 3) {
                g.RejectText = MsgText(kMsgPinRefused);
                g.RejectTextLen = StrLen(g.RejectText);
                g.AccountFieldIndex = -1;
                return Step::Reject;
            }
        }
    }
    if (g.FormKind == 5 && g.FormKindD != 0) {
        std::int32_t result = -1;
        TransactionFileUpdate(result, code);
        if (result == 0) {
            g.ApprovedFlag = 0;
            g.ExtensionValue3 = MsgText(kMsgNotPosted);
            g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
            g.AnswerText.clear();
            ShowMessage(g.ExtensionValue3, -1, 0);
            return Step::T;
        }
    }
    Str command;
    std::int32_t mode = 0;
    PinPadExchange(command, mode);
    Queue(g, "2 ");
    g.ApprovedFlag = 0;
    s.hostStepStarted = 0;
    s.handedOver = -1;
    return Step::Return;
}

Step Reject(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    g.AnswerText = "N" + StrLeft(g.RejectText, g.RejectTextLen);
    if (g.SwitchGPos != 0 || (s.suppliedFields != 0 && g.MenuRunFlag != 0)) return Step::Finish;
    if (g.DeviceType == 2 || g.DeviceType == 4) {
        std::int32_t mode = kDeviceSend, counter = 0;
        Str text(1, '\n');
        CustomerDevice(mode, counter, text);
    }
    const std::int32_t approval = CodeListIndex("Apv");
    const bool referral = StrFind(g.ExtensionValue3, MsgText(kMsgReferral)) > 0;
    const bool field17No = g.MerchantField17Flag == 0;
    if ((EntryModeIs(g, "OBXYCT") && (approval == -1 || !referral)) ||
        (g.PurchaseCardMode != 0 && field17No) || g.FieldCount < 2) {
        CardTypeLines(Str());
        if (!g.ExtensionValue3.empty()) {
            Str key;
            KeyboardInputStub(key, Str(), 0, 0, 1);
        }
        return g.FieldCount >= 2 ? Step::B : Step::EndOfRun;
    }
    if (approval != -1) {
        s.reEntryFlag = 1;
        g.ExtensionValue3 = s.keptStatusText;
        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
        DataFileRunState& r = RunState();
        if (s.fileRun == 0) {
            if (!s.savedCode.empty()) g.WorkString = s.savedCode;
        } else {
            if (!r.runCode.empty()) g.WorkString = r.runCode;
            r.recordCode = g.WorkString;
        }
        if (s.fileRun != 0 && EntryModeIs(g, "XY")) {
            // Re-entered, the record comes back through the processed step.
            r.autoRun = -1;
            r.listRun = 0;
            s.passState = 0;
            r.resultFlag = -1;
        }
    } else if ((g.FormKind == 1 || g.FormKind == 2 || g.FormKind >= 7) && !field17No && referral) {
        s.reEntryFlag = -1;
        s.savedCode = g.WorkString;
        g.WorkString = "C5";
        std::int32_t mode = kFormByCodeDrawn;
        EntryFormRun(mode);
        std::int32_t number = -1;
        TxnCodeLookup(s.codeIndex, number);
        if (s.codeIndex > 0) return Step::SetUp;
        g.WorkString = s.savedCode;
        mode = kFormByCodeDrawn;
        EntryFormRun(mode);
    }
    return Step::ReEntry;
}

// The refusal of a request that cannot be taken: no approval, message 166, and the answer is
// built at the finish from that message.
Step Refuse(Frame& f) {
    EngineGlobals& g = f.g;
    g.ApprovedFlag = 0;
    g.ExtensionValue3 = MsgText(kMsgRequestRefused);
    g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
    g.AnswerText.clear();
    f.s.engineRefused = 1;
    return Step::T;
}

Step EndOfRun(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    if (s.fileRun != 0) CloseRunFiles(s.runFileNumber, false);
    s.fileRun = 0;
    g.CurrentProcessorCode = -1;
    if (g.ExchangeKind == 9 || g.SwitchGPos == 0) return Step::T;
    return Step::EndOfRequest;
}

Step Finish(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    g.TxnCodeNumber = s.savedCodeNumber;
    const Str letter = AnswerVerdictLetter(g.ApprovedFlag);
    if (StrLen(StrLTrim(g.AnswerText)) < 2 && s.engineRefused != 0) {
        // The refusal message is the engine's own: read as a host reply it would gain an
        // address-verification word.
        g.AnswerText = letter + StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    } else if (StrLen(StrLTrim(g.AnswerText)) < 2) {
        Str reply, extra;
        std::int32_t resultClass = g.ApprovedFlag != 0 ? -1 : 0;
        InterpretHostResponse(reply, resultClass, extra);
        g.AnswerText = letter + reply;
    }
    const Str counted = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    Str result;
    // The host's own reply carries no verdict letter for the hand-over to take off.
    const bool bareReply = g.ExchangeKind == 0 && g.KeyboardField0Mode >= 2;
    if (bareReply)
        result = counted;
    else if (g.ExchangeKind != 0 && g.ReceiptTextOption != 0)
        result = letter + counted;
    else
        result = g.AnswerText;
    s.statusLine = "keystuff1 " + StrFromInt(g.SwitchGPos) + StrFromInt(g.KeyboardField0Mode) +
                   result + "|" + g.ExtensionValue3 + "|" + g.AnswerText + "|";
    ShowStatus(s.statusLine);
    if (!result.empty() && g.ExchangeKind != 9 && g.KeyboardField0Mode < 2 &&
        g.KeyboardField0Mode != -1) {
        QueueTypeAhead(result);
    } else if (g.SwitchGPos != 0) {
        Str text = bareReply ? result : StrMidFrom(result, 2);
        PublishAnswer(text, g.ApprovedFlag);
    }
    s.keptStatusText = g.ExtensionValue3;
    s.engineRefused = 0;
    g.ExtensionValue3.clear();
    g.ExtensionValue3Length = 0;
    g.SecondApprovalFlag = 0;
    return Step::EndOfRequest;
}

Step EndOfRequest(Frame& f) {
    EngineGlobals& g = f.g;
    f.s.engineRefused = 0;
    if ((g.SwitchGPos != 0 || g.EndOfRequestOption != 0) && g.ExchangeKind != 9) {
        Queue(g, g.SwitchGPos == 2 && g.OptionsField5Mode > 0 ? "u " : "U ");
    } else if (g.ProgramChain.rfind("m ", 0) != 0) {
        Queue(g, "P ");
    }
    return Step::Return;
}

}  // namespace zov::dispatch
