#include "hostmsg/host_message_step.h"

#include <memory>

#include "hostmsg/classify.h"
#include "hostmsg/compose.h"
#include "hostmsg/host_message_state.h"
#include "hostmsg/sequence_numbers.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/field_values.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr char kFs = kFieldSeparator;

const Str kAnswerSeparator = "~`~";

// The request key of the message just sent, and the key an answer part carries.
Str RequestKey(const EngineGlobals& g, const HostMessageModuleState& s) {
    if (s.processor == 'T') return StrMid(s.a.MessageText, 8, 24) + StrRight(g.ExtensionValue6, 4);
    return StrMid(g.SettlementHeaderText, 22, 8) + StrRight(g.ExtensionValue6, 4);
}
Str AnswerKey(const HostMessageModuleState& s, const Str& part) {
    if (s.processor == 'T') return StrMid(part, 11, 24) + StrMid(part, 48, 4);
    return StrMid(part, 5, 8) + StrMid(part, 14, 4);
}

// The repeat flag: 0 for an answer of the host, nonzero for one of the engine's own texts.
void SetRepeatFromReply(HostMessageModuleState& s) {
    s.repeat = -1;
    CheckSpecialReply(s.repeat);
}

HostSection DefaultEntry(EngineGlobals& g, HostMessageModuleState& s) {
    const Str option = StrStore3x2A(g.CardTypeSlot, 0, 0);
    s.slotOptionX = !option.empty() && option[0] == 'X' ? -1 : 0;
    // Assigned in place: the header text keeps its room between messages.
    if (const Str* header = StrStore5x12Element(4, g.CardTypeSlot))
        g.SettlementHeaderText = *header;
    else
        g.SettlementHeaderText.clear();
    if (s.followUp > 0) return HostSection::FollowUpSend;
    if (s.settlementRecordState != 0) {
        s.outcome = -1;
        return HostSection::Exit;
    }
    s.savedFlag1 = g.BatchSendFlag1;
    s.savedFlag2 = g.BatchSendFlag2;
    s.secondReply.clear();
    s.fromFollowOn = false;
    return HostSection::Prepare;
}

HostSection Finish(EngineGlobals& g, HostMessageModuleState& s, bool setKind) {
    SetReply(g, "");
    g.AnswerText.clear();
    s.result = 0;
    s.localDecline = false;  // what comes back is the host's
    if (setKind)
        g.MessageKind = g.FormKindC != 0 && (s.processor == 'q' || s.processor == 'c') ? 17 : 0;
    // A send time is waited for by the session's own clock; none is set on this path.
    g.SendText = s.a.MessageText;
    g.OutgoingLength = StrLen(s.a.MessageText);
    g.ProgramChain = "C AC" + g.ProgramChain;
    s.chainRewritten = true;
    s.outcome = 1;
    return HostSection::Exit;
}

// A local answer: the answer text stands as the host's reply.
HostSection LocalAnswer(EngineGlobals& g, HostMessageModuleState& s) {
    s.localDecline = s.result == 0 && g.ExtensionValue4 == "N";
    SetReply(g, g.AnswerText);
    g.AnswerText.clear();
    if (g.QueuedRecordCount == 0) {
        SetRepeatFromReply(s);
        return HostSection::Analysis;
    }
    s.a.MessageText = Str(50, 'A');
    s.tFlag = 1;
    return HostSection::EntryC;
}

void AppendToErrorFile(EngineGlobals& g) {
    // The error file keeps what identifies the record, never the whole card number or the reader
    // data.
    const Str account = g.AccountFieldIndex >= 0 && g.AccountFieldIndex < 27
                            ? g.FieldValueArray[static_cast<std::size_t>(g.AccountFieldIndex)]
                            : Str();
    const Str expiry = g.ExpiryFieldIndex >= 0 && g.ExpiryFieldIndex < 27
                           ? g.FieldValueArray[static_cast<std::size_t>(g.ExpiryFieldIndex)]
                           : Str();
    if (!account.empty()) {
        const Str masked =
            StrLen(account) > 10
                ? StrLeft(account, 6) + Str(account.size() - 10, 'X') + StrRight(account, 4)
                : Str(account.size(), 'X');
        g.FieldValueArray[static_cast<std::size_t>(g.AccountFieldIndex)] = masked;
    }
    if (g.ExpiryFieldIndex >= 0 && g.ExpiryFieldIndex < 27)
        g.FieldValueArray[static_cast<std::size_t>(g.ExpiryFieldIndex)] = StrLeft(expiry, 4);
    Str name = g.SetBaseName + "ERR";
    std::int32_t extension = -1;
    FileAppendRecord(name, extension);
    if (!account.empty())
        g.FieldValueArray[static_cast<std::size_t>(g.AccountFieldIndex)] = account;
    if (g.ExpiryFieldIndex >= 0 && g.ExpiryFieldIndex < 27)
        g.FieldValueArray[static_cast<std::size_t>(g.ExpiryFieldIndex)] = expiry;
}

HostSection EntryC(EngineGlobals& g, HostMessageModuleState& s, std::int32_t resultOnEntry) {
    if (!s.a.MessageText.empty() && (g.QueuedRecordCount > 0 || s.tableFlag != 0) &&
        s.tFlag != -1) {
        Str key = RequestKey(g, s);
        std::int32_t code = s.tFlag == 1 ? kQueueWithReply : kQueueSent;
        TransactionSaveQueue(key, code);
        ++g.QueuedRecordCount;
    }
    s.tFlag = 0;
    if (g.QueuedRecordCount == 0) return HostSection::EntryM;

    Str reply = CurrentReply(g);
    if (HostReplyContinues() == 0) reply += kAnswerSeparator + MsgText(104);
    const Str unknown = MsgText(5);
    // Each part in turn becomes the reply; the text is walked once, not cut down pass by pass.
    for (std::size_t start = 0; start < reply.size();) {
        const std::size_t at = reply.find(kAnswerSeparator, start);
        const std::size_t end = at == Str::npos ? reply.size() : at;
        g.ExtensionValue3.assign(reply, start, end - start);
        g.ExtensionValue3Length = static_cast<std::int32_t>(end - start);
        start = at == Str::npos ? reply.size() : at + kAnswerSeparator.size();
        if (g.ExtensionValue3Length == 0) continue;
        SetRepeatFromReply(s);
        if (s.followUp == 0 && s.repeat != 0) {
            std::int32_t code = kQueueAnswerSweep;
            TransactionSaveQueue(s.workText, code);
        } else {
            s.workText = AnswerKey(s, g.ExtensionValue3);
            std::int32_t code = kQueueAnswered;
            TransactionSaveQueue(s.workText, code);
            if (code == kQueueAnswered && s.workText == unknown) AppendToErrorFile(g);
        }
    }
    SetReply(g, "");
    s.outcome = 0;
    s.result = resultOnEntry;
    return HostSection::Exit;
}

HostSection EntryM(EngineGlobals& g, HostMessageModuleState& s) {
    SetRepeatFromReply(s);
    if (s.followUp > 0) {
        g.HostTxnCode = s.savedHostTxnCode;
        g.BatchSendFlag1 = s.savedCodeFlag1;
        g.BatchSendFlag2 = s.savedCodeFlag2;
        s.settlementRecordState = s.savedSettlementRecordState;
        const Str reply = CurrentReply(g);
        if (s.processor == '4' && StrLeft(reply, 4) != Str("0") + kFs + "AP") {
            // Three sendings at most, as processor "P" has: then the last answer declines.
            if (s.repeat == 0 && s.followUp < 3) return HostSection::FollowUpSend;
            g.AnswerText = reply;
            s.result = 0;
            g.ExtensionValue4 = "N";
            s.followUp = 0;
            s.savedOutgoing.clear();
            return HostSection::LocalAnswer;
        }
        if (s.processor == 'P' && StrFindInText("A78", StrMid(reply, 12, 1)) == 0 &&
            s.followUp <= 3) {
            s.result = 0;
            s.outcome = 0;
            return HostSection::Exit;
        }
        s.savedOutgoing.clear();
        s.followUp = 0;
        Str number = s.slotFileLetter;
        Str companion = reply;
        std::int32_t write = kSequenceStore;
        NextSequenceNumber(number, companion, write);
        if (s.settlementRecordState != 0) {
            s.outcome = -1;
            return HostSection::Exit;
        }
        return HostSection::Prepare;
    }
    if (s.followUp < 0) {
        g.WorkString = "CH";
        const std::int32_t after = g.AmountFieldIndex + 1;
        if (g.AmountFieldIndex >= 0 && after < 27)
            g.FieldValueArray[static_cast<std::size_t>(after)] = s.balancePart;
        std::int32_t extension = -1;
        FileAppendRecord(s.dataFile, extension);
        s.followUp = 0;
        ClassifyHostResponse(s.result);
        std::int32_t first = s.resultSavedByBalance, second = s.balanceSavedFlag;
        if (s.result == 0) {
            std::int32_t flag = 1;
            SaveRestoreContext(flag, first, second);
            s.result = first;
        }
        WriteBalanceFile(s.balanceFile, first, second);
        s.repeat = 0;
        return HostSection::Hooks;
    }
    std::int32_t kind = -1;
    CheckSpecialReply(kind);
    if (kind == 0) s.savedReply = CurrentReply(g);
    SetRepeatFromReply(s);
    return HostSection::Analysis;
}

HostSection SendFollowUp(EngineGlobals& g, HostMessageModuleState& s) {
    s.a.MessageText = s.savedOutgoing;
    ++s.followUp;
    s.savedHostTxnCode = g.HostTxnCode;
    g.HostTxnCode = s.followUpCode;
    s.savedCodeFlag1 = g.BatchSendFlag1;
    s.savedCodeFlag2 = g.BatchSendFlag2;
    s.savedSettlementRecordState = s.settlementRecordState;
    s.settlementRecordState = 0;
    g.BatchSendFlag1 = -1;
    g.BatchSendFlag2 = 0;
    g.MessageKind = 6;
    return HostSection::FinishKeepKind;
}

// The exit check for an automatic settlement.
void AutoSettleExitCheck(EngineGlobals& g, HostMessageModuleState& s) {
    if (s.autoSettleSetting != 99 && g.BatchSendFlag1 != 0 && s.autoSettleCode == 99) {
        s.autoSettleFlag = -1;
        if (g.EntryScreenFlag != 0) {
            s.returnLetter = 'S';
            g.EntryScreenFlag = 0;
        }
        s.queuedModule = 'S';
        s.outcome = 1;
    }
}

void ExitStep(EngineGlobals& g, HostMessageModuleState& s, std::int32_t& resultClass) {
    resultClass = s.result;
    if (s.outcome == 1 && !s.chainRewritten && s.queuedModule != 0) {
        std::int32_t flag = 0, first = s.result, second = 0;
        SaveRestoreContext(flag, first, second);
        g.ProgramChain = Str(1, s.queuedModule) + " A" +
                         Str(1, s.returnLetter == 0 ? ' ' : s.returnLetter) + g.ProgramChain;
    }
}

}  // namespace

Str CurrentReply(const EngineGlobals& g) {
    return StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
}

void SetReply(EngineGlobals& g, const Str& text) {
    g.ExtensionValue3 = text;
    g.ExtensionValue3Length = StrLen(text);
}

HostMessageModuleState& HostMessageModule() {
    auto& p = G().HostMessageModule;
    if (!p) p = std::make_shared<HostMessageModuleState>();
    return *p;
}

std::int32_t HostFollowUpState() { return HostMessageModule().followUp; }
std::int32_t HostAutoSettleCode() { return HostMessageModule().autoSettleCode; }

void HostMessageStep(std::int32_t& resultClass, std::int32_t& outcome) {
    EngineGlobals& g = G();
    HostMessageModuleState& s = HostMessageModule();
    s.outcome = 0;
    s.chainRewritten = false;
    s.queuedModule = 0;
    s.result = resultClass;
    const std::int32_t resultOnEntry = resultClass;

    HostSection next = HostSection::Exit;
    switch (static_cast<char>(g.ChainSubCode)) {
        case 'A':
            s.repeat = 0;
            next = HostSection::Analysis;
            break;
        case 'C':
            next = HostSection::EntryC;
            break;
        case 'M':
            next = HostSection::EntryM;
            break;
        case 'R':
            s.a.MessageText.clear();
            next = HostSection::Finish;
            break;
        default:
            s.tFlag = g.ChainSubCode == 'T' ? -1 : 0;
            next = DefaultEntry(g, s);
            break;
    }
    // Each section names the next; the loop ends at the exit.
    for (int guard = 0; next != HostSection::Exit && guard < 64; ++guard) {
        switch (next) {
            case HostSection::Finish:
                next = Finish(g, s, true);
                break;
            case HostSection::FinishKeepKind:
                next = Finish(g, s, false);
                break;
            case HostSection::Prepare:
                next = PrepareMainPath(g, s);
                break;
            case HostSection::Checks:
                next = ChecksBeforeMessage(g, s);
                break;
            case HostSection::Header:
                next = BuildMessage(g, s);
                break;
            case HostSection::FieldLoop:
                next = BuildMessage(g, s, true);
                break;
            case HostSection::LocalAnswer:
                next = LocalAnswer(g, s);
                break;
            case HostSection::EntryC:
                next = EntryC(g, s, resultOnEntry);
                break;
            case HostSection::EntryM:
                next = EntryM(g, s);
                break;
            case HostSection::Analysis:
                next = AnalyseAnswer(g, s, false);
                break;
            case HostSection::Hooks:
                next = AnalyseAnswer(g, s, true);
                break;
            case HostSection::NextStep:
                AutoSettleExitCheck(g, s);
                next = HostSection::Exit;
                break;
            case HostSection::FollowUpSend:
                next = SendFollowUp(g, s);
                break;
            case HostSection::Download:
                next = TableDownloadAnswer(g, s);
                break;
            case HostSection::Exit:
                break;
        }
    }
    ExitStep(g, s, resultClass);
    outcome = s.outcome;
}

}  // namespace zov
