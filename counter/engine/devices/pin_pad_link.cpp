#include "devices/pin_pad_link.h"

#include "devices/customer_device.h"
#include "devices/device_state.h"
#include "devices/pin_pad_frames.h"
#include "port/serial_port.h"
#include "record/display.h"
#include "record/questions.h"
#include "record/status.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

DeviceModuleState& DeviceState() {
    EngineGlobals& g = G();
    if (!g.DeviceModule) g.DeviceModule = std::make_shared<DeviceModuleState>();
    return *g.DeviceModule;
}

namespace {

constexpr std::int32_t kKeyAfterTicks = 8, kPollTicks = 36, kCardKeyGapTicks = 5;
constexpr std::int32_t kPadPromptKind = -1;  // the pad that shows prompts

bool Cancelled() { return G().CancelRequested.load(std::memory_order_relaxed) == 1; }

bool KindFrames(std::int32_t kind) { return kind < 2 || kind >= 4; }

void OpenLink(EngineGlobals& g, DeviceModuleState& d) {
    if (g.DeviceBusyFlag != 0) return;
    closecom();
    g.DeviceBusyFlag = 0;
    const std::int32_t kind = g.AuxDeviceMode;
    std::int32_t baud = (kind == 4 || kind < 2) ? 1200 : 9600;
    Str parity = kind == 5 ? "O" : "E";
    std::int32_t port = g.AuxPortSlot;
    ComPortOpen(port, baud, parity, d.linkStatus, g.AuxPortSpec);
    if (d.linkStatus != 0) {
        std::int32_t heading = -1, code = d.linkStatus;
        ShowDeviceError(heading, code);
        return;
    }
    g.DeviceBusyFlag = -1;
    g.PinPadAtRest = 0;
}

void CloseLink(EngineGlobals& g) {
    closecom();
    g.DeviceBusyFlag = 0;
}

void SendMessage(EngineGlobals& g, DeviceModuleState& d, const Str& text) {
    g.PinPadAtRest = (text.empty() || text == "72") ? -1 : 0;
    if (g.PinPadAtRest != 0) g.PinPadArmed = 0;
    const std::int32_t kind = g.AuxDeviceMode;
    if (!KindFrames(kind) || text.empty() || g.DeviceBusyFlag == 0) return;
    // Kind 5 takes only messages beginning "0"; anything else would go out as a stale frame.
    if (kind == 5 && text[0] != '0') return;
    std::int32_t grace = -2;
    bool resend = true;
    Str waitMark;
    RtTicksSince(waitMark);
    for (;;) {
        if (resend) {
            ComFlushInput();
            d.linkBuffer = PinPadFrame(text);
            ShowStatusLine("PADSEND", MaskedPadMessage(text, kind));
            for (const char c : d.linkBuffer) comprint(Str(1, c));
            RtWaitTicks(2);
            resend = false;
        }
        Str key;
        PinPadPoll(d.linkBuffer, d.linkStatus, key);
        // Kinds -1 and 1 wait for a silent pad, and any pad may chatter: no send waits for ever.
        if (Cancelled() || RtTicksSince(waitMark) > g.PinPadWaitTicks) return;
        if (!d.linkBuffer.empty()) {
            const PadSendAnswer answer = ClassifyPadSendAnswer(d.linkBuffer[0]);
            if (answer == PadSendAnswer::kAcknowledged) return;
            if (answer == PadSendAnswer::kResend) {
                grace = -2;
                resend = true;
            }
            continue;
        }
        if (d.linkStatus != 0) {
            std::int32_t heading = -1, code = d.linkStatus;
            ShowDeviceError(heading, code);
        } else if (grace != 0) {
            grace = 0;
        } else if (kind == 0 || kind == 4 || kind == 5) {
            ShowStatus(MsgText(kMsgPadSilent));
            CloseLink(g);
            return;
        }
    }
}

// Keys typed as a card swipe: collected while they come less than 5 ticks apart; a ";" starts
// the text again (track 2 follows).
void KeyboardCardRead(Str& text) {
    Str mark, key;
    RtTicksSince(mark);
    for (;;) {
        KbdInkey(key, -1);
        if (key == Str(1, kEscChar)) break;
        if (!key.empty()) {
            if (key == ";") text.clear();
            if (key != Str(1, kCr)) text += key;
            mark.clear();
            RtTicksSince(mark);
        } else if (RtTicksSince(mark) >= kCardKeyGapTicks) {
            break;
        } else {
            RtWaitTicks(1);
        }
    }
    text = Str(1, kStx) + "xxx" + text + kEtx;
}

void ReceiveMessage(EngineGlobals& g, DeviceModuleState& d, Str& text) {
    const std::int32_t kind = g.AuxDeviceMode;
    if (kind == 2 || g.DeviceBusyFlag == 0) return;
    const std::int32_t savedKeyboard = g.EntryScreenFlag;
    g.EntryScreenFlag = -1;
    PadReceiver receiver(kind, g.FormKindG);
    Str waitMark;
    RtTicksSince(waitMark);
    d.keyText.clear();
    for (;;) {
        PinPadPoll(d.linkBuffer, d.linkStatus, d.keyText);
        PadReceiver::Step step;
        if (d.linkBuffer.empty()) {
            step = receiver.Silence();
        } else {
            step = receiver.Take(d.linkBuffer[0]);
            if (receiver.flushInput()) ComFlushInput();
            if (!receiver.reply().empty()) {
                comprint(receiver.reply());
                d.linkBuffer = receiver.reply();
                const std::int32_t error = ErrTakeFlag();
                if (error != 0) {
                    std::int32_t heading = -1, code = error;
                    ShowDeviceError(heading, code);
                    step = PadReceiver::Step::kMore;
                }
            }
        }
        if (step == PadReceiver::Step::kDone) break;
        if (d.keyText == Str(1, kEscChar) || d.keyText == "%" || d.keyText == ";") break;
        if (RtTicksSince(waitMark) > g.PinPadWaitTicks) {
            d.keyText.assign(1, kEscChar);
            break;
        }
    }
    text = receiver.text();
    if (d.keyText == ";" || d.keyText == "%") KeyboardCardRead(text);
    if (d.keyText == Str(1, kEscChar)) text.assign(1, kEscChar);
    if (text.size() > 10 && g.FormKindG != 0 && text[4] != '%' && text[4] != ';')
        text = CheckReaderText(text);
    g.EntryScreenFlag = savedKeyboard;
}

}  // namespace

void PinPadPoll(Str& character, std::int32_t& status, Str& key) {
    Str mark;
    RtTicksSince(mark);
    key.clear();
    character.clear();
    for (;;) {
        // The library has no keyboard: the caller's cancel is the one key that can end a wait.
        if (RtTicksSince(mark) > kKeyAfterTicks && Cancelled()) key.assign(1, kEscChar);
        if (ComAtEof() == 0) break;
        status = ErrTakeFlag();
        if (!key.empty() || RtTicksSince(mark) > kPollTicks || status != 0) return;
        RtWaitTicks(1);
    }
    std::int32_t one = 1;
    ComInputChars(character, one);
    ShowStatusLine("", MaskedDeviceBytes(character));
}

void PinPadExchange(Str& text, std::int32_t& mode) {
    EngineGlobals& g = G();
    if (g.AuxDeviceActive == 0 || g.AuxPortSlot == 0) return;
    DeviceModuleState& d = DeviceState();
    std::int32_t port = g.AuxPortSlot;
    ComSelectPort(port);
    switch (mode) {
        case kPadOpen:
            OpenLink(g, d);
            break;
        case kPadResetClose:
        case kPadResetKeep:
            text = (g.AuxDeviceMode == 2 || g.AuxDeviceMode == 3) ? Str() : Str("72");
            SendMessage(g, d, text);
            if (mode == kPadResetClose) CloseLink(g);
            break;
        case kPadSend:
            SendMessage(g, d, text);
            break;
        case kPadReceive:
            ReceiveMessage(g, d, text);
            break;
        case kPadDiscard:
            ComFlushInput();
            break;
        default:
            break;
    }
}

void PinPadRest() {
    EngineGlobals& g = G();
    if (g.PinPadAtRest != 0 || (g.AuxDeviceMode != 0 && g.AuxDeviceMode < 4)) return;
    Str none;
    std::int32_t mode = kPadResetKeep;
    PinPadExchange(none, mode);
    if (g.DeviceType == 2 || g.DeviceType == 4) {
        std::int32_t reset = kDeviceReset, value = 0;
        Str text;
        CustomerDevice(reset, value, text);
    }
    g.PinPadArmed = 0;
}

void PinPadReadMessage(Str& message, std::int32_t& status) {
    EngineGlobals& g = G();
    status = 0;
    if ((g.DeviceBusyFlag == 0 && g.TrainingMode != 0) || g.NoWriteMode == -1) {
        Str key;
        KbdWaitKey(90, key, g.EntryScreenFlag);
        return;
    }
    message.clear();
    if (g.DeviceBusyFlag == 0) return;
    std::int32_t mode = kPadReceive;
    PinPadExchange(message, mode);
    if (message.size() > 2) message = message.substr(1, message.size() - 2);
    if (message == Str(1, kEscChar)) {
        Str reset;
        std::int32_t close = kPadResetClose;
        PinPadExchange(reset, close);
        g.CardholderName.clear();
        ShowPromptLine();
        g.SendText.clear();
        g.OutgoingLength = 0;
        g.AccountFieldIndex = -1;
        status = 1;
        return;
    }
    if (message == Str(1, kEot)) status = -1;
}

void PinPadDisplayPrompt(Str& text, Str& command) {
    PinPadRest();
    std::int32_t mode = kPadSend;
    Str shown = "Z2" + Str(1, kSub) + text;
    PinPadExchange(shown, mode);
    Str follow = "Z" + command + "255";
    PinPadExchange(follow, mode);
}

void ShowPromptMessage(std::int32_t messageNumber, std::int32_t mode) {
    ShowMessage(MsgText(kMsgPromptPrefix) + " " + MsgText(messageNumber), 0, 0);
    if (mode != 0 && G().AuxDeviceMode == kPadPromptKind) {
        Str padText = "Z21" + MsgText(messageNumber);
        std::int32_t padMode = kPadSend;
        PinPadExchange(padText, padMode);
    }
}

}  // namespace zov
