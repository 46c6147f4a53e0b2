#include "devices/customer_device.h"

#include "config/set_file_options.h"
#include "devices/device_frames.h"
#include "devices/device_state.h"
#include "devices/pin_pad_frames.h"
#include "devices/signature.h"
#include "port/serial_port.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "record/status.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr std::int32_t kBlockLength = 220;
constexpr std::int32_t kMaxBadReplies = 3, kMaxBadPackets = 3;
constexpr char kPadNextPacket = 5, kPadRepeatPacket = 6, kPadAcknowledge = 10;

bool Cancelled() { return G().CancelRequested.load(std::memory_order_relaxed) == 1; }

std::int32_t Code(const Str& s, std::size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

void ShowError(std::int32_t status) {
    std::int32_t kind = -1, code = status;
    ShowDeviceError(kind, code);
}

void SendByte(char c) {
    Str frame(1, c);
    std::int32_t status = 0;
    DeviceSendFrame(frame, status);
}

void ClosePort(DeviceModuleState& d) {
    closecom();
    d.open = 0;
}

// Waits for a reply byte: true when one is pending; a port error ends the wait with the device
// status set.
bool WaitReplyByte(DeviceModuleState& d) {
    Str mark;
    RtTicksSince(mark);
    for (;;) {
        if (ComAtEof() == 0) return true;
        d.status = ErrTakeFlag();
        if (d.status != 0 || RtTicksSince(mark) > kDeviceReplyTicks || Cancelled()) return false;
        RtWaitTicks(1);
    }
}

void SendCommand(EngineGlobals& g, DeviceModuleState& d, Str& text) {
    const std::int32_t type = g.DeviceType;
    if (text.empty() || d.open == 0) return;
    Str command = text;
    const std::int32_t first = Code(command, 0);
    const bool wantReply = type == 4 ? (first == 0xE2 || first == 0xE5 || first == 0xE6)
                                     : (command == "B" || command[0] == 'c');
    for (;;) {  // a two-part type-4 reply runs the exchange again
        std::int32_t port = d.portSlot;
        ComSelectPort(port);
        bool retryLeft = true, resend = true, restart = false;
        std::int32_t blockPos = 3, blockNumber = 0, count = 0, length = 0, badReplies = 0;
        const bool longCommand = StrLen(command) > kBlockLength;
        Str reply;
        for (;;) {
            if (resend) {
                if (longCommand) {
                    d.lastFrame = Str(1, command[0]) + static_cast<char>(blockNumber) +
                                  StrMid(command, blockPos, kBlockLength);
                    RtWaitTicks(4);
                } else {
                    d.lastFrame = command;
                }
                std::int32_t status = 0;
                DeviceSendFrame(d.lastFrame, status);
                // Commands below 16 (the upload and the line feed) are answered by what follows.
                if (first < 16) return;
                resend = false;
                count = 0;
                reply.clear();
            }
            const bool pending = WaitReplyByte(d);
            const std::int32_t headerPos = type == 4 ? 1 : 4;
            if (!pending) {
                if (d.status != 0) ShowError(d.status);
                if (retryLeft) {
                    retryLeft = false;
                    continue;
                }
                ClosePort(d);
                return;
            }
            Str byte;
            std::int32_t one = 1;
            ComInputChars(byte, one);
            ShowStatusLine("", MaskedDeviceBytes(byte));
            if (byte.empty()) continue;
            const std::int32_t b = Code(byte, 0);
            reply += byte;
            ++count;
            if (count == headerPos) {
                const bool accepted = type == 4 ? (b == first || b == 0xF0) : b == 0x00;
                if (accepted) {
                    if ((type == 4 && b == 0xF0) || !wantReply) {
                        text = byte;
                        if (type != 4) SendByte(kPadAcknowledge);
                        return;
                    }
                } else if (b >= 0x40) {
                    if (longCommand && blockPos <= StrLen(command)) {
                        ++blockNumber;
                        blockPos += kBlockLength;
                    } else if (!wantReply) {
                        return;
                    }
                }
                resend = !wantReply;
            } else if (count == 2) {
                length = b;
            } else if (count == 3 && type != 4) {
                length += b * 256;
            } else if (count > headerPos && count >= length) {
                if (type != 4 &&
                    !DeviceReplyCheckOk(reply.substr(0, static_cast<std::size_t>(length)))) {
                    if (++badReplies > kMaxBadReplies) {
                        ClosePort(d);
                        return;
                    }
                    resend = true;
                    continue;
                }
                if (count > 6) {
                    if (type == 4) {
                        const Str data = StrMid(reply, 4, length - 3);
                        if (first == 0xE6) {
                            if (Code(command, 1) == 2) {
                                command[1] = '\x01';
                                d.firstPart = data;
                                restart = true;
                            } else {
                                text = data + "?;" + d.firstPart;
                            }
                        }
                    } else {
                        text = StrMid(reply, 6, length - 6);
                    }
                } else {
                    text = reply;
                }
                break;
            }
        }
        if (!restart) return;
    }
}

void OpenDevice(EngineGlobals& g, DeviceModuleState& d) {
    if (d.open != 0 || d.portSlot == 0) return;
    std::int32_t port = d.portSlot;
    if (d.firstOpenBaud == 0) {
        d.firstOpenBaud = g.DeviceType == 2 ? 19200 : 9600;
        Str parity = "N";
        d.status = 0;
        ComPortOpen(port, d.firstOpenBaud, parity, d.status, d.portText);
        d.firstOpenBaud = -1;
    } else {
        ComSelectPort(port);
    }
    if (d.status != 0) {
        ShowError(d.status);
        return;
    }
    d.open = -1;
    const std::int32_t type = g.DeviceType;
    if (type == 1 || type == 2 || type == 4) {
        Str start = type == 4 ? Str(1, '\xEA') : Str("1");
        SendCommand(g, d, start);
    }
}

void PrintSignature(EngineGlobals& g, std::int32_t value) {
    const Str& strokes = g.ExtensionValue5;
    if (StrLen(strokes) <= kNoSignatureLength) return;
    const SignatureImage image = RasteriseSignature(strokes, g.PrinterKind);
    if (value == 0) return;
    RtOutPort(value, 255);
    // One write of the whole image: the printer layer flushes every write.
    Str bytes;
    for (const PrinterPiece& piece : SignaturePrinterOutput(image, g.PrinterKind)) {
        bytes += piece.text;
        if (piece.lineEnd) bytes += "\r\n";
    }
    std::int32_t write = -1, noLineEnd = 0;
    PrinterOutput(write, bytes, noLineEnd);
}

// Keys of the capture (keyboard only, or also the keystroke script): Esc after the caller's
// cancel.
Str CaptureKey(std::int32_t keyboardOnly) {
    Str key;
    KbdInkey(key, keyboardOnly);
    if (key.empty() && Cancelled()) key.assign(1, kEscChar);
    return key;
}

// Collects the packets after the upload command; the signature data gets their payloads.
// False when the capture is to end without a signature.
bool CollectPackets(EngineGlobals& g, DeviceModuleState& d) {
    SignaturePacket packet;
    std::int32_t badPackets = 0;
    std::size_t taken = 0;
    Str mark;
    RtTicksSince(mark);
    for (;;) {
        if (CaptureKey(-1) == Str(1, kEscChar)) {
            SendByte(kPadAcknowledge);
            g.ExtensionValue5.clear();
            return false;
        }
        std::int32_t port = d.portSlot;
        ComSelectPort(port);
        if (ComAtEof() != 0) {
            if (RtTicksSince(mark) > kDeviceReplyTicks) {
                g.ExtensionValue5.clear();
                return false;
            }
            RtWaitTicks(1);
            continue;
        }
        mark.clear();
        RtTicksSince(mark);
        Str byte;
        std::int32_t one = 1;
        ComInputChars(byte, one);
        if (byte.empty()) continue;
        if (++taken > d.signatureLimit) {
            // No pad's signature is this long: the pad is stopped rather than read on.
            SendByte(kPadAcknowledge);
            g.ExtensionValue5.clear();
            d.status = kDeviceSignatureTooLong;
            ShowError(d.status);
            return false;
        }
        ShowStatusLine("", MaskedDeviceBytes(byte));
        const SignaturePacket::Step step = packet.Take(byte[0]);
        if (step == SignaturePacket::Step::kMore) continue;
        if (step == SignaturePacket::Step::kBad) {
            if (++badPackets > kMaxBadPackets) {
                g.ExtensionValue5.clear();
                return false;
            }
            SendByte(kPadRepeatPacket);
            packet.Clear();
            continue;
        }
        badPackets = 0;
        g.ExtensionValue5 += packet.payload();
        const std::int32_t status = packet.status();
        if (status == 0x80) {
            SendByte(kPadNextPacket);
            packet.Clear();
            continue;
        }
        if (status != 0x00) g.ExtensionValue5.assign(1, static_cast<char>(status));
        return true;
    }
}

void PadCapture(EngineGlobals& g, DeviceModuleState& d, Str& text) {
    const Str prompt = g.ExtensionValue5;
    const std::int32_t type = g.DeviceType;
    for (;;) {
        const Str parameters =
            type == 1 ? Str(1, '\xFF')
                      : Str{'\0', '\0', '\0', '\x14', '\x05', '\x07', kFieldSeparator} + prompt;
        text = type == 4 ? Str(1, '\xE0') : Str(1, '\x11') + parameters;
        SendCommand(g, d, text);
        const std::int32_t savedScreen = g.EntryScreenFlag;
        g.EntryScreenFlag = -1;
        const std::int32_t answer = AskClerk(kMsgSignatureQuestion);
        g.EntryScreenFlag = savedScreen;
        g.ExtensionValue5.clear();
        if (answer != kClerkYes) return;
        text = type == 4 ? Str{'\xE2', ' ', ' ', '\0', '\x01'} : Str(1, '\x02');
        SendCommand(g, d, text);
        if (d.open == 0) return;
        if (!CollectPackets(g, d)) return;
        if (StrLen(g.ExtensionValue5) > kNoSignatureLength) break;
    }
    g.ExtensionValue5 = ConvertPadSignature(g.ExtensionValue5, type);
}

void TabletCapture(EngineGlobals& g, const bool console) {
    comprint(Str(1, '\xC1'));
    const Str prompt = g.ExtensionValue5;
    if (console)
        std::printf("%s%s", MsgText(kMsgSignatureQuestion).c_str(), "?(Y/N) ");
    else
        ShowMessageNum(kMsgSignatureQuestion, -1, 0);
    for (;;) {
        g.ExtensionValue5.clear();
        TabletEncoder encoder;
        Str packet, mark;
        RtTicksSince(mark);
        Str key;
        for (;;) {
            key = StrUpper(CaptureKey(0));
            if (key == "Y" || key == "N" || key == Str(1, kEscChar)) break;
            if (ComAtEof() != 0) {
                // A tablet left alone ends the capture unsigned.
                if (RtTicksSince(mark) > kDeviceReplyTicks) {
                    key.assign(1, kEscChar);
                    break;
                }
                RtWaitTicks(1);
                continue;
            }
            mark.clear();
            RtTicksSince(mark);
            Str byte;
            std::int32_t one = 1;
            ComInputChars(byte, one);
            if (byte.empty()) continue;
            if (packet.empty() && Code(byte, 0) <= 0x7E) continue;
            packet += byte;
            if (packet.size() < 5) continue;
            g.ExtensionValue5 += encoder.Take(packet, g.ExtensionValue5);
            packet.clear();
        }
        if (key == "Y") return;
        if (key == Str(1, kEscChar)) {
            g.ExtensionValue5.clear();
            return;
        }
        if (console) {
            for (const Str& line : [&] {
                     std::vector<Str> lines;
                     Str rest = StrMidFrom(prompt, 5);
                     std::size_t at = 0;
                     while (at < rest.size()) {
                         const std::size_t end = rest.find('\0', at);
                         if (end == Str::npos) break;
                         Str piece = rest.substr(at, end - at);
                         lines.push_back(piece.size() > 3 ? piece.substr(0, piece.size() - 3)
                                                          : Str());
                         at = end + 1;
                     }
                     return lines;
                 }())
                std::printf("%s\n", line.c_str());
        } else {
            ShowMessageNum(kMsgSignatureQuestion, -1, 0);
        }
    }
}

}  // namespace

void DeviceSendFrame(Str& frame, std::int32_t& status) {
    const EngineGlobals& g = G();
    ComFlushInput();
    frame = DeviceFrame(frame, g.DeviceType);
    if (g.DeviceType == 4) {
        comprint(frame);
    } else {
        for (const char c : frame) comprint(Str(1, c));
    }
    status = ErrTakeFlag();
    Str key;
    KbdWaitKey(StrLen(frame) / 40 + 2, key, 0);
    if (status != 0) ShowError(status);
}

void ShowDeviceError(std::int32_t& kind, std::int32_t& code) {
    Str detail;
    if (code <= -1 && code >= -9)
        detail = MsgText(kMsgDeviceErrorFirst + (-1 - code));
    else if (code == -13)
        detail = MsgText(kMsgDeviceErrorLast);
    else
        detail = StrFromInt(-code);
    const std::int32_t heading = kind == 0 ? kMsgDeviceHeading : kMsgDeviceError;
    ShowMessage(MsgText(heading) + " " + MsgText(kMsgDeviceWord) + ": " + detail, -1, 0);
}

void CaptureSignature(Str& text) {
    EngineGlobals& g = G();
    DeviceModuleState& d = DeviceState();
    std::int32_t open = kDeviceOpen, value = 0;
    Str none;
    CustomerDevice(open, value, none);
    if (d.open == 0) return;
    const bool console = (g.DeviceType == 1 || g.DeviceType == 3) && g.ScrGraphicsOff == 0;
    if (g.DeviceType == 3)
        TabletCapture(g, console);
    else
        PadCapture(g, d, text);
    if (console) {
        std::int32_t reset = kDeviceReset;
        Str scratch;
        CustomerDevice(reset, value, scratch);
    }
    text.clear();
}

std::int32_t SignatureByte(std::int32_t& position) {
    const Str& s = G().ExtensionValue5;
    return position >= 1 && position <= StrLen(s)
               ? static_cast<unsigned char>(s[static_cast<std::size_t>(position - 1)])
               : 0;
}

void CustomerDevice(std::int32_t& mode, std::int32_t& value, Str& text) {
    EngineGlobals& g = G();
    DeviceModuleState& d = DeviceState();
    switch (mode) {
        case kDeviceConfigure: {
            d.portText = g.FieldValueArray[12];
            std::int32_t otherSlot = 0, flag = Code(text, 0);
            PortSpecSelect(d.portText, value, d.portSlot, otherSlot, flag);
            mode = d.portSlot;
            return;
        }
        case kDeviceReset: {
            const std::int32_t type = g.DeviceType;
            if (type == 4)
                text.assign(1, '\xEA');
            else if (type == 1 || type == 2)
                text = Str{'\x22', '\x06', '\x08'};
            else
                text.clear();
            SendCommand(g, d, text);
            return;
        }
        case kDeviceOpen:
            OpenDevice(g, d);
            return;
        case kDeviceSend:
            SendCommand(g, d, text);
            return;
        case kDeviceCapture:
            CaptureSignature(text);
            return;
        default:
            PrintSignature(g, value);
            return;
    }
}

}  // namespace zov
