#include "host/session.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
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

namespace zov {
namespace session {

HostSessionModuleState& Module() {
    auto& g = G();
    if (!g.HostSessionModule) g.HostSessionModule = std::make_shared<HostSessionModuleState>();
    return *g.HostSessionModule;
}

void FlushInput() {
    auto& m = Module();
    m.input.clear();
    m.inputPos = 0;
    ComFlushInput();
}

bool InputWaiting() {
    auto& m = Module();
    return m.inputPos < m.input.size() || ComAtEof() == 0;
}

void Pause(std::int32_t ticks, bool show) {
    if (show) SessionShowPause(ticks);
    if (ticks >= 1) RtWaitTicks(ticks);
}

void WaitInput(std::int32_t ticks) {
    if (ticks <= 0) return;
    const int fd = ComPortDescriptor(G().ComPortState.ActivePort);
    const std::int64_t end = Now() + ticks;
    for (;;) {
        PumpEngineMessages();
        if (Now() >= end) return;
        pollfd p{fd, POLLIN, 0};
        if (win32::clock::is_manual()) {
            win32::clock::sleep_ms(10);
            if (fd >= 0 && ::poll(&p, 1, 0) > 0) return;
        } else {
            const std::int64_t left = (end - Now()) * 1000 / 18 + 1;
            if (fd < 0) {
                win32::clock::sleep_ms(std::min<std::int64_t>(left, 10));
            } else if (::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 10))) > 0) {
                return;
            }
        }
    }
}

void Session::Run() {
    // Inputs.
    port_ = b_.PortNumber;
    answerWait_ = b_.AnswerWait;
    otherWait_ = answerWait_ == 0 ? 777 : answerWait_;
    kind_ = b_.Kind;
    request_ = StrLeft(b_.RequestText, std::max(0, b_.RequestLength));
    const Str hostCode = StrRTrim(b_.HostCode);
    host_ = hostCode.empty() ? 0 : hostCode[0];
    batch_ = b_.BatchMode;
    second_ = static_cast<char>(b_.SecondHostLetter);
    effHost_ = batch_ != 0 ? second_ : host_;
    shortHost_ = In(effHost_, "Lfhn");
    capture_ = b_.CaptureFlag != 0;
    capture2_ = b_.SecondCaptureFlag != 0;
    variant_ = b_.VariantFlag != 0;
    collect_ = b_.CollectAnswers;
    redialLimit_ = b_.RedialLimit;
    trans_ = b_.TransactionCode;
    fileTransfer_ = kind_ == 8;
    answerMode_ = kind_ == 4;
    if (fileTransfer_ && batch_ == 0) {
        kind_ = 1;
        m_.lineIndex = 1;
    }
    m_.collect = collect_;
    if (b_.Kind != 15) {
        b_.RequestText.clear();
        b_.RequestLength = 0;
    }
    SessionTraceEvent("YMODEM:",
                      StrFromInt(fileTransfer_ ? -1 : 0) + StrFromInt(kind_) + StrFromInt(batch_) +
                          StrFromInt(m_.lineIndex) + StrFromInt(capture_ ? -1 : 0) +
                          StrFromInt(capture2_ ? -1 : 0) + StrFromInt(collect_) +
                          StrFromInt(static_cast<std::int32_t>(request_.size())) +
                          StrLeft(request_, 3),
                      0);
    resetText_ = BuildDialPlan(b_.ModemCommand, "", false, 1200, false).resetText;
    if (kind_ == 7 && request_.empty()) otherWait_ = answerWait_ = 5460;
    wait_ = otherWait_;

    if (b_.Kind == 15) {
        if (Marks().open != 0) {
            std::int32_t p = port_;
            ComSelectPort(p);
            PortCloseLine();
            Marks().connected = false;
            Marks().exchange = 0;
            Marks().lastHostLetter = 0;
        }
        m_.keepLine = false;
        ReturnAnswer();
        return;
    }

    Flow flow = Prepare();
    for (;;) {
        if (flow == Flow::kExchange) flow = Exchange();
        if (flow == Flow::kFailure) flow = FailurePoint();
        if (flow == Flow::kAbandon) flow = Abandon("");
        if (flow == Flow::kReturnNow) {
            ReturnNoAnswer();
            return;
        }
        if (flow == Flow::kReturnSilent) {
            SessionTraceEvent("", "", 4);
            return;
        }
        if (flow == Flow::kRedial || flow == Flow::kReconnect) {
            resultCode_ = -1;
            ReceiveTimerRestart();
            SessionTraceEvent("quick", "", 0);
            redialRequest_ = true;
            HangUp();
            redialRequest_ = false;
            flow = Prepare();
            continue;
        }
        if (flow == Flow::kEnd) {
            if (EndOfExchange()) {
                flow = Prepare();
                continue;
            }
            break;
        }
    }
    ReturnAnswer();
}

Flow Session::Prepare() {
    auto& marks = Marks();
    if (marks.connected && kind_ != 11 && marks.open != 0) {
        // A held line keeps the speed it was opened at (the echo wait after a send counts it).
        const std::size_t held = static_cast<std::size_t>(std::clamp(m_.lineIndex, 0, 1));
        baud_ = b_.LineBaudRates[held] == 0 ? 1200 : b_.LineBaudRates[held];
        const bool sameBatch = (marks.lastBatchMode != 0) == (batch_ != 0);
        // Kinds 1 and 2 count the line as connected from the start: it is never hung up.
        const bool reusable =
            kind_ == 1 || kind_ == 2 ||
            (sameBatch &&
             (StrRTrim(g_.LineNumberTexts[0]) == marks.lastNumberList ||
              host_ == marks.lastHostLetter || marks.direct || answerMode_ || batch_ != 0));
        std::int32_t p = port_, selectOnly = -1;
        ComPortOpen(p, baud_, b_.ParityText, selectOnly,
                    b_.PortSettings[static_cast<std::size_t>(std::clamp(port_, 0, 16))]);
        const bool dropped = marks.carrierWasUp && !CarrierUp();
        if (reusable && !dropped) return ReusedLine();
        if (reusable && dropped && batch_ >= 1) return Flow::kAbandon;
        SessionTraceEvent("quick", "", 0);
        endFlag_ = true;
        HangUp();
        endFlag_ = false;
        if (collect_ == 1) return Flow::kEnd;
    }
    if (m_.keepLine && !marks.connected && marks.open != 0) {
        std::int32_t p = port_;
        std::int32_t mode = -1;
        ComPortOpen(p, baud_, b_.ParityText, mode,
                    b_.PortSettings[static_cast<std::size_t>(std::clamp(port_, 0, 16))]);
        marks.connected = CarrierUp();
    }
    // A new connection.
    while (m_.lineIndex > 0 && StrRTrim(g_.LineNumberTexts[m_.lineIndex]).empty()) --m_.lineIndex;
    const std::size_t li = static_cast<std::size_t>(m_.lineIndex);
    baud_ = b_.LineBaudRates[li] == 0 ? 1200 : b_.LineBaudRates[li];
    numberList_ = StrRTrim(g_.LineNumberTexts[li]);
    connectText_ = g_.LineConnectTexts[li];
    std::int32_t portDigit = -1;
    numbers_ = NumberListEntries(numberList_, portDigit);
    if (portDigit >= 0) {
        port_ = portDigit + 1;
        b_.PortNumber = port_;
    }
    line_ = ParseConnectionString(connectText_, false);
    connData_ = !line_.data.empty();
    network_ = line_.type == 'N' || line_.type == 'C';
    blockMode_ = line_.type == '8';
    m_.blockMode = blockMode_;
    m_.direct = line_.direct;
    m_.badBlocks = 1;
    if (network_) {
        const std::int32_t id = StrValInt("&H0" + line_.data) & 0xFF;
        SessionTraceEvent("Netid:", StrFromInt(id), 0);
        netId_ = static_cast<char>(id);
    }
    canCount_ = 0;
    const bool vHost = line_.type == 'X' && (host_ == 'v' || host_ == 'V');
    if (fileTransfer_ || kind_ == 7 || (kind_ == 17 && batch_ != 0) || host_ == '0' ||
        host_ == 'P' || vHost) {
        b_.ParityText = "N";
    }
    const std::int64_t since = Now() - Marks().closeTime;
    if (since >= 0 && since < 9) Pause(9);
    return OpenAndConnect();
}

void Session::ReturnAnswer() {
    auto& marks = Marks();
    if (b_.Kind == 15) {
        kind_ = 0;
    } else if ((requestSent_ && kind_ != 11) || answerOwed_) {
        kind_ = 3;
    }
    Str answer = collect_ != 0 ? StrMidFrom(collection_, 4) : answer_;
    const std::int32_t length = static_cast<std::int32_t>(answer.size());
    m_.lastAnswer = length < 256 ? answer : Str();
    // A transfer block is binary: turning its control bytes into "~" would break every short
    // block's check, so only other answers are made safe for a record line.
    if (length >= 2 && !fileTransfer_) {
        for (char& ch : answer) {
            const unsigned char u = static_cast<unsigned char>(ch);
            if (u < 28 || u >= 127 || ch == '"') ch = '~';
        }
    }
    b_.Kind = kind_;
    b_.RequestText = answer;
    b_.RequestLength = length;
    b_.ResultCode = resultCode_;
    b_.LineUp = marks.connected ? -1 : 0;
    b_.PortOpen = marks.open;
    b_.ExchangeMark = marks.exchange;
    SessionTraceEvent("", "", 4);
    request_.clear();
}

void Session::ReturnNoAnswer() {
    auto& marks = Marks();
    b_.RequestText.clear();
    b_.RequestLength = 0;
    b_.ResultCode = -1;
    b_.LineUp = marks.connected ? -1 : 0;
    b_.PortOpen = marks.open;
    b_.ExchangeMark = marks.exchange;
    SessionTraceEvent("", "", 4);
}

}  // namespace session

using session::FlushInput;
using session::Module;

void HostSessionRun(std::int32_t& pause, std::int32_t& resume) {
    (void)pause;
    (void)resume;
    session::Session run;
    run.Run();
}

void PortOpenLine(std::int32_t& status) {
    auto& g = G();
    auto& b = g.HostSessionBlock;
    auto& m = Module();
    std::int32_t port = b.PortNumber;
    const std::size_t slot = static_cast<std::size_t>(std::clamp(port, 0, 16));
    std::int32_t baud = b.LineBaudRates[static_cast<std::size_t>(m.lineIndex)];
    if (baud == 0) baud = 1200;
    std::int32_t mode = 0;
    ComPortOpen(port, baud, b.ParityText, mode, b.PortSettings[slot]);
    status = mode;
    if (mode == 0) {
        m.ports[slot].open = -1;
        m.ports[slot].closed = 0;
    }
}

void PortCloseLine() {
    auto& m = Module();
    const std::size_t slot =
        static_cast<std::size_t>(std::clamp(G().HostSessionBlock.PortNumber, 0, 16));
    FlushInput();
    SessionTraceEvent("Port CLOSE", "", 0);
    closecom();
    m.ports[slot].open = 0;
    m.ports[slot].closed = -1;
    m.ports[slot].connected = false;
    m.ports[slot].closeTime = RtTimerTicks64();
}

void PortReselect() {
    auto& b = G().HostSessionBlock;
    auto& m = Module();
    const std::size_t slot = static_cast<std::size_t>(std::clamp(b.PortNumber, 0, 16));
    if (m.ports[slot].open == 0) return;
    std::int32_t port = b.PortNumber, baud = 0, mode = -1;
    ComPortOpen(port, baud, b.ParityText, mode, b.PortSettings[slot]);
}

void SendOut(const Str& text, std::int32_t length) {
    auto& m = Module();
    if (length <= 0) return;
    if (!m.direct && m.collect < 1) FlushInput();
    Str out = text;
    std::int32_t n = std::min<std::int32_t>(length, static_cast<std::int32_t>(text.size()));
    if (m.blockMode && m.lineConnected) {
        out = BlockModeFrame(text, n);
        n = static_cast<std::int32_t>(out.size());
    }
    TransmitRaw(out, n);
    m.lastSend = RtTimerTicks64();
}

void TransmitRaw(const Str& text, std::int32_t length) {
    auto& m = Module();
    m.parityError = false;
    const std::int32_t n =
        std::min<std::int32_t>(std::max(length, 0), static_cast<std::int32_t>(text.size()));
    SessionShow(12, m.secretSend ? Str("*") : text.substr(0, static_cast<std::size_t>(n)), 0);
    Str out = text;
    if (m.softParity && m.lineConnected) {
        for (std::int32_t i = 0; i < n; ++i)
            out[static_cast<std::size_t>(i)] = WithEvenParity(out[static_cast<std::size_t>(i)]);
    }
    comprint(out);
}

void ReceiveTimerRestart() { Module().timerStart = RtTimerTicks64(); }

}  // namespace zov
