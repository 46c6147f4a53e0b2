#include "hostmsg/compose.h"

#include <memory>

#include "host/session.h"
#include "hostmsg/framing.h"
#include "hostmsg/host_codes.h"
#include "hostmsg/local_replies.h"
#include "hostmsg/message_log.h"
#include "hostmsg/param_download.h"
#include "hostmsg/transaction_snapshots.h"
#include "port/trace.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "record/status.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {

// What one exchange keeps between its send half and its reply half.
struct ComposeModuleState {
    HostMessageParts parts;
    Str reply;
    std::int32_t replyLength = 0;
    std::int32_t keyboardOnEntry = 0;
    std::int32_t repeatFlag = 0;
    std::int32_t continueFlag = 0;
    std::int32_t reportKind = 0, secondPort = 0;
    std::int32_t savedPort = 0;
    Str savedPortSettings;
    Str savedPMessage;     // processor "P" message set aside by an "A Cr" step
    Str downloadOriginal;  // the transaction sent again after a parameter download
};

namespace {

constexpr char kEsc = 27;

ComposeModuleState& Module() {
    auto& p = G().ComposeModule;
    if (!p) p = std::make_shared<ComposeModuleState>();
    return *p;
}

bool OptionD() { return G().TrainingMode != 0; }

bool IsSecondPortKind(std::int32_t k) { return k == 1 || k == 2; }

void Preparation(ComposeModuleState& m) {
    EngineGlobals& g = G();
    m.parts.slotText2 = StrStore5x12(2, g.CardTypeSlot);
    m.parts.slotText4 = StrStore5x12(4, g.CardTypeSlot);
    Str now;
    m.parts.timeStamp = DateToKey(g.TodayText) + TimeToKey(now);
    m.reportKind = g.MessageKind >= 12 && g.MessageKind <= 14 ? -1 : 0;
    m.secondPort = IsSecondPortKind(g.MessageKind) ? -1 : 0;
}

void LineSetUp(ComposeModuleState& m) {
    EngineGlobals& g = G();
    auto& b = g.HostSessionBlock;
    const std::int32_t slot = g.CardTypeSlot;
    m.continueFlag = 0;
    m.reply.clear();
    m.replyLength = 0;
    b.ResultCode = -1;
    std::int32_t lineMode = 0;
    if (g.SettlementPhase != 0)
        lineMode = 1;
    else if (g.MessageKind == 4 || m.reportKind != 0)
        lineMode = 2;
    m.parts.lineProtocol = StrLeft(StrStore3x2A(slot, 0, 0), 2);
    // The line mode's own row, empty or not: a settlement never dials with the sale's number or
    // speed left from an earlier exchange of the same process.
    for (std::size_t i = 0; i < 2; ++i) {
        g.LineNumberTexts[i] = StrStore3x2B(slot, lineMode, static_cast<std::int32_t>(i));
        g.LineConnectTexts[i] = StrStore3x2A(slot, lineMode, static_cast<std::int32_t>(i));
    }
    const char letter = static_cast<char>(g.CurrentProcessorCode);
    const bool settling = g.SettlementPhase != 0;
    const bool noEven =
        g.OneKBlockSwitch != 0 || (letter == 'e' && g.FormKindC != 0) ||
        (settling && (letter == 'I' ||
                      (letter == '4' && (g.ArchiveCaSwitch == 1 || g.SignatureLinesOff != 0))));
    b.ParityText = noEven ? "N" : "E";
    std::int32_t speed = 0;
    if (m.secondPort != 0)
        speed = IntStore3x4(0, 2, 0);
    else
        speed = IntStore3x4(slot, lineMode, 0);
    b.LineBaudRates = {speed, speed};
    b.PortNumber = g.HostPortSlot;
    // The set file's modem commands and answer wait, where it gives them, are the session's.
    if (!g.ModemInitString.empty()) b.ModemCommand = g.ModemInitString;
    if (g.HostWaitTicks != 0) b.AnswerWait = g.HostWaitTicks;
    if (g.MessageRow == 0) {
        const std::int32_t top = g.ScreenTopRow + g.DrawingFlag;
        g.MessageRow = top >= 20 ? 23 : top + 4;
    }
}

// Kinds 1 and 2 talk on the PIN pad's port for the time of the exchange.
void SwapSecondPort(ComposeModuleState& m, bool enter) {
    auto& b = G().HostSessionBlock;
    if (enter) {
        m.savedPort = b.PortNumber;
        b.PortNumber = G().AuxPortSlot;
    } else {
        b.PortNumber = m.savedPort;
    }
}

void FillSession(ComposeModuleState& m) {
    EngineGlobals& g = G();
    auto& b = g.HostSessionBlock;
    b.Kind = g.MessageKind;
    b.RequestText = m.parts.message;
    b.RequestLength = m.parts.length;
    b.HostCode = ProcessorCodeText();
    b.TransactionCode = g.WorkString;
    b.BatchMode = g.SettlementPhase;
    b.SecondHostLetter = g.BatchProcessorCode;
    b.VariantFlag = g.FormKindG;
    b.CaptureFlag = (g.OptionsField5Mode == 1 || g.OptionsField5Mode == 2) && g.StepChainFlag == 0
                        ? 0
                        : g.StepChainFlagB;
    b.SecondCaptureFlag =
        (g.OptionsField5Mode == 1 || g.OptionsField5Mode == 2) && g.StepChainFlag == 0
            ? -1
            : (g.OptionsField5Mode == -1 ? g.StepChainFlag : 0);
    b.CollectAnswers = (g.ComposeSwitchP != 0 && g.ReplyQueueSwitch != 0 && g.QueuedRecordCount > 0)
                           ? 1
                           : g.ReplyQueueSwitch;
}

bool LogOn() { return G().MessageLogOption != 0 || G().TraceLevel != 0; }

// Stands in for the host's delay while the reply is made locally; true when the clerk pressed
// Esc (the reply is then message 106 and the routine ends).
bool LocalDelay(ComposeModuleState& m) {
    EngineGlobals& g = G();
    if (g.SettlementPhase >= 1 || m.keyboardOnEntry == 0 ||
        (g.KeyboardField0Mode == 3 && g.ResidentInterrupt == 172))
        return false;
    const bool quick = g.StepChainFlag != 0 || m.repeatFlag != 0;
    for (std::int32_t msg = quick ? 109 : 114; msg >= 109; msg -= 5) {
        ShowMessageNum(msg, 0, 0);
        Str key;
        const std::int32_t limit = m.repeatFlag != 0 ? 18 : 60;
        KbdWaitKey(limit, key, 1);
        if (key.size() == 1 && key[0] == kEsc) {
            const Str text = MsgText(106);
            g.ExtensionValue3 = text;
            g.ExtensionValue3Length = static_cast<std::int32_t>(text.size());
            g.HostSessionBlock.ResultCode = 0;
            g.MessageKind = 9;
            return true;
        }
    }
    if ((g.StepChainFlag != 0 && g.StepChainFlagB == 0) || g.MessageKind == 8) m.repeatFlag = -1;
    return false;
}

enum class Next { Done, SendFramed, Restart };
enum class Stage { Compose, FrameOnly, SendOnly, Resend };

Next ReplySide(ComposeModuleState& m);

FrameContext CurrentFrameContext(const ComposeModuleState& m) {
    FrameContext ctx;
    ctx.processor = static_cast<char>(G().CurrentProcessorCode);
    ctx.foodOrBar = G().IndustryFoodOrBar != 0;
    ctx.entryKindC = G().FormKindC != 0;
    ctx.lineProtocol = m.parts.lineProtocol;
    return ctx;
}

// Steps 2 to 6 of the normal composition: line set-up, body, code and header, frame, session
// and reply; again from the line set-up while a parameter download goes on.
void Exchange(ComposeModuleState& m, Stage stage) {
    EngineGlobals& g = G();
    for (;;) {
        // The "960" request of a parameter download is framed and sent on the line as it is;
        // after the download the transaction goes again with the new settings.
        if (stage == Stage::Compose || stage == Stage::Resend) LineSetUp(m);
        if (stage == Stage::Resend) {
            m.parts.message = m.downloadOriginal;
            m.parts.length = static_cast<std::int32_t>(m.parts.message.size());
        } else if (stage == Stage::FrameOnly) {
            m.parts.length = static_cast<std::int32_t>(m.parts.message.size());
            FrameMessage(m.parts.message, m.parts.length, CurrentFrameContext(m));
        } else if (stage == Stage::Compose) {
            const std::int32_t k = g.MessageKind;
            if (k != 11) {
                m.parts.message = g.SendText;
                m.parts.length = g.OutgoingLength > 0
                                     ? g.OutgoingLength
                                     : static_cast<std::int32_t>(g.SendText.size());
                if (m.parts.length < static_cast<std::int32_t>(m.parts.message.size()))
                    m.parts.message.resize(static_cast<std::size_t>(m.parts.length));
                g.SendText.clear();
            }
            if (g.ChainSubCode == 'r' && !m.savedPMessage.empty()) {
                m.parts.message = m.savedPMessage;
                m.parts.length = static_cast<std::int32_t>(m.parts.message.size());
                m.savedPMessage.clear();
            }
            m.parts.header.clear();
            if (k != 11 && k != 16 && k != 17) {
                if (ComposeCodeAndHeader(m.parts) != 0) {
                    m.savedPMessage = m.parts.message;
                    g.ProgramChain = "A Cr" + g.ProgramChain;
                    return;
                }
            }
            // Kind 2 is the poll of the remote system the engine serves: the session sends its
            // ENQ as the one character it is, the poll the remote answers with its request.
            if (k != 2 && k != 16 && k != 17) {
                AssembleHostMessage(m.parts);
            }
        }
        // Hand-off to the session.
        const std::int32_t k = g.MessageKind;
        FillSession(m);
        RtPoolError(3);
        if (k != 5) {
            ShowStatusLine("SEND MESSAGE:",
                           TraceMaskSecrets(m.parts.message) + StrFromInt(m.parts.length));
        }
        if (LogOn()) AppendMessageLog(m.parts.message, m.parts.length);
        const bool runSession = k == 4 || IsSecondPortKind(k) || !OptionD();
        if (runSession) {
            const bool toDriver = g.ResidentInterrupt == 172 && k != 16 &&
                                  (g.KeyboardField0Mode == 4 ||
                                   (g.MessagesSuppressed != 0 && g.StationKindLetter == 'B' &&
                                    (g.TraceLevel != 0 || g.EntryScreenFlag == 0)));
            if (toDriver) {
                if (g.EntryScreenFlag != 0) ScrSaveRestore(4);
                g.ProgramChain = "Q CR" + g.ProgramChain;
                return;
            }
            if (m.parts.length > kMaxSentMessage && k != kFileTransferKind) {
                m.parts.message.clear();
                m.parts.length = 0;
                g.HostSessionBlock.RequestText.clear();
                g.HostSessionBlock.RequestLength = 0;
            } else {
                if (IsSecondPortKind(k)) SwapSecondPort(m, true);
                std::int32_t pause = 0, resume = 0;
                HostSessionRun(pause, resume);
                // Entry "E" and the file transfer go by whether the session left the line up.
                g.SessionLineState = g.HostSessionBlock.LineUp;
                // The transfer and download programs go by whether the host still answers.
                g.HostLinkUp = g.HostSessionBlock.LineUp;
            }
        } else {
            g.HostSessionBlock.RequestText.clear();
            g.HostSessionBlock.RequestLength = 0;
        }
        const Next next = ReplySide(m);
        if (next == Next::Done) return;
        stage = next == Next::SendFramed ? Stage::FrameOnly : Stage::Resend;
    }
}

Next ReplySide(ComposeModuleState& m) {
    EngineGlobals& g = G();
    auto& b = g.HostSessionBlock;
    g.EntryScreenFlag = m.keyboardOnEntry;
    if (g.MessageKind == 15) {
        m.repeatFlag = 0;
        return Next::Done;
    }
    m.replyLength = std::max(0, b.RequestLength);
    m.reply = StrLeft(b.RequestText, m.replyLength);
    if (m.reply == m.parts.message) {  // an echo of what was sent is no reply
        m.reply.clear();
        m.replyLength = 0;
    }
    const std::int32_t kind = g.MessageKind;
    g.MessageKind = b.Kind;
    if (OptionD() && kind != 4 && kind != 5 && !IsSecondPortKind(kind)) {
        if (LocalDelay(m)) return Next::Done;
        const bool skip =
            g.SettlementPhase == -1 || g.SettlementPhase == 1 ||
            (g.QueuedRecordCount < 3 && g.ReplyQueueSwitch != 0 && g.StepChainFlagB == 0);
        if (!skip) {
            if (g.QueuedRecordCount > 0 && g.ReplyQueueSwitch != 0) {
                Str key = g.ExtensionValue6;
                std::int32_t mode = kQueuePoll;
                TransactionSaveQueue(key, mode);
            }
            Str local = m.parts.header;
            ParseProcessorResponse(local);
            m.parts.header = local;
            m.reply = local;
            m.replyLength = static_cast<std::int32_t>(local.size());
        }
        b.ResultCode = -1;
    }
    if (LogOn()) AppendMessageLog(m.reply, m.replyLength);
    if (IsSecondPortKind(kind)) SwapSecondPort(m, false);
    // Parameter download (processor "Y").
    const Str sent = m.parts.message;
    if (ParamDownloadRequest(m.reply, m.parts.message, m.continueFlag) != 0) {
        m.downloadOriginal = sent;
        return Next::SendFramed;
    }
    if (ParamDownloadAnswer(m.reply, m.replyLength, m.continueFlag) == 1) {
        return Next::Restart;
    }
    if (b.ResultCode >= 0 && m.reply.empty()) {
        m.reply = MsgText(104);
        if (b.ResultCode >= 1) m.reply += " " + MsgText(100 + b.ResultCode);
        m.replyLength = static_cast<std::int32_t>(m.reply.size());
        b.ResultCode = -1;
    }
    if (g.MessageKind != 5) {
        g.ExtensionValue3 = m.reply;
        g.ExtensionValue3Length = m.replyLength;
        g.SendText = m.parts.message;
        g.OutgoingLength = 0;
        if (m.parts.length > kMaxKeptMessage) {
            m.parts.message.clear();
            m.parts.length = 0;
        }
    }
    m.reply.clear();
    return Next::Done;
}

}  // namespace

Str LastSentHostMessage() { return Module().parts.message; }

std::int32_t HostReplyContinues() { return Module().continueFlag; }

void ComposeHostMessage() {
    EngineGlobals& g = G();
    ComposeModuleState& m = Module();
    if (g.CardTypeSlot >= 12) g.CardTypeSlot = 0;
    const char entry = static_cast<char>(g.ChainSubCode);
    switch (entry) {
        case 'E':
            if (OptionD() || (g.KeyboardField0Mode == 4 && g.ResidentInterrupt == 172) ||
                g.SessionLineState == 0)
                return;
            m.keyboardOnEntry = g.EntryScreenFlag;
            m.repeatFlag = 0;
            g.MessageKind = 15;
            g.HostSessionBlock.PortNumber = g.HostPortSlot;
            m.parts.message = " ";
            m.parts.length = 1;
            Exchange(m, Stage::SendOnly);
            return;
        case 'R':
            if (g.EntryScreenFlag != 0) ScrSaveRestore(5);
            switch (ReplySide(m)) {  // a download that goes on
                case Next::SendFramed:
                    Exchange(m, Stage::FrameOnly);
                    break;
                case Next::Restart:
                    Exchange(m, Stage::Resend);
                    break;
                case Next::Done:
                    break;
            }
            return;
        case 'S':
            if (OptionD()) {
                ShowMessageNum(102, 0, 0);
                return;
            }
            g.MessageKind = 11;
            m.parts.message = " ";
            m.parts.length = 1;
            break;
        case 'P':
            g.MessageKind = 5;
            break;
        default:
            break;
    }
    m.keyboardOnEntry = g.EntryScreenFlag;
    if (g.MessageKind != 16) Preparation(m);
    Exchange(m, Stage::Compose);
}

}  // namespace zov
