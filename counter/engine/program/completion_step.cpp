#include "program/completion_step.h"

#include <cstdlib>

#include "devices/pin_pad_link.h"
#include "hostmsg/answer_publish.h"
#include "program/completion_sections.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/status.h"
#include "review/batch_listing.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

CompletionModuleState& CompletionState() {
    EngineGlobals& g = G();
    if (!g.CompletionModule) g.CompletionModule = std::make_shared<CompletionModuleState>();
    return *g.CompletionModule;
}

DeviceExchangeRoutine& CompletionDeviceExchange() {
    static DeviceExchangeRoutine routine = &PinPadExchange;
    return routine;
}

namespace completion {

void Queue(EngineGlobals& g, const Str& steps) { g.ProgramChain = steps + g.ProgramChain; }

void SetReply(EngineGlobals& g, const Str& text) {
    g.ExtensionValue3 = text;
    g.ExtensionValue3Length = StrLen(text);
}

Str Field(const EngineGlobals& g, std::size_t n) {
    return n < g.FieldValueArray.size() ? g.FieldValueArray[n] : Str();
}

bool StoreOptionSBYes(const EngineGlobals& g) {
    const std::int32_t m = g.MerchantField12Mode;
    return m == -2 || m == -1 || m == 1;
}

bool StoreOptionLYes(const EngineGlobals& g) {
    return g.MerchantField12Mode == 2 || g.MerchantField12Mode == 1;
}

std::int32_t PrintStreamRule(const EngineGlobals& g, const CompletionModuleState& s) {
    const bool captured = StrLen(g.ExtensionValue5) > 20 || g.DeviceType != -1;
    const bool copy = s.receiptKind != 'A' || g.ReceiptCopies != 0;
    return captured && copy && g.CommField8Flag != -1 ? -1 : 0;
}

namespace {

bool IsYes(const EngineGlobals& g, const Str& text) { return !text.empty() && text == g.YesLetter; }

// "BB": batch mode on with the yes letter, unless the batch-run file of message 549 holds data.
Section BatchModeRequest(EngineGlobals& g, CompletionModuleState& s) {
    std::int32_t status = -1;
    SetReply(g, Str());
    const bool on = IsYes(g, Field(g, 0));
    if (on) {
        Str name = StrFromIntPlain(kMsgBatchRunFile);
        std::int32_t mode = kOpenRead, number = 0;
        FileOpen(name, mode, number, status);
        if (status == 0) {
            if (FileLof(number) > 0) {
                g.ReplyStatusWord = 0;
            } else {
                status = -1;
                g.ScreenModeLetter = g.SavedScreenModeLetter = '0';
            }
            FileClose(number);
        }
    }
    if (status != 0) {
        if (on) {
            g.BatchModeFlag = -1;
            g.ScreenModeLetter = g.SavedScreenModeLetter = '0';
            s.answerMessage = kMsgBatchModeOn;
        } else {
            g.BatchModeFlag = 0;
            s.answerMessage = kMsgOk;
        }
        SetReply(g, MsgText(s.answerMessage));
    }
    return Section::Completion;
}

// "SD": the settlement processor's own program, or in practice mode an answer after a pause.
Section ProcessorModuleRequest(EngineGlobals& g) {
    if (g.TrainingMode != 0) {
        RtWaitTicks(36);
        g.ModuleResultFlag = -1;
        return Section::ModuleResult;
    }
    const std::int32_t letter = g.SettlementProcessorLetter;
    char module = static_cast<char>(letter);
    if (module == 'Q') module = 'B';
    if (module == 'Y') module = 'E';
    g.CardTypeSlot = 12;  // no slot
    for (std::int32_t slot = 0; slot <= 11; ++slot)
        if (letter != 0 && g.AuthProcessorLetters[static_cast<std::size_t>(slot)] == letter) {
            g.CardTypeSlot = slot;
            break;
        }
    Queue(g, Str(1, module) + " 2Q");
    return Section::Return;
}

// "MO": field 0 becomes format setting 15 and the one line of the file of message -521.
Section Setting15Request(EngineGlobals& g) {
    Str name = StrFromIntPlain(kMsgSetting15File);
    ExpandMessageText(name, 0, kDirData);
    g.WorkString = Field(g, 0);
    std::vector<Str> lines;
    if (!StrLTrim(StrRTrim(g.WorkString)).empty()) lines.push_back(g.WorkString);
    if (!ReplaceWithLines(name + "." + MsgText(537), name, lines, true))
        ShowStatus("NOT WRITTEN:" + name);
    FormatSetting(-15);
    g.WorkString.clear();
    g.MessageLineCounter = 0;
    return Section::Finish;
}

// The routing of a request by its transaction code.
Section DefaultEntry(EngineGlobals& g, CompletionModuleState& s) {
    if (g.DisplayActive == 0) {
        g.MessageRow = g.MessageLineCounter + 6;
        s.nextRow = g.MessageRow + 1;
    }
    s.answerMessage = 0;
    s.fromReply = 0;
    const Str code = g.WorkString;
    g.HbFlag = code == "HB" ? -1 : 0;
    if (code == "HB") {
        Queue(g, "I ");
        return Section::Return;
    }
    s.lastRequestCode = code;
    s.requestInitial = code.empty() ? '\0' : code[0];
    if (g.SwitchGPos == 0 && g.FormKind < 5) SetReply(g, Str());
    g.AnswerText.clear();

    if (code == "M0") {
        const bool named = !FieldByCode("REQ", Str()).empty();
        Str directory = FieldByCode("REQ", g.RequestDirectory);
        ExpandMessageText(directory, -1, 0);
        g.RequestDirectory = directory;
        // The pass answers the directory its caller names, not only the one set at start-up.
        if (named) g.StationRequestDirectory = directory;
        Str location = FieldByCode("LOC", g.LocationText);
        ExpandMessageText(location, -1, 0);
        g.LocationText = location;
        g.MultiUserFlag = -1;
        g.SwitchGPos = 4;
        Queue(g, "m ");
        return Section::Return;
    }
    if (code == "IO" && g.ExchangeKind == -1) {
        g.ReplyStatusWord = kMsgNotAvailable;
        return Section::ErrorCompletion;
    }
    g.ReplyStatusWord = -1;

    if (CodeInSet(code, kReportCodes)) {
        s.questionAnswer = -1;
        SetReply(g, Str());
        if (g.SwitchGPos == 0 && StoreOptionSBYes(g) && g.BatchModeFlag != 0 && s.nextStepT == 0)
            AskYesNo(kMsgAskCancel, 0, s.questionAnswer);
        if (s.questionAnswer == -2) return Section::Finish;
        if (s.questionAnswer == -1) {
            Str text1, text3, text6;
            std::int32_t n2 = 0, n4 = 0, n5 = 0, n7 = 0;
            BatchListing(text1, n2, text3, n4, n5, text6, n7);
            if (text1 == "\x1b") {  // abandoned or refused: no "OK" for a listing not made
                g.ReplyStatusWord = 0;
                if (g.ExtensionValue3Length == 0) SetReply(g, MsgText(kMsgCannotOpen));
                return Section::Completion;
            }
            if (g.ReplyStatusWord == 0) return Section::Completion;  // its reply says why
            s.answerMessage = kMsgOk;
            SetReply(g, Str());
            return Section::Completion;
        }
    }
    if (code == "BB") return BatchModeRequest(g, s);
    if (code == "SD") return ProcessorModuleRequest(g);
    if (code == "MO") return Setting15Request(g);
    if (StrLeft(code, 1) == "U") return Section::Utility;

    g.BatchCloseFlag = CodeInSet(code, kBatchCloseCodes) ? -1 : 0;
    s.questionAnswer = 0;
    if (CodeInSet(code, kBatchTypeCodes)) {
        if (g.HostCaptureOption != 0) return Section::Send;
        g.CurrentAnswerFile.clear();
        Queue(g, "T ");
        return Section::Return;
    }

    const bool lowerC = SecondIsLower(code) && s.requestInitial == 'C';
    if (g.ExchangeKind != 9) {
        const bool a = lowerC || !CodeInSet(code, kStoreCheckCodes) || StoreOptionSBYes(g);
        const bool b = (a && g.BatchModeFlag != 0) || code == "IB" || code == "LB" ||
                       g.ScreenModeLetter == 'd';
        if (b) {
            s.questionAnswer = 0;
            if ((StoreOptionSBYes(g) || s.nextStepT != 0) &&
                static_cast<unsigned char>(s.requestInitial) < 'a' &&
                (lowerC || CodeInSet(code, kAskBeforeStoreCodes))) {
                if (s.nextStepT != 0) {
                    s.questionAnswer = -1;
                } else {
                    AskYesNo(kMsgAskCancel, 0, s.questionAnswer);
                    if (s.questionAnswer == -1 && g.BatchModeFlag != 0) g.BatchModeFlag = 1;
                }
            }
            if (s.questionAnswer == 0) return Section::Store;
            if (s.questionAnswer == -2) return Section::Finish;
        }
    }

    if (CodeInSet(code, kHandedOnCodes) && g.HostCaptureOption == 0) {
        Queue(g, code == "RR" ? "LR" : "M ");
        return Section::Return;
    }
    if (CodeInSet(code, kSettlementCodes) && (g.HostCaptureOption == 0 || g.EntryScreenFlag != 0)) {
        if (g.HostCaptureOption != 0) Queue(g, "2H");
        Queue(g, "S ");
        return Section::Return;
    }
    const std::int32_t slot = g.CardTypeSlot;
    const std::int32_t processor =
        slot >= 0 && slot <= 11 ? g.AuthProcessorLetters[static_cast<std::size_t>(slot)] : 0;
    const std::int32_t zip = g.RoleFieldIndexA, street = g.RoleFieldIndexB;
    // Kept for a later send only where the installation names a file to keep it in; otherwise
    // the host verifies the address now.
    if ((slot == 0 || processor == 'A') && zip >= 0 && street >= 0 &&
        g.SettlementProcessorLetter != 'D' && !StoreTarget(g, s).empty() &&
        (!Field(g, static_cast<std::size_t>(zip)).empty() ||
         !Field(g, static_cast<std::size_t>(street)).empty())) {
        AskYesNo(kMsgAskCancel, 0, s.questionAnswer);
        if (s.questionAnswer == -2) return Section::NoReply;
        if (s.questionAnswer == -1) {
            g.SwitchGPos = 3;
            g.AltRecordFileName.clear();
        }
        return Section::Store;
    }
    return Section::Send;
}

Section Completion(EngineGlobals& g, CompletionModuleState& s) {
    if (g.ReplyStatusWord != 0) {
        g.AnswerText = "Y";
        if (g.ExtensionValue3Length == 0) s.answerMessage = kMsgOk;
    } else {
        s.answerMessage = kMsgError;
        g.AnswerText = "N";
    }
    if (g.ExtensionValue3Length == 0)
        SetReply(g, MsgText(s.answerMessage));
    else
        s.answerMessage = 0;
    s.workText = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    if (s.nextStepT != 0) g.AnswerText.clear();
    g.AnswerText += s.workText;
    if (s.answerMessage != kMsgOk && s.answerMessage != 0 && g.SwitchGPos == 0 &&
        g.AnswerDisplayOption == 0)
        ShowMessage(s.workText + "|", -1, 1);
    if (s.nextStepT == 0) g.ScreenModeLetter = g.SavedScreenModeLetter;
    return Section::Finish;
}

Section Finish(EngineGlobals& g, CompletionModuleState& s) {
    // The dispatcher's finish takes the answer's letter from the approval; a reply has set it.
    if (s.fromReply == 0) g.ApprovedFlag = g.ReplyStatusWord != 0 ? -1 : 0;
    g.UnplacedWorkFile.clear();
    if (s.nextStepT != 0) return Section::Return;
    g.MessageLineCounter = std::abs(g.MessageLineCounter);
    if (g.WorkString == "C0" || g.MessageLineCounter < 1)
        g.ScreenModeLetter = g.SavedScreenModeLetter;
    if (StrLeft(g.ProgramChain, 1) != "1") Queue(g, "1T");
    if (g.AuxDeviceMode == 1) {
        Str ok = "OK";
        std::int32_t approved = -1;
        PublishAnswer(ok, approved);
        g.ProgramChain = "U ";
    }
    return Section::Return;
}

Section Run(EngineGlobals& g, CompletionModuleState& s, Section section) {
    switch (section) {
        case Section::Return:
            return Section::Return;
        case Section::Default:
            return DefaultEntry(g, s);
        case Section::Send:
            g.ReplyStatusWord = 0;
            s.keyText.clear();
            Queue(g, "A 2A");
            return Section::Return;
        case Section::ModuleResult:
            if (g.ModuleResultFlag != 0) SetReply(g, MsgText(kMsgPracticeOk));
            g.ReplyStatusWord = g.ModuleResultFlag;
            return Section::Completion;
        case Section::ErrorCompletion:
            if (g.ReplyStatusWord > 0) {
                SetReply(g, MsgText(g.ReplyStatusWord));
                g.ReplyStatusWord = 0;
            }
            return Section::Completion;
        case Section::Completion:
            return Completion(g, s);
        case Section::Finish:
            return Finish(g, s);
        case Section::HostDecision:
            return HostDecision(g, s);
        case Section::Reply:
            return Reply(g, s);
        case Section::Interpret:
            return Interpret(g, s);
        case Section::NoReply:
            return NoReply(g, s);
        case Section::Debit:
            return Debit(g, s);
        case Section::OutcomeMessage:
            return OutcomeMessage(g, s);
        case Section::NotApproved:
            return NotApproved(g, s);
        case Section::Receipt:
            return Receipt(g, s);
        case Section::OutcomeDisplay:
            return OutcomeDisplay(g, s);
        case Section::Tail:
            return Tail(g, s);
        case Section::AfterOutcome:
            return AfterOutcome(g, s);
        case Section::Store:
            return Store(g, s);
        case Section::Utility:
            return Utility(g, s);
    }
    return Section::Return;
}

}  // namespace
}  // namespace completion

void CompletionStep() {
    using completion::Section;
    EngineGlobals& g = G();
    CompletionModuleState& s = CompletionState();
    s.nextStepT = StrLeft(g.ProgramChain, 1) == "T" ? -1 : 0;
    if (g.BatchModeFlag == 1) g.BatchModeFlag = -1;

    Section section = Section::Default;
    switch (static_cast<char>(g.ChainSubCode)) {
        case 'A':
            section = Section::HostDecision;
            break;
        case 'H':
            section = Section::Send;
            break;
        case 'N':
            section = Section::Reply;
            break;
        case 'Q':
            section = Section::ModuleResult;
            break;
        case 'R':
            section = Section::ErrorCompletion;
            break;
        case 'T':
            section = Section::Finish;
            break;
        case 'X':
            section = Section::Interpret;
            break;
        case 'O':
            completion::Queue(g, g.AuxDeviceMode == 1 ? "I " : "T ");
            return;
        default:
            break;
    }
    // Every section either returns or hands on; none hands back to an earlier one but the reprint
    // loop, which ends when no key asks for another copy.
    while (section != Section::Return) section = completion::Run(g, s, section);
}

}  // namespace zov
