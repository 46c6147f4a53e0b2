#include "devices/pin_pad_dialogue.h"

#include "config/account_check.h"
#include "devices/customer_device.h"
#include "devices/pin_pad_frames.h"
#include "devices/pin_pad_link.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr std::size_t kFields = 27;
constexpr std::int32_t kTrackMinLength = 26;

Str& Field(EngineGlobals& g, std::int32_t i) {
    static Str none;
    if (i < 0 || static_cast<std::size_t>(i) >= kFields) {
        none.clear();
        return none;
    }
    return g.FieldValueArray[static_cast<std::size_t>(i)];
}

void Send(const Str& message) {
    Str text = message;
    std::int32_t mode = kPadSend;
    PinPadExchange(text, mode);
}

void DeviceSend(const Str& bytes) {
    Str text = bytes;
    std::int32_t mode = kDeviceSend, value = 0;
    CustomerDevice(mode, value, text);
}

bool IntegratedDevice(const EngineGlobals& g) { return g.DeviceType == 2 || g.DeviceType == 4; }

Str DecimalPointText(const EngineGlobals& g) {
    return g.FormatSettings[31].empty() ? Str(".") : StrLeft(g.FormatSettings[31], 1);
}

Str BeforeBlank(const Str& text) {
    const std::size_t blank = text.find(' ');
    return blank != Str::npos && blank > 0 ? text.substr(0, blank) : text;
}

// Digits packed two to a byte, read as hexadecimal; the last pair padded with "0".
Str PackDigits(Str digits) {
    if (digits.size() % 2 != 0) digits += '0';
    Str out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out += static_cast<char>(StrValInt("&H" + digits.substr(i, 2)));
    return out;
}

// Keys of an integrated device: collected until the text has more than `enough` characters
// (a carriage return ends a line that is too short and starts it again); Esc when no key comes.
Str DeviceKeys(Str start, std::size_t enough) {
    Str text = start;
    for (;;) {
        Str key;
        KbdInkey(key, 0);
        if (key.empty() || key == Str(1, kEscChar)) return Str(1, kEscChar);
        if (key == Str(1, kCr)) {
            if (text.size() > enough) return text;
            text = start;
            continue;
        }
        text += key;
        if (text.size() > enough) return text;
    }
}

// The card text of a pad or device read: the account into its field and the track without
// sentinels into field FormFieldTotal + 3. False (message 172) when no host takes the card.
bool TakeCard(EngineGlobals& g, const Str& reply) {
    g.CardTypeName.clear();
    Str track, account;
    if (StrLen(reply) >= kTrackMinLength) {
        track = reply.substr(3);
        const std::size_t both = track.find("?;");
        if (both != Str::npos) track = track.substr(both + 1);
        if (!track.empty() && track[0] == ';') {
            track = track.substr(1);
            const std::size_t end = track.find('?');
            if (end != Str::npos) track = track.substr(0, end);
        }
        account = track;
        const std::int32_t equals = StrFind(track, "=");
        if (equals - 1 > 9) {
            account = StrLeft(track, equals - 1);
            AccountNumberCheck(account);
        }
    }
    if (g.CardTypeName.empty()) {
        ShowMessageNum(kMsgPadCardRefused, 0, 0);
        return false;
    }
    Field(g, g.AccountFieldIndex) = account;
    if (!track.empty() && track.back() == '?') track.pop_back();
    Field(g, g.FormFieldTotal + 3) = track;
    return true;
}

Str HexOf(const Str& text) {
    static const char* const digits = "0123456789ABCDEF";
    Str out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

void CenterLine40(Str& result, const Str& text) {
    const std::int32_t blanks = (40 - StrLen(text)) / 2;
    result = Str(3, kCr) + Str(static_cast<std::size_t>(blanks > 0 ? blanks : 0), ' ') + text;
}

void PinPadArm(std::int32_t& flag) {
    EngineGlobals& g = G();
    const std::int32_t a = g.AccountFieldIndex, f = g.CurrentField, kind = g.AuxDeviceMode;
    if (a > f) flag = 0;
    Str none;
    std::int32_t open = kPadOpen;
    const bool wasOpen = g.DeviceBusyFlag != 0;
    PinPadExchange(none, open);
    // A port opened just now leaves the pad as the last request or the power-up left it: the
    // open clears the at-rest mark, so without this a pad reset and closed at the end of the
    // request before would never be asked for a card.
    const bool opened = !wasOpen && g.DeviceBusyFlag != 0;
    const bool cardRead =
        ((kind == 0 || kind == 2 || kind >= 4 || a == f) && a >= f && flag == 0) ||
        (IntegratedDevice(g) && g.FormKindG != 0);
    if (!cardRead) {
        if (kind == -1 && g.DrawingFlag > f) {
            Send("Q41");
            Send("Z2" + Str(1, kSub) +
                 (f >= 0 && f < 21 ? g.FieldLabels[static_cast<std::size_t>(f)] : Str()));
            Send("Z501000");
            g.PinPadArmed = 0;
        } else {
            PinPadRest();
        }
        return;
    }
    if (g.PinPadArmed != 0) return;
    if (kind != 2 && ((kind == -1 && a == f) || g.PinPadAtRest != 0 || opened)) {
        PinPadRest();
        Send("Q40");
        Send("Q1");
        g.PinPadArmed = -1;
    }
    if (!IntegratedDevice(g)) return;
    std::int32_t deviceOpen = kDeviceOpen, value = 0;
    Str text;
    CustomerDevice(deviceOpen, value, text);
    std::int32_t nameMode = 0;
    Str banner, line;
    for (const Str& piece :
         {FormatSetting(1), g.TodayText, MenuItemText(nameMode, g.FormMenu, g.FormItem),
          MsgText(7) + g.SpaceText + MsgText(kMsgPadSwipe)}) {
        CenterLine40(line, piece);
        banner += line;
    }
    if (g.DeviceType == 2) {
        DeviceSend(Str("3") + '\x02');
        DeviceSend("2" + banner);
        RtWaitTicks(2);
        DeviceSend(Str("A") + '\x04' + '\x01');
    } else {
        const Str swipe = MsgText(kMsgPadSwipe);
        DeviceSend(Str(1, '\xE4'));
        DeviceSend(Str{'\xE7', static_cast<char>((swipe.size() + 9) % 256), '\0', '\x01'} +
                   Str(6, '\0') + swipe);
        DeviceSend(Str(1, '\xEB'));
    }
    g.PinPadArmed = -1;
}

void PinPadWorkingKey(Str& key, std::int32_t& slot) {
    const EngineGlobals& g = G();
    const bool inRange = slot >= 0 && slot < 12;
    const char letter =
        inRange ? static_cast<char>(g.AuthProcessorLetters[static_cast<std::size_t>(slot)]) : '\0';
    const Str setting = inRange ? StrStore5x12(2, slot) : Str();
    key.clear();
    std::int32_t message = 0;
    switch (letter) {
        case '4':
            key = StrLeft(setting, 17);
            break;
        case 'Q':
            key = StrMid(setting, 7, 16);
            break;
        case 'o':
        case 'u':
            key = StrMid(setting, 11, 16);
            break;
        case 'r':
            key = setting;
            if (setting.empty()) message = 556;
            break;
        case 'M':
            key = StrLeft(MsgText(kMsgKeyLetterM), 16);
            break;
        case 'y':
            key = StrLeft(MsgText(kMsgKeyLetterY), 16);
            break;
        case 'E':
            message = 550;
            break;
        case 'G':
            message = 551;
            break;
        case 'D':
            message = 554;
            break;
        case 'l':
            message = 555;
            break;
        case 'g':
            message = 560;
            break;
        default:
            message = 558;
            break;
    }
    if (message != 0) key += MsgText(message);
}

void PinPadCardAndPin(Str& optionText, std::int32_t& result) {
    EngineGlobals& g = G();
    const std::int32_t savedKeyboard = g.EntryScreenFlag;
    const bool debit = g.FormKindD != 0;
    const std::int32_t count = g.FormFieldTotal;
    if (g.ProcessorLetter2 == 'Q' && g.FormKind == 5 && debit) return;
    Str display = MsgText(kMsgPadDebitDisplay);
    if (g.AmountFieldIndex != -1 && g.DrawingFlag > 0 && debit) display = Field(g, count);
    if (g.KeyboardField0Mode == -1 && g.EntryScreenFlag == 0) g.EntryScreenFlag = -1;
    std::int32_t status = 0;
    bool failed = false, ended = false;
    auto end = [&] { g.EntryScreenFlag = savedKeyboard; };

    if (!debit) {
        const std::int32_t fieldIndex = CodeListIndex("cmo");
        if (g.PadFieldEntry != 0 && optionText.find('@') == Str::npos && fieldIndex >= 0) {
            result = fieldIndex;
            ShowPromptMessage(kMsgPadField, 0);
            Send("Q41");
            Send("Q1");
            Str prompt = BeforeBlank(
                fieldIndex < 21 ? g.FieldLabels[static_cast<std::size_t>(fieldIndex)] : Str());
            Str command = "503000";
            PinPadDisplayPrompt(prompt, command);
            Str reply = "Z5" + Str(5, '1');
            PinPadReadMessage(reply, status);
            if (status != 0)
                failed = true;
            else
                Field(g, fieldIndex) = StrMidFrom(reply, 4);
        }
    } else {
        if ((g.WorkString == "DF" || g.WorkString == "D5") && g.ProcessorLetter2 == '4')
            return end();
        ShowPromptMessage(kMsgPadSwipe, 0);
        g.AccountFieldIndex = count + 1;
        g.CurrentField = count + 1;
        std::int32_t arm = 0;
        PinPadArm(arm);
        const Str trackField = Field(g, count + 3);
        Str reply;
        if (!trackField.empty()) {
            reply = "xxx" + trackField;
        } else if (IntegratedDevice(g)) {
            const Str text = DeviceKeys("", 10);
            if (text == Str(1, kEscChar)) {
                result = kPinCancelled;
                return end();
            }
            const std::int32_t p = StrFind(text, "^");
            g.CardholderName = StrMid(text, p + 4, StrFind(StrMidFrom(text, p + 5), "^"));
            ShowPromptLine();
            const std::size_t semi = text.find(';');
            reply = "xxx" + (semi == Str::npos ? Str() : text.substr(semi));
        } else {
            PinPadReadMessage(reply, status);
            if (status != 0) failed = true;
        }
        if (!failed && !TakeCard(g, reply)) {
            result = kPinCardRefused;
            return end();
        }
    }

    if (!failed) {
        if (!IntegratedDevice(g)) Send("Q41");
        if (g.ProcessorLetter2 == 'G' && g.FormKind == 5 && debit) return end();
        std::int32_t slot = g.CardTypeSlot;
        PinPadWorkingKey(g.PinPadKey, slot);
        if (StrLen(g.PinPadKey) > 16) {
            Send("08" + g.PinPadKey.substr(16, 1));
            RtWaitTicks(18);
        }
        g.CurrentField = count + 4;
        if (!debit && g.PadFieldEntry != 0) {
            g.CurrentField = -1;
            if (optionText.find('*') == Str::npos) g.CurrentField = CodeListIndex("cmv");
        }
        result = kPinDone;
        if (g.CurrentField >= 0) {
            ShowPromptMessage(kMsgPadPin, 0);
            if (StrLen(Field(g, g.CurrentField)) == 16) {
                result = -1;
            } else if (!IntegratedDevice(g)) {
                const Str prefix = g.AuxDeviceMode == 4 ? Str() : DecimalPointText(g);
                Str command;
                if (!debit) {
                    command = "Z62" + prefix +
                              (g.CardTypeCode == "TE" ? Field(g, g.AccountFieldIndex)
                                                      : g.NormalizedAccount);
                } else {
                    command = "70" + prefix + g.NormalizedAccount;
                }
                command +=
                    Str(1, kFs) + (g.AuxDeviceMode == 4 ? Str("C") : StrLeft(g.PinPadKey, 16));
                if (!debit) {
                    const Str label = g.CurrentField < 21
                                          ? g.FieldLabels[static_cast<std::size_t>(g.CurrentField)]
                                          : Str();
                    const std::size_t blank = label.find(' ');
                    command += "0408Y" + label.substr(0, blank) + kFs +
                               (blank == Str::npos ? Str() : label.substr(blank)) + kFs +
                               MsgText(kMsgPadFieldPrompt);
                } else {
                    command += display;
                }
                Send(command);
                Str reply(24, '0');
                PinPadReadMessage(reply, status);
                if (status != 0) {
                    failed = true;
                } else {
                    Field(g, g.CurrentField) =
                        g.AuxDeviceMode == 4 ? StrRight(reply, 26) : StrMidFrom(reply, 9);
                }
            } else {
                Str digits;
                for (const char c : display)
                    if (c >= '0' && c <= '9') digits += c;
                const Str amount = StrLeft(digits, StrLen(digits) - 2) + StrRight(digits, 2);
                DeviceSend(Str("bp") + PackDigits(Field(g, g.AccountFieldIndex)) + '\xFD' +
                           PackDigits(amount) + '\xF0');
                const Str pin = DeviceKeys("cj", 6);
                if (pin == Str(1, kEscChar)) {
                    DeviceSend("br");
                    result = kPinCancelled;
                    return end();
                }
                Field(g, g.CurrentField) = HexOf(pin);
            }
        }
    }

    if (!failed && g.WorkString != "Db" && result == 0 && g.PadFieldEntry == 0 &&
        !IntegratedDevice(g)) {
        ShowPromptMessage(kMsgPadConfirm, 0);
        Str shown = MsgText(kMsgPadAmount) + g.AmountPrefixText + display, command = "42";
        PinPadDisplayPrompt(shown, command);
        Str reply = "Z43#";
        PinPadReadMessage(reply, status);
        if (status != 0) {
            failed = true;
        } else if (reply != "Z43#") {
            result = kPinEndedOrRefused;
            ended = true;
        }
    }
    if (failed) {
        result = status == -1 ? kPinEndedOrRefused : kPinCancelled;
    } else if (!ended) {
        Send("Q2");
        if (g.AuxDeviceMode != -1) {
            Str none;
            std::int32_t close = kPadResetClose;
            PinPadExchange(none, close);
        }
        ShowMessage("", 0, 0);
        result = kPinDone;
    }
    end();
}

}  // namespace zov
