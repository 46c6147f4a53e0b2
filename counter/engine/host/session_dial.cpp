// The host session's line: the port opened and the number dialed, the line reused, the
// connection's own dialogue and the login script.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "host/block_exchange.h"
#include "host/dialing.h"
#include "host/session_state.h"
#include "port/notify.h"
#include "port/serial_port.h"
#include "port/trace.h"
#include "runtime/fatal.h"
#include "runtime/keyboard.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "runtime/timer.h"
#include "shared/scramble.h"
#include "win32/clock.h"
#include "zovdll32.h"

namespace zov::session {

Flow Session::OpenAndConnect() {
    auto& marks = Marks();
    std::int32_t status = 0;
    if (marks.open == 0 || !m_.keepLine) PortOpenLine(status);
    if (status != 0) return Abandon("");
    marks.direct = line_.direct;
    // Software parity.
    bool soft = host_ == '0' || host_ == 'P';
    const Str& settings = b_.PortSettings[static_cast<std::size_t>(std::clamp(port_, 0, 16))];
    const char digit = settings.size() > 2 ? settings[2] : '0';
    if (digit == '1')
        soft = true;
    else if (digit != '0')
        soft = false;
    if (!variant_ && host_ == 'e') soft = false;
    m_.softParity = soft;
    if (host_ == '4') {
        const std::size_t fs = request_.find(kFs);
        if (fs != Str::npos && fs + 5 < request_.size() &&
            (request_[fs + 5] == '|' || request_[fs + 5] == '~')) {
            redialLimit_ = 0;
        }
    }
    if (line_.type == 'Q' && connData_) redialLimit_ = 0;
    FlushInput();

    if (line_.direct && network_) wait_ = otherWait_ = 54;
    if (line_.direct || kind_ == 1 || kind_ == 2) {
        marks.connected = true;
        m_.lineConnected = true;
        if (kind_ == 1 || kind_ == 2) {
            TakeOpening();
            return Flow::kExchange;
        }
        if (line_.type == 'L') return RunLoginScript();
        if (line_.type == 'D') return AfterConnect();
        if (line_.type == 'X' && connData_) {
            Send(line_.data + "\r");
            Pause(18);
            Send(line_.data + "\r");
            return Flow::kExchange;
        }
        TakeOpening();
        return Flow::kExchange;
    }
    if (line_.prompt && CarrierUp()) {
        marks.connected = true;
        m_.lineConnected = true;
        return AfterConnect();
    }
    return Dial();
}

Flow Session::Dial() {
    auto& marks = Marks();
    if (numbers_.empty() && !answerMode_) numbers_.push_back("");
    if (m_.dialPosition >= static_cast<std::int32_t>(numbers_.size()) || m_.dialPosition < 0) {
        m_.dialPosition = 0;
    }
    const NumberEntry entry =
        numbers_.empty() ? NumberEntry{}
                         : ParseNumberEntry(numbers_[static_cast<std::size_t>(m_.dialPosition)],
                                            line_.type == 'Q' && connData_);
    if (attemptsLeft_ <= 0) attemptsLeft_ = entry.attempts;
    --attemptsLeft_;
    if (entry.connectionLetter != 0) {
        for (const Str& text : g_.LineConnectTexts) {
            if (text.size() >= 2 && text[1] == entry.connectionLetter) {
                line_ = ParseConnectionString(
                    text.substr(0, 1) + text.substr(1, 1) + text.substr(2), false);
                line_.data = text.substr(2);
                connData_ = !line_.data.empty();
            }
        }
    }
    const DialPlan plan =
        BuildDialPlan(b_.ModemCommand, entry.number, answerMode_, baud_, fileTransfer_);
    resetText_ = plan.resetText;
    marks.lastNumberList = StrRTrim(g_.LineNumberTexts[0]);
    marks.lastHostLetter = host_;
    marks.lastBatchMode = batch_;
    m_.alternationBit = 0;

    // Modem command phase.
    for (std::size_t i = 0; i < plan.commands.size(); ++i) {
        const Str& command = plan.commands[i];
        const bool last = i + 1 == plan.commands.size();
        bool accepted = false;
        for (int sends = 0; sends < 3 && !accepted; ++sends) {
            Pause(8);
            Raw(command + "\r");
            if (last) {
                accepted = true;
                break;
            }
            if (command.size() + 1 < 3) {
                Pause(16);
                accepted = true;
                break;
            }
            wait_ = 16;
            ReceiveTimerRestart();
            Str modemLine;
            for (;;) {
                char c = 0;
                const Rx rx = NextChar(c);
                if (rx == Rx::kCancel) return Abandon("");
                if (rx != Rx::kChar) break;
                if (static_cast<unsigned char>(c) >= 32) {
                    modemLine += c;
                } else if (c == kCr && (modemLine == "OK" || modemLine == "0")) {
                    accepted = true;
                    break;
                } else {
                    modemLine.clear();
                }
            }
        }
        if (!accepted && i + 2 == plan.commands.size() && b_.PortSettings[2].empty()) {
            if (redialLimit_ == 0 ||
                (batch_ == 0 && (host_ == '9' || !capture_ || m_.redialCount >= 2))) {
                m_.lineIndex = 1;
                m_.dialPosition = static_cast<std::int32_t>(numbers_.size());
                m_.redialCount = redialLimit_ + 1;
            }
            SessionShow(1, "", 1);
            resultCode_ = 1;
            return Flow::kFailure;
        }
    }
    if (kind_ == 11) {
        m_.keepLine = true;
        return Flow::kReturnNow;
    }
    if (!line_.direct) SessionShow(2, "", 1);
    wait_ = otherWait_;
    SessionShow(answerMode_ ? 16 : 14, "", 1);
    ReceiveTimerRestart();
    ModemResultReader reader;
    for (;;) {
        char c = 0;
        const Rx rx = NextChar(c);
        if (rx == Rx::kCancel) return Abandon("");
        if (rx == Rx::kError) {
            SessionShow(13, StrFromInt(ErrTakeFlag()), 1);
            SessionTraceEvent("com err", "", 0);
            return Flow::kFailure;
        }
        if (rx != Rx::kChar) {
            SessionTraceEvent("timewait", "", 0);
            return Flow::kFailure;
        }
        std::int32_t label = 0;
        const auto result = reader.Feed(c, kind_, label);
        if (result == ModemResultReader::Result::kConnected) break;
        if (result == ModemResultReader::Result::kFailed) {
            if (label != 0) {
                SessionShow(label, "", 1);
                resultCode_ = label;
            } else {
                SessionShowText(reader.shown());
            }
            return Flow::kFailure;
        }
    }
    marks.connected = true;
    m_.lineConnected = true;
    if (CarrierUp()) marks.carrierWasUp = true;
    if (line_.type == 'L') return RunLoginScript();
    return AfterConnect();
}

Flow Session::AfterConnect() {
    Marks().connected = true;
    m_.lineConnected = true;
    if (fileTransfer_) {
        Pause(18);
        Raw("\r");
        Pause(54);
    } else if (kind_ == 7) {
        Pause(80);
    }
    if (network_) {
        wait_ = 54;
    } else if (line_.type == 'Y' || (batch_ != 0 && second_ == '5')) {
        wait_ = 1080;
    } else if (host_ == 'B' && batch_ == 0) {
        wait_ = 90;
    } else {
        wait_ = 270;
    }
    otherWait_ = wait_;
    if (connData_ && line_.type != 'C') {
        SessionShow(7, "", 1);
        switch (line_.type) {
            case 'T':
                Raw("\r\r");
                break;
            case 'V':
                Raw(line_.data);
                break;
            case 'S':
                Raw("\r;\r");
                Pause(9);
                break;
            case 'Y':
                Raw("\r");
                Pause(9);
                break;
            case 'B':
            case 'I':
            case 'E':
            case 'Q':
                break;
            case 'M':
                for (int i = 0; i < 7; ++i) {
                    Pause(9);
                    Pause(18);
                    Raw("\r");
                }
                break;
            default:
                if (!line_.direct || line_.type == 'D') {
                    const int wakeUps = host_ == '*' ? 1 : 2;
                    for (int i = 0; i < wakeUps; ++i) {
                        Raw(".");
                        if (host_ != '*') Pause(18);
                    }
                }
                Raw(".\r");
                break;
        }
        ReceiveTimerRestart();
        return Flow::kExchange;
    }
    if (blockMode_) Raw("-");
    if (kind_ == 2 || kind_ == 4) {
        request_ = Str(1, kEnq);
        wait_ = 54;
        if (kind_ == 4) Send(request_);
    }
    if (host_ == 'x' || kind_ == 7 || (host_ == '7' && !variant_)) TakeOpening();
    if (kind_ == 2 || kind_ == 4 ||
        (fileTransfer_ && !StrLeft(request_, 3).empty() && StrLeft(request_, 3) != "CTL")) {
        if (kind_ != 2) Pause(19);
        TakeOpening();
    }
    ReceiveTimerRestart();
    return Flow::kExchange;
}

Flow Session::ReusedLine() {
    auto& marks = Marks();
    m_.lineConnected = true;
    // What the host sent since the last exchange stays: a host that opens the next exchange
    // with its ENQ right after its answer must find the line listening for it.
    const Str settings = b_.PortSettings[static_cast<std::size_t>(std::clamp(port_, 0, 16))];
    line_ = ParseConnectionString(g_.LineConnectTexts[static_cast<std::size_t>(m_.lineIndex)],
                                  CarrierUp());
    connData_ = !line_.data.empty();
    network_ = line_.type == 'N' || line_.type == 'C';
    blockMode_ = line_.type == '8';
    m_.blockMode = blockMode_;
    m_.direct = line_.direct;
    if (network_) netId_ = static_cast<char>(StrValInt("&H0" + line_.data) & 0xFF);
    if (answerMode_ && request_.empty()) {
        Pause(27);
        Send(Str(1, kEnq));
    } else if (line_.type == 'N') {
        if (request_.empty()) requestState_ = 1;
    } else if (line_.prompt) {
        FlushInput();
        Raw("\r");
        wait_ = 72;
    } else if (batch_ == 0 && host_ == 'N') {
        FlushInput();
    } else if (kind_ == 1 || kind_ == 2 || kind_ == 17 || fileTransfer_ ||
               (batch_ == 0 && In(host_, "3479ACEGMNOSTVYcegklmosv")) ||
               (batch_ != 0 && In(second_, "57AESTYlmoprsuy")) ||
               (variant_ && In(host_, "2345gX"))) {
        TakeOpening();
    }
    if (CarrierUp()) marks.carrierWasUp = true;
    ReceiveTimerRestart();
    return Flow::kExchange;
}

Flow Session::RunLoginScript() {
    SessionShow(7, "", 1);
    std::vector<Str> commands = LoginTextCommands(line_.data, 1);
    std::size_t next = 0;
    char lastLetter = 0;
    std::int32_t baseWait = otherWait_;
    for (;;) {
        Str command;
        if (scriptOpen_) {
            std::FILE* stream = FileStream(kScriptFileNumber);
            if (stream == nullptr || FileEof(kScriptFileNumber)) {
                std::int32_t n = kScriptFileNumber;
                FileClose(n);
                scriptOpen_ = false;
                break;
            }
            if (FileReadLine(command, 4096, stream) == 0) {
                char text[96];
                std::snprintf(text, sizeof text,
                              "I/O error occured. Program File=ZQCOMSND Line=%d\n", 3819);
                g_.PendingIoErrorText = text;
                RtFatalError(9);
            }
            StrStripEol(command);
        } else {
            if (next >= commands.size()) break;
            command = commands[next++];
        }
        SessionTraceEvent("SCRIPT:",
                          LoginCommandTraceText(command) + StrFromInt(lastLetter) + "|" +
                              StrFromInt(static_cast<std::int32_t>(command.size())) +
                              StrFromInt(static_cast<std::int32_t>(next)) +
                              StrFromInt(scriptOpen_ ? kScriptFileNumber : 0),
                          0);
        command = LoginUnescape(command);
        SessionTraceEvent("login:", LoginCommandTraceText(command), 0);
        LoginCommand c = ParseLoginCommand(command);
        std::int32_t savedLevel = 0;
        bool quiet = false;
        if (c.letter == 'X') {
            // Nothing of a scrambled command reaches the trace; the level comes back after it.
            TraceLineEnd(-1);
            Str opened;
            StrUnscrambleHex(opened, g_.LoginScriptKey, c.operand);
            c = ParseLoginCommand(opened);
            savedLevel = g_.TraceLevel;
            g_.TraceLevel = 0;
            quiet = true;
        }
        lastLetter = c.letter;
        Flow result = Flow::kExchange;
        bool failed = false;
        switch (c.letter) {
            case 'B':
                b_.LineBaudRates[0] = StrValInt(c.operand);
                break;
            case 'C':
                b_.ParityText = c.operand;
                if (c.operand == "N") m_.softParity = false;
                if (c.operand == "E") m_.softParity = true;
                break;
            case 'D':
                g_.LineNumberTexts[0] = c.operand;
                break;
            case 'F': {
                std::int32_t n = kScriptFileNumber;
                if (scriptOpen_) FileClose(n);
                Str name = c.operand;
                std::int32_t mode = kOpenRead, status = 0;
                n = kScriptFileNumber;
                FileOpen(name, mode, n, status);
                if (status != 0 || FileStream(kScriptFileNumber) == nullptr) {
                    char text[96];
                    std::snprintf(text, sizeof text,
                                  "I/O error occured. Program File=ZQCOMSND Line=%d\n", 3935);
                    g_.PendingIoErrorText = text;
                    if (quiet) g_.TraceLevel = savedLevel;
                    RtFatalError(9);
                }
                scriptOpen_ = true;
                break;
            }
            case 'N':
                g_.LineConnectTexts[0] = c.operand;
                break;
            case 'O':
                // Only a change of settings reconnects: the script runs again on the new
                // connection and would otherwise reconnect without end.
                if (!c.operand.empty() && c.operand != b_.PortSettings[1]) {
                    b_.PortSettings[1] = c.operand;
                    result = Flow::kReconnect;
                }
                break;
            case 'P':
                Pause(StrValInt(c.operand));
                break;
            case 'R': {
                wait_ = baseWait;
                ReceiveTimerRestart();
                Str seen;
                for (;;) {
                    if (!c.operand.empty() && seen.find(c.operand) != Str::npos) break;
                    char ch = 0;
                    const Rx rx = NextChar(ch);
                    if (rx == Rx::kCancel) {
                        result = Flow::kAbandon;
                        break;
                    }
                    if (rx != Rx::kChar) {
                        SessionTraceEvent("timewait", "", 0);
                        failed = true;
                        break;
                    }
                    seen += ch;
                    if (c.operand.empty()) break;
                }
                break;
            }
            case 'S':
                m_.secretSend = true;
                Raw(c.operand);
                m_.secretSend = false;
                break;
            case 'T':
                if (b_.PortSettings[1].size() >= 2) {
                    b_.PortSettings[1][1] = static_cast<char>(StrValInt(c.operand));
                }
                break;
            case 'W':
                baseWait = StrValInt(c.operand);
                break;
            default:
                break;
        }
        if (quiet) g_.TraceLevel = savedLevel;
        if (failed) {
            Marks().open = 1;
            return Flow::kFailure;
        }
        if (result != Flow::kExchange) return result;
    }
    wait_ = baseWait;
    if (lastLetter == 'P') {
        FlushInput();
        TakeOpening();
    }
    ReceiveTimerRestart();
    return Flow::kExchange;
}

Flow Session::QLineDialogue() {
    // Operations from the script position: the operation letter follows the position, its
    // operand runs (in pairs) up to a "9", and the next operation follows that "9".
    const Str& d = line_.data;
    const std::int32_t length = static_cast<std::int32_t>(d.size());
    std::int32_t p = 1;
    while (p + 1 <= length) {
        const char op = d[static_cast<std::size_t>(p)];
        std::int32_t q = p + 2;
        while (q <= length && d[static_cast<std::size_t>(q - 1)] != '9') q += 2;
        const Str operand = StrMid(d, p + 2, q - (p + 2));
        if (op == '0' && !operand.empty()) {
            for (;;) {
                char c = 0;
                const Rx rx = NextChar(c);
                if (rx == Rx::kCancel) return Abandon(g_.SessionLabels[6]);
                if (rx != Rx::kChar) {
                    SessionTraceEvent("timewait", "", 0);
                    Marks().open = 1;
                    return Flow::kFailure;
                }
                lastChar_ = static_cast<unsigned char>(c);
                if (c == operand[0]) break;
            }
            ReceiveTimerRestart();
        }
        p = q;
        if (op == '2') {
            Str out;
            for (std::size_t i = 0; i + 1 < operand.size(); i += 2) {
                out += static_cast<char>(StrValInt("&H" + operand.substr(i, 2)) & 0xFF);
            }
            Raw(out);
        } else if (op == '3' && !operand.empty()) {
            Pause(static_cast<unsigned char>(operand[0]) * 18 / 100);
        } else if (op == 'F') {
            break;
        }
    }
    ReceiveTimerRestart();
    return Flow::kExchange;
}

}  // namespace zov::session
