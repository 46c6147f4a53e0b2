// The host session's end: the recovery after a failure (the prompt again, a redial, the other
// line), the session abandoned, the end of an exchange, the hang-up and the modem's reset.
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

Flow Session::FailurePoint() {
    if (kind_ == 5) return Flow::kEnd;
    SessionShow(4, "", 1);
    SessionShowPause(0);
    if (resultCode_ < 0) resultCode_ = 0;
    if (Marks().open == 0 || noRedial_) return Flow::kEnd;
    if (line_.prompt && CarrierUp() && Marks().connected) {
        Raw("\r");
        wait_ = 144;
        ReceiveTimerRestart();
        line_.prompt = false;  // once
        return Flow::kExchange;
    }
    if (requestSent_) answerOwed_ = true;
    const bool connected = Marks().connected;
    if (attemptsLeft_ > 0 && !connected) return Flow::kRedial;
    if (!connected && !line_.direct &&
        m_.dialPosition + 1 < static_cast<std::int32_t>(numbers_.size())) {
        ++m_.dialPosition;
        return Flow::kRedial;
    }
    const bool altEmpty = StrRTrim(g_.LineNumberTexts[1]).empty();
    if (batch_ >= 1 || redialLimit_ == 0 || request_.empty() || collect_ == 1 ||
        (m_.redialCount >= redialLimit_ && m_.lineIndex == 1 && !capture_)) {
        SessionTraceEvent("NR0", StrFromInt(redialLimit_), 0);
        m_.redialCount = 0;
        return Abandon("");
    }
    SessionTraceEvent("NR", StrFromInt(m_.redialCount) + " 0" + StrFromInt(m_.lineIndex), 0);
    ++m_.redialCount;
    m_.dialPosition = 0;
    if (m_.lineIndex == 0 && !network_ && !scriptOpen_ && kind_ != 4 && !altEmpty &&
        redialLimit_ >= 1 && (host_ != 'P' || m_.redialCount >= 2)) {
        m_.lineIndex = 1;
        return Flow::kRedial;
    }
    if (m_.redialCount > redialLimit_ || network_) return Abandon("");
    if (m_.lineIndex == 1 && !fileTransfer_) m_.lineIndex = 0;
    if (batch_ == 1) return Abandon("");
    return Flow::kRedial;
}

Flow Session::Abandon(const Str& why) {
    if (!why.empty()) {
        received_ = why;
        if (collect_ != 0) collection_ += "~`~" + why;
        answer_ = why;
    }
    SessionTraceEvent("ZqComQuit:", received_ + "|" + collection_, 0);
    kind_ = 9;
    if (resultCode_ < 0) resultCode_ = 0;
    endFlag_ = true;
    return Flow::kEnd;
}

bool Session::EndOfExchange() {
    auto& marks = Marks();
    SessionTraceEvent("ZqEndCom", "", 0);
    if (!endFlag_) {
        if (m_.keepLine ||
            (marks.connected && (marks.open != 0) && (CarrierUp() || !marks.carrierWasUp))) {
            return false;
        }
        if (marks.open != 0) PortCloseLine();
    }
    if (network_) {
        if (redialRequest_) return true;
        m_.lineIndex = 0;
        return false;
    }
    redialRequest_ = false;
    if (!fileTransfer_) m_.lineIndex = 0;
    m_.redialCount = 0;
    HangUp();
    return false;
}

void Session::HangUp() {
    auto& marks = Marks();
    m_.keepLine = false;
    if (marks.open != 0) {
        std::int32_t p = port_;
        ComSelectPort(p);
        if (!line_.direct && line_.type != 'D') {
            bool stepAtOnce = false;
            if (!marks.carrierWasUp || endFlag_) {
                if (In(host_, "FrQ")) {
                    dtr(0);
                } else if (!(kind_ == 17 || host_ == 'P' || kind_ == 7 || kind_ == 8 ||
                             fileTransfer_ || marks.open == 1)) {
                    Raw(Str(1, In(host_, "TmM") ? kAck : kEot));
                    stepAtOnce = true;
                }
            }
            if (!stepAtOnce) Pause(9);
            // Step 16: the modem hang-up.
            if (answer_ == g_.SessionLabels[6] || marks.carrierWasUp) {
                if (CarrierUp()) {
                    Pause(9);
                    dtr(0);
                }
                Pause(9);
            } else if (host_ != 'Q') {
                ModemEscape();
            }
        }
        // Step 13: the modem reset for a port this session opened, else closing.
        if (!resetText_.empty() && marks.closed == 0) {
            ModemReset();
        } else if (marks.closed != -1) {
            PortCloseLine();
        }
    }
    marks.connected = false;
    marks.exchange = 0;
    marks.lastHostLetter = 0;
    marks.carrierWasUp = false;
    m_.lineConnected = false;
    if (!redialRequest_) m_.lineIndex = 0;
}

void Session::ModemReset() {
    auto& marks = Marks();
    Pause(44);
    closecom();
    std::int32_t p = port_, mode = 0, baud = 9600;
    Str parity = "N";
    ComPortOpen(p, baud, parity, mode,
                b_.PortSettings[static_cast<std::size_t>(std::clamp(port_, 0, 16))]);
    marks.connected = false;
    marks.carrierWasUp = false;
    m_.lineConnected = false;
    const bool wasAccepted = accepted_;
    accepted_ = true;  // the keyboard is not looked at while the modem is reset
    for (int sends = 0; sends < 4 && mode == 0; ++sends) {
        Raw("AT\r");
        Raw(resetText_ + "\r");
        wait_ = 44;
        ReceiveTimerRestart();
        Str modemLine;
        bool ok = false;
        for (;;) {
            char c = 0;
            if (NextChar(c) != Rx::kChar) break;
            if (static_cast<unsigned char>(c) >= 32) {
                modemLine += c;
            } else if (c == kCr && (modemLine == "OK" || modemLine == "0")) {
                ok = true;
                break;
            } else {
                modemLine.clear();
            }
        }
        if (ok) break;
    }
    accepted_ = wasAccepted;
    PortCloseLine();
}

void Session::ModemEscape() {
    Pause(20);
    for (int i = 0; i < 3; ++i) {
        Raw("+");
        Pause(1);
    }
    Pause(20);
    Raw("ATH\r");
}

}  // namespace zov::session
