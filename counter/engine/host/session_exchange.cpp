// The host session's exchange: the characters received, the host's opening, the request sent
// and answered, and the polls of a network line.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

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

Rx Session::NextChar(char& c) {
    for (;;) {
        if (m_.inputPos >= m_.input.size() && ComAtEof() != 0) {
            if (kind_ != 5 && !accepted_ && !(network_ && !line_.direct && netState_ == -1)) {
                Str key;
                KbdInkey(key, 0);
                if (key == Str(1, kEsc) &&
                    (requestState_ == 0 || kind_ == 1 || kind_ == 2 || !requestSent_)) {
                    return Rx::kCancel;
                }
            }
            const std::int64_t elapsed = Now() - m_.timerStart;
            std::int64_t remaining = wait_ - elapsed;
            const bool waitingForCall = answerMode_ && request_.empty() && !Marks().connected;
            if (waitingForCall) remaining = kAnswerModeCallTicks - elapsed;
            if (remaining > 0) {
                if (Marks().connected && Marks().carrierWasUp && !CarrierUp()) {
                    return Rx::kCarrierLost;
                }
                if (blockMode_ && m_.lineConnected && !accepted_ && Now() - m_.lastSend >= 55) {
                    const Str keepAlive = m_.barSeen ? "=" : "-";
                    TransmitRaw(BlockModeFrame(keepAlive, 1), 7);
                    m_.lastSend = Now();
                }
                WaitInput(static_cast<std::int32_t>(std::min<std::int64_t>(remaining, 18)));
                continue;
            }
            return Rx::kTimeout;
        }
        if (m_.inputPos >= m_.input.size()) {
            std::int32_t count = 1024;
            m_.inputPos = 0;
            ComInputChars(m_.input, count);
            if (g_.RtErrorFlag != 0) {
                m_.input.clear();
                return Rx::kError;
            }
            if (m_.input.empty()) continue;
        }
        c = m_.input[m_.inputPos++];
        const bool soft = m_.softParity || (line_.type == 'X' && (host_ == 'v' || host_ == 'V'));
        if (soft) {
            if (!m_.parityError && OddParity(static_cast<unsigned char>(c))) m_.parityError = true;
            c = static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
        }
        SessionShowText(Str(1, c));
        return Rx::kChar;
    }
}

bool Session::ModemSaysNoCarrier(char c) {
    static constexpr std::string_view kNoCarrier = "\nNO CARRIER\r";
    if (line_.direct) return false;
    if (modemTail_.size() >= kNoCarrier.size()) modemTail_.erase(0, 1);
    modemTail_ += c;
    if (modemTail_ != kNoCarrier) return false;
    modemTail_.clear();
    SessionTraceEvent("NO CARRIER", "", 0);
    return true;
}

std::optional<Flow> Session::ReceiveBroken(Rx rx) {
    if (rx == Rx::kCancel) return Abandon(g_.SessionLabels[6]);
    if (rx == Rx::kError) {
        SessionShow(13, StrFromInt(ErrTakeFlag()), 1);
        SessionTraceEvent("com err", "", 0);
        return Flow::kFailure;
    }
    if (rx == Rx::kCarrierLost) {
        SessionTraceEvent("DCD dropped", StrFromInt(lastChar_), 0);
        Marks().open = 1;
        return Flow::kFailure;
    }
    return std::nullopt;
}

// The host's opening, before the request may go out: an ENQ, a network's poll with its id, or
// the prompts of the line's own dialogue answered. Nothing when the exchange goes on.
std::optional<Flow> Session::AwaitOpening() {
    auto& marks = Marks();
    Str banner;
    bool firstPrompt = true, uploadArmed = false;
    std::int32_t count = 0;
    for (;;) {
        char c = 0;
        const Rx rx = NextChar(c);
        if (auto end = ReceiveBroken(rx)) return *end;
        if (rx == Rx::kTimeout) {
            SessionTraceEvent("timewait", "", 0);
            marks.open = 1;
            return Flow::kFailure;
        }
        if (ModemSaysNoCarrier(c)) return *ReceiveBroken(Rx::kCarrierLost);
        lastChar_ = static_cast<unsigned char>(c);
        ++count;
        if (c == kEnq) break;
        if (!connData_ && c == kNak) {
            if (batch_ != 0 && second_ == 'I' && firstPrompt) {
                firstPrompt = false;
                continue;
            }
            lastChar_ = kEnq;
            break;
        }
        // A network line's host opens by polling with the network id: the exchange takes
        // the character over once the address has gone out.
        if (network_ && (!firstPrompt || !connData_) &&
            (c == netId_ || c == static_cast<char>(netId_ | 16))) {
            pendingChar_ = static_cast<unsigned char>(c);
            lastChar_ = -1;
            break;
        }
        if (connData_ && line_.type == 'Y') {
            if (static_cast<unsigned char>(c) >= 14) banner += c;
            Str answer;
            bool answered = true;
            if (uploadArmed && c == 'C') {
                lastChar_ = kEnq;
                break;
            }
            if (StrFindText(banner, "continue?")) {
                answer = "\r";
            } else if (StrFindText(banner, "File:")) {
                answer = "C\r";
            } else if (StrFindText(banner, "upload now.")) {
                uploadArmed = true;
            } else if (firstPrompt && StrFindText(banner, "name?")) {
                answer = line_.data + "\r";
                firstPrompt = false;
            } else {
                answered = false;
            }
            if (answered) {
                if (!answer.empty()) Raw(answer);
                banner.clear();
                ReceiveTimerRestart();
            }
        } else if (connData_ && line_.type == 'U') {
            if (firstPrompt) {
                Raw("\r\r\n");
                firstPrompt = false;
            } else if (c == 'T') {
                Raw("CX\r");
            }
        } else if (connData_ && line_.type == 'B') {
            if (count == 4) {
                Raw(host_ == 'e' ? "O" : baud_ == 300 ? "Y" : "A");
                wait_ = 90;
                ReceiveTimerRestart();
            }
            if (c == ':' && firstPrompt) {
                Raw("\b" + line_.data + "\r");
                firstPrompt = false;
                wait_ = 180;
                ReceiveTimerRestart();
            } else if (!variant_ && host_ == 'e' && c == 'd') {
                Pause(18);
                Raw("\r");
                lastChar_ = kEnq;
                break;
            }
        } else if (connData_ && line_.type == 'I') {
            if (count == 4) Raw("A\r");
            if (c == ':' && firstPrompt) {
                Raw(line_.data + "\r");
                firstPrompt = false;
                Pause(36);
                Raw("\r");
            }
        } else if (connData_ && !In(line_.type, "LBIMSTUYQ")) {
            if (static_cast<unsigned char>(c) >= 14) banner += c;
            const bool ends = (c == kCr && banner.size() >= 10) || (line_.type == 'E' && c == '?');
            if (ends && firstPrompt) {
                if (line_.type != 'E' && host_ != '*' &&
                    (StrFindText(banner, "DATAPAC") == 0 || StrFindText(banner, "retry") ||
                     StrFindText(banner, "invalid"))) {
                    return Flow::kFailure;
                }
                firstPrompt = false;
                Raw(line_.data + "\r");
                if (line_.direct) {
                    Pause(18);
                    Raw(line_.data + "\r");
                }
                banner.clear();
            }
        } else if (In(line_.type, "ST") && connData_) {
            if (c == '=') Raw("D1\r");
            if (c == '@') Raw(line_.data + "\r");
        } else if (line_.type == 'M' && connData_ && firstPrompt && (c == '=' || c == '@')) {
            Raw(line_.data + "\r");
            firstPrompt = false;
        }
    }
    if (pendingChar_ < 0) TakeOpening();
    return std::nullopt;
}

// The line taken: the request goes out at once where the host waits for it.
std::optional<Flow> Session::BeginExchange() {
    auto& marks = Marks();
    SessionTraceEvent("ENQed", "", 0);
    if (blockMode_ && b_.GreetingFlag != 0) Send("~~~");
    marks.connected = true;
    m_.lineConnected = true;
    marks.exchange = -1;
    if (!network_) SessionShow(9, "", 1);
    blockState_ = 0;
    const bool atOnce =
        kind_ == 1 || kind_ == 2 || kind_ == 7 || (answerMode_ && !request_.empty()) ||
        lastChar_ == kEnq ||
        (batch_ != 0 &&
         (second_ == 'I' ||
          (In(second_, "V3kmv") && !request_.empty() && StrMid(request_, 6, 1) != "2") ||
          shortHost_));
    if (!collect_) received_.clear();
    if (atOnce && requestState_ == 0) {
        const Flow f = SendRequest();
        if (f != Flow::kExchange) return f;
    }
    return std::nullopt;
}

// A wait that ran out: after an accepted answer its end, else a resend where the session
// resends, the answer as it stands, or the failure. Nothing when the exchange goes on.
std::optional<Flow> Session::OnTimeout() {
    if (accepted_) {
        if (host_ == 'F' || host_ == 'r') Send(Str(1, kAck));
        return EndFlagComputation();
    }
    if (kind_ == 2 && ++timeoutResends_ <= kMaxTimeoutResends) {
        sendCount_ = 0;
        const Flow f = SendRequest();
        if (f != Flow::kExchange) return f;
        return std::nullopt;
    }
    if (answerMode_ && request_ == Str(1, kEnq) && enqSent_ < 4) {
        Send(request_);
        ++enqSent_;
        ReceiveTimerRestart();
        return std::nullopt;
    }
    if (kind_ == 17 && requestSent_ && text_.size() >= 40) {
        blockState_ = 3;
        const Flow f = GoodBlock(text_);
        if (f != Flow::kExchange) return f;
        return std::nullopt;
    }
    if (fileTransfer_ && request_.size() < 3 && !request_.empty() && request_.back() == 'C') {
        request_ = "C";
        sendCount_ = 0;
        const Flow f = SendRequest();
        if (f != Flow::kExchange) return f;
        wait_ = 54;
        return std::nullopt;
    }
    SessionTraceEvent("timewait", "", 0);
    Marks().open = 1;
    return Flow::kFailure;
}

// A character after an accepted answer (with host letter "O" its closing block first): the
// host's next block, its polls, or the end. Nothing when the exchange goes on.
std::optional<Flow> Session::AfterAnswer(char c, std::int32_t previous) {
    if (accepted_ && host_ == 'O' && !closingBlock_.empty()) {
        if (c == kNak && closingFresh_) {
            Send(closingBlock_);
            return std::nullopt;
        }
        closingFresh_ = false;
        if (capture_ && !capture2_) {
            if (closingEtx_) {
                Send(Str(1, kAck));
                return EndFlagComputation();
            }
            if (c == kEtx) {
                closingEtx_ = true;
                return std::nullopt;
            }
        }
    }
    // Receive phase 3: after an accepted answer.
    if (previous == -2 && c == kStx && In(host_, "Fr0QP")) {
        accepted_ = false;
        blockState_ = 1;
        text_.clear();
        wait_ = kind_ == 6 ? 800 : answerWait_;
        ReceiveTimerRestart();
        return std::nullopt;
    }
    if (host_ != 'F' && host_ != 'r') {
        if (c == kSyn && host_ != '0' && host_ != 'P') {
            Send(Str(1, kAck));
            lastChar_ = -2;
            return std::nullopt;
        }
        if (c == kEot && (host_ == '4' || (variant_ && In(host_, "523")))) {
            capture_ = false;
        }
        if (c == kEnq && !capture_) {
            lastChar_ = -2;
            return std::nullopt;
        }
    } else if (c == kEnq) {
        lastChar_ = -2;
        return std::nullopt;
    }
    if (c == kEnq || c == kEot) return EndFlagComputation();
    lastChar_ = -2;
    return std::nullopt;
}

// A character of a block being received, up to its end mark.
void Session::CollectBlock(char c) {
    if (batch_ == 2 && second_ == 'c' && c == kEtx) {
        blockState_ = 3;
        check_ = 0;
    } else if ((c == kEtx || (blockMode_ && c == '&')) && !text_.empty() && !fileTransfer_) {
        if (!variant_ && host_ == 'e') {
            blockState_ = 3;
        } else {
            blockState_ = 2;
            wait_ = 54;
            ReceiveTimerRestart();
        }
    } else if (!(fileTransfer_ && text_.empty() && c == kDc1)) {
        text_ += c;
        if (answerMode_) ReceiveTimerRestart();
        if (static_cast<std::int32_t>(text_.size()) > kMaxBlockText) {
            text_.clear();
            blockState_ = 0;
            Send(Str(1, kNak));
            return;
        }
        if (kind_ == 7 && (c == kCr || text_.size() >= 80)) blockState_ = 3;
        if (fileTransfer_) {
            const bool control = StrLeft(text_, 3) == "CTL" &&
                                 (text_.size() + 1 == request_.size() || text_.size() == 102);
            if (control || (text_[0] == kSoh && text_.size() == 133) ||
                (text_[0] == kStx && text_.size() == 1029) || text_[0] == kEot ||
                (!requestSent_ && c == 'C') ||
                (second_ == 'D' && c == kLf &&
                 (StrFindText(text_, "completed") || StrFindText(text_, "failed")))) {
                blockState_ = 3;
            }
        }
        if (kind_ == 17 && text_.size() > request_.size() + 10) {
            wait_ = 5;
            ReceiveTimerRestart();
        }
    }
}

Flow Session::Exchange() {
    // Waiting for the host's opening.
    if (!openingSeen_ && line_.type == 'Q' && connData_) {
        const Flow f = QLineDialogue();
        if (f != Flow::kExchange) return f;
    }
    if (!openingSeen_) {
        if (auto end = AwaitOpening()) return *end;
    }
    if (auto end = BeginExchange()) return *end;

    for (;;) {
        char c = 0;
        Rx rx = Rx::kChar;
        if (pendingChar_ >= 0) {
            c = static_cast<char>(pendingChar_);
            pendingChar_ = -1;
        } else {
            // A poll session answers as soon as the host has nothing more waiting for it.
            if (kind_ == 5 && blockState_ == 0 && !accepted_ && NothingWaiting()) {
                const Flow f = PollAnswer(0);
                if (f != Flow::kExchange) return f;
            }
            rx = NextChar(c);
        }
        if (auto end = ReceiveBroken(rx)) return *end;
        if (rx == Rx::kTimeout) {
            if (auto end = OnTimeout()) return *end;
            continue;
        }
        // Once the answer is in, the host's hang-up ends the call as it should.
        if (!accepted_ && ModemSaysNoCarrier(c)) return *ReceiveBroken(Rx::kCarrierLost);
        const std::int32_t code = static_cast<unsigned char>(c);
        const std::int32_t previous = lastChar_;
        lastChar_ = code;
        if (fileTransfer_) {
            if (c == kCan) {
                if (++canCount_ > 10) {
                    SessionTraceEvent("CANcount", StrFromInt(canCount_), 0);
                    return Abandon("");
                }
            } else {
                canCount_ = 0;
            }
        }
        if (accepted_) {
            if (auto end = AfterAnswer(c, previous)) return *end;
            continue;
        }
        if (batch_ != 0 && second_ == '7' && c == kEnq && requestSent_) c = kAck;
        switch (blockState_) {
            case 0: {
                const Flow f = HandleBlockState0(c);
                if (f != Flow::kExchange) return f;
                break;
            }
            case 1:
                CollectBlock(c);
                break;
            case 2:
                check_ = c;
                if (blockMode_ && pendingOutput_.empty()) {
                    pendingOutput_ = Str(1, c);
                    blockState_ = 3;
                } else {
                    blockState_ = 3;
                }
                break;
            default:
                break;
        }
        if (blockState_ == 3) {
            const Flow f = BlockComplete();
            if (f != Flow::kExchange) return f;
        }
    }
}

void Session::NetworkHandshake(char c) {
    if (c == netId_) {
        netState_ = (kind_ != 5 && !requestSent_ && requestState_ != -1) ? 4 : 5;
    } else if (c == static_cast<char>(netId_ | 16)) {
        if (netState_ == 3) {
            netState_ = 0;
            blockState_ = 1;
            text_.clear();
        } else if (netState_ == -1) {
            netState_ = 2;
        } else {
            netState_ = 0;
        }
    } else {
        netState_ = 0;
    }
}

Flow Session::PollAnswer(char c) {
    const bool quiet = line_.type == 'C' || (c == kEot && netState_ == 1 && requestState_ == 1 &&
                                             line_.type == 'N' && kind_ != 5);
    if (!quiet) {
        if (netState_ == 2) {
            Send(Str(1, kAck));
            netState_ = 3;
        } else if (netState_ != 4 && (requestState_ != 0 || request_.empty() || kind_ == 5)) {
            Send(Str(1, kEot));
            if (collect_ != 0) netState_ = 5;
        }
    }
    if (netState_ == 4) {
        netState_ = 1;
        sendCount_ = 0;
        return SendRequest();
    }
    if (netState_ == 5 || kind_ == 5) return Flow::kEnd;
    return Flow::kExchange;
}

Flow Session::SendRequest() {
    if (sendCount_ >= 4) {
        SessionTraceEvent("NAKs", "", 0);
        return Flow::kFailure;
    }
    if (kind_ == 5) return Flow::kExchange;
    SessionTraceEvent("Pause?",
                      Str(1, host_ == 0 ? ' ' : host_) + StrFromInt(line_.direct ? -1 : 0), 0);
    if (line_.direct && host_ == 'u') Pause(9);
    Send(request_);
    if (!(kind_ == 1 || kind_ == 2 || kind_ == 7 || collect_ != 0) && !request_.empty()) {
        const std::int32_t echo = static_cast<std::int32_t>(request_.size()) * 20 / baud_;
        if (echo > 0) {
            Pause(echo);
            FlushInput();
            G().ComPortState.Ports[static_cast<std::size_t>(G().ComPortState.ActivePort)]
                .ByteWaiting = 0;
        }
    }
    ReceiveTimerRestart();
    ++sendCount_;
    requestState_ = -1;
    // A request that went out waits for the answer blocks whatever opened the exchange.
    if (network_ && netState_ == 0) netState_ = 1;
    if (!request_.empty() && kind_ != 11) requestSent_ = true;
    if (kind_ == 7) {
        if (text_.size() >= 80 || !request_.empty()) {
            blockState_ = 3;
        } else if (text_.empty()) {
            blockState_ = 1;
        }
    } else if (kind_ == 17) {
        blockState_ = 1;
    } else if (fileTransfer_ && (StrLeft(request_, 3) == "CTL" ||
                                 (request_.size() < 3 && request_ != Str(1, kEot)))) {
        if (StrLeft(request_, 100) != StrLeft(m_.lastAnswer, 100) &&
            StrMid(request_, 14, 1) != "0") {
            blockState_ = 1;
        } else {
            blockState_ = 3;
        }
    } else {
        blockState_ = 0;
    }
    if (!collect_) received_.clear();
    if (collect_ && capture_ && line_.type != 'N' && !InputWaiting()) {
        if (!collection_.empty()) return Flow::kEnd;
        return Flow::kReturnNow;
    }
    wait_ = (kind_ == 2 || network_) ? 54 : kind_ == 6 ? 800 : answerWait_;
    if (wait_ == 0 || ((batch_ == 1 || batch_ == -1) && second_ == 'c')) return Flow::kReturnNow;
    if (blockState_ == 3) return BlockComplete();
    return Flow::kExchange;
}

}  // namespace zov::session
