// The host session's blocks: a character outside a block, a block complete, checked and
// acknowledged, and the answer taken.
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

Flow Session::HandleBlockState0(char c) {
    const bool endMark = (c == kEot && (!In(host_, "4MmSs") || !capture_)) ||
                         (c == kSoh && line_.type == 'N') || (blockMode_ && c == '7');
    if (endMark) {
        if (kind_ == 1 || kind_ == 2) return Flow::kEnd;
        if (network_) {
            if (c == kEot && kind_ == 5) return Flow::kReturnSilent;
            if (netState_ != 3) netState_ = -1;
            return Flow::kExchange;
        }
        if (blockMode_) Raw("7");
        Marks().open = 1;
        SessionTraceEvent("eot", "", 0);
        return Flow::kFailure;
    }
    if (network_ && (netState_ == 3 || netState_ == -1)) {
        NetworkHandshake(c);
        // The host's repeat poll after our EOT is acknowledged at once.
        if (netState_ == 2) return PollAnswer(c);
        return Flow::kExchange;
    }
    if ((kind_ == 5 && netState_ == 1) || (network_ && netState_ != 1 && netState_ != 4)) {
        if (network_ && (netState_ == 0 || netState_ == 5)) NetworkHandshake(c);
        return PollAnswer(c);
    }
    if (blockMode_) {
        if (c == '|') {
            Raw("7");
            m_.barSeen = true;
            return Flow::kExchange;
        }
        if (c == 'k') {
            Pause(19);
            Raw("-");
            return Flow::kExchange;
        }
        if (c == 'p' || c == 'a') {
            if ((c & 1) == m_.alternationBit) {
                m_.alternationBit ^= 1;
                blockState_ = 3;
            } else {
                Raw("-");
            }
            return Flow::kExchange;
        }
        if (c == '-' && m_.barSeen) {
            Raw("p");
            m_.alternationBit = 1;
            return Flow::kExchange;
        }
    }
    if (((c == kEnq || c == kEtx || c == kNak) && !blockMode_) || (blockMode_ && c == '=')) {
        if (c == kEtx && host_ == '+') return Flow::kExchange;
        if (requestSent_ && (c == kEnq || c == kEtx) && Now() - m_.timerStart < 54) {
            return Flow::kExchange;
        }
        return SendRequest();
    }
    if (c == kStx) {
        blockState_ = 1;
        text_.clear();
        return Flow::kExchange;
    }
    if ((c == kAck && kind_ == 6 && host_ == 'o') || (fileTransfer_ && (c == kAck || c == 'C'))) {
        blockState_ = 3;
        text_.clear();
        return Flow::kExchange;
    }
    if (c == kAck || c == kBel) {
        const bool completes = kind_ == 1 || kind_ == 2 || (answerMode_ && !request_.empty()) ||
                               ((batch_ == 1 || batch_ == -1) && host_ != 'O');
        const bool nothing = (host_ == '4' && batch_ != 0) || (second_ == 'Y' && batch_ != 0) ||
                             (batch_ == -1 && (second_ == 'k' || second_ == '4'));
        if (completes && !nothing) {
            blockState_ = 3;
            text_.clear();
            return Flow::kExchange;
        }
        if (c == kAck && (host_ == 'F' || host_ == 'r' || line_.type == 'N')) {
            Send(Str(1, kEot));
            if (line_.type == 'N') {
                if (!collection_.empty()) return Flow::kEnd;
                return Flow::kReturnNow;
            }
        }
        return Flow::kExchange;
    }
    if (c == kEot && (kind_ == 1 || kind_ == 2)) return Flow::kEnd;
    if (c == kSyn || c == kFf) {
        if (In(host_, "03PSVks")) {
            ReceiveTimerRestart();
        } else {
            Send(Str(1, kNak));
        }
        return Flow::kExchange;
    }
    if (c == kVt) Send(Str(1, kEnq));
    return Flow::kExchange;
}

Flow Session::BlockComplete() {
    BlockCheckInput in;
    in.text = text_;
    in.received = check_;
    in.takeReceived = kind_ == 7 || fileTransfer_;
    in.blockMode = blockMode_;
    in.network = network_;
    in.eVariant = host_ == 'e' && !variant_;
    in.trustReceived = (line_.direct && host_ == 'u') || second_ == 'c';
    in.parityError = m_.parityError;
    const BlockCheckResult r = CheckBlock(in);
    blockState_ = 0;
    if (r.good) {
        Str block = text_;
        if (in.eVariant && !block.empty()) block.pop_back();
        text_.clear();
        return GoodBlock(block);
    }
    text_.clear();
    if (m_.parityError) {
        SessionTraceEvent("Parity Error", "", 0);
    } else {
        SessionShow(10, BadBlockTraceText(r.computed, check_), 0);
    }
    m_.parityError = false;
    if (kind_ != 2) ++m_.badBlocks;
    const std::int32_t limit = In(host_, "FBr") ? 4 : 3;
    if (m_.badBlocks > limit && host_ != 'Q') {
        SessionTraceEvent("retrys", "", 0);
        return Flow::kFailure;
    }
    Send(Str(1, kNak));
    if (network_) netState_ = 3;
    if (!collect_) received_.clear();
    return Flow::kExchange;
}

Flow Session::GoodBlock(Str block) {
    // Host texts.
    if (host_ == 'M' && !block.empty() && block == m_.lastAnswer) {
        if (StrFindText(block, "CAPTURE") == 0) m_.lastAnswer.clear();
        sendCount_ = 0;
        return SendRequest();
    }
    if (host_ == 'M' && StrLeft(block, 8) == "DUPLICAT" && capture_ && answerOwed_) {
        const std::int32_t gt = StrFindText(block, ">");
        if (gt > 0) {
            block = "CAPTURE " + StrMid(block, gt + 1, 6) + " >SALE  " + StrMidFrom(block, gt + 7);
        }
    }
    if (batch_ != 0) {
        if (second_ == '0' && (StrFindText(block, "TRANSMITT") || block == "00")) block.clear();
        if (second_ == 'T' && StrFindText(block, "ZX")) block.clear();
        if ((second_ == 'S' || second_ == 's') && StrLeft(block, 9) == "APPROVING") block.clear();
        if (batch_ != 2 && (second_ == 'E' || second_ == 'g') && StrFindText(block, "OK")) {
            block.clear();
        }
        if (second_ == 'r' && StrLeft(block, 1) == "1") {
            answer_ = block;
            return Flow::kEnd;
        }
    } else {
        if (In(host_, "U8c") || (line_.type == 'X' && (host_ == 'v' || host_ == 'V')) ||
            (line_.direct && host_ == 'u') || (In(host_, "Ho") && capture2_)) {
            capture_ = false;
        } else if ((host_ == 's' && variant_) || (host_ == 'Q' && block == "*")) {
            capture_ = false;
        }
    }
    if (host_ == '0' && m_.lineIndex == 0 && block == "CALL CENTER CNU") {
        if (requestSent_) return Flow::kFailure;
        SessionShow(5, "", 1);
        return SendRequest();
    }
    answer_ = block;
    m_.badBlocks = 1;
    SessionShow(19,
                Str(1, second_ == 0 ? ' ' : second_) + block + StrFromInt(batch_) +
                    StrFromInt(capture_ ? -1 : 0) + StrFromInt(capture2_ ? -1 : 0) +
                    StrFromInt(host_) + StrFromInt(variant_ ? -1 : 0) + StrFromInt(requestState_),
                0);
    const bool silent =
        (trans_ == "GD" && variant_ && host_ == 'X') ||
        (capture_ && variant_ && host_ == 'E' && !capture2_) || kind_ == 7 || fileTransfer_ ||
        (kind_ == 17 && batch_ != 2) ||
        (!network_ &&
         ((In(host_, "GTMm") && capture_) || (In(host_, "GTMmco") && capture_ && !capture2_))) ||
        (block.empty() && kind_ != 1 && kind_ != 2 && kind_ != 4) ||
        ((batch_ == 1 || batch_ == -1) && block.empty() && !In(effHost_, "0FMOQgk") &&
         !(StrMid(request_, 6, 1) == "5" && In(effHost_, "3Vmv")));
    if (silent) return Step5(block);
    return AfterAcknowledge(block);
}

Flow Session::AfterAcknowledge(const Str& block) {
    if (answerMode_) Pause(36);
    if (blockMode_) {
        Send(Str(1, kDle) + pendingOutput_);
        pendingOutput_.clear();
        m_.alternationBit ^= 1;
    } else if (line_.type == 'C') {
        Send(Str(1, kEot));
    } else {
        Send(Str(1, kAck));
    }
    if (batch_ == 2 && second_ == 'c') Raw("\r");
    if (host_ == 'P' && m_.lineIndex == 0 && StrMid(block, 12, 1) == "8") {
        m_.lineIndex = 1;
        return Flow::kRedial;
    }
    if (host_ == 'O' && !answerMode_) {
        Str closing = "C" + StrMid(request_, 2, 22) + ((capture_ && !capture2_) ? "N" : "P");
        closing += kEtx;
        std::int32_t count = 25, lrc = 0;
        StrXorLrc(closing, count, lrc);
        closingBlock_ = Str(1, kStx) + closing + static_cast<char>(lrc);
        closingFresh_ = true;
        closingEtx_ = false;
        Send(closingBlock_);
    }
    // End decision.
    if (trans_ == "SD" || (second_ == '0' && batch_ != 0)) {
        endFlag_ = false;
        return Step5(block);
    }
    if (trans_ == "Ci" && host_ == 'R') {
        endFlag_ = false;
        return Step5(block);
    }
    if (host_ == '0' && capture_ && !capture2_) return Step5(block);
    if (host_ == 'Q' && batch_ == -1 && StrLeft(block, 1) == "2") {
        answer_.clear();
        return Step5("");
    }
    const bool batchUpload = batch_ == 1 || batch_ == -1;
    if (host_ == 'P' || (host_ == 'Y' && batch_ == 0) || host_ == 'K' ||
        (batchUpload && In(second_, "u4Y")) || (batchUpload && In(host_, "yg"))) {
        return Step5(block);
    }
    if (host_ == 'Q' && StrMid(block, 2, 1) == "1") {
        noRedial_ = true;
        return Step5(block);
    }
    if (line_.direct && line_.type == 'D') {
        endFlag_ = true;
        return Step5(block);
    }
    if (kind_ == 1 || kind_ == 2 || kind_ == 4 || collect_ != 0 ||
        (capture_ && In(host_, "7BCFILNQcfhnruxy") && (b_.SecondBatchFlag == 0 || batch_ == 0))) {
        return Step5(block);
    }
    if (line_.direct && host_ == 'u') return EndFlagComputation();
    wait_ = host_ == '0' ? 540 : 76;
    ReceiveTimerRestart();
    accepted_ = true;
    lastChar_ = -2;
    return Flow::kExchange;
}

Flow Session::EndFlagComputation() {
    accepted_ = false;
    endFlag_ = !capture_ || (In(host_, "0PWTMmoc") && capture2_) || (host_ == 'k' && variant_);
    if ((second_ == 'k' && (batch_ == 1 || batch_ == -1)) || (host_ == 'P' && trans_ == "Cd")) {
        endFlag_ = false;
    }
    SessionTraceEvent("ComEndFlag",
                      StrFromInt(endFlag_ ? -1 : 0) + StrFromInt(batch_) +
                          StrFromInt(requestState_) + StrFromInt(lastChar_) +
                          StrFromInt(capture_ ? -1 : 0),
                      0);
    return Step5(answer_);
}

Flow Session::Step5(const Str& block) {
    if (collect_ != 0) {
        collection_ += "~`~" + block;
        received_.clear();
    }
    if (!requestSent_ && !request_.empty() && kind_ != 5) {
        sendCount_ = 0;
        return SendRequest();
    }
    m_.redialCount = 0;
    return Flow::kEnd;
}

}  // namespace zov::session
