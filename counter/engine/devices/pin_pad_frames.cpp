#include "devices/pin_pad_frames.h"

#include <algorithm>

#include "runtime/str_runtime.h"

namespace zov {

char XorOf(const Str& text) {
    unsigned char x = 0;
    for (const char c : text) x ^= static_cast<unsigned char>(c);
    return static_cast<char>(x);
}

Str PinPadFrame(const Str& message) {
    const bool shifted = !message.empty() && message[0] == '0';
    const char start = shifted ? kSi : kStx, end = shifted ? kSo : kEtx;
    const Str body = message + end;
    return Str(1, start) + body + XorOf(body);
}

PadSendAnswer ClassifyPadSendAnswer(char c) {
    if (c == kAck || c == kEtx || c == '>') return PadSendAnswer::kAcknowledged;
    if (c == kEot) return PadSendAnswer::kResend;
    return PadSendAnswer::kIgnored;
}

PadReceiver::Step PadReceiver::Take(char c) {
    reply_.clear();
    flush_ = false;
    if (inFrame_) {
        const bool right = !text_.empty() && c == XorOf(text_.substr(1));
        if (!right) {
            text_.clear();
            inFrame_ = false;
        }
        if (Answers()) reply_.assign(1, right ? kAck : kNak);
        return right ? Step::kDone : Step::kMore;
    }
    if (c == kEot) {
        text_.assign(1, kEot);
        return Step::kDone;
    }
    if (c == kLf && text_.empty()) return Step::kDone;
    if (kind_ == 5) return Step::kMore;
    const bool opens = c == kStx || c == ';' || c == '%';
    if (text_.empty() && !opens && kind_ != 3) return Step::kDone;
    const bool keep =
        static_cast<unsigned char>(c) >= ' ' || c == kEtx || (c == kStx && text_.empty());
    if (keep) {
        if (kind_ == 3 && text_.empty() && !opens)
            text_ = check_ == 0 ? Str{kStx, ';'} : Str(1, kStx);
        text_ += c;
    }
    if (c == kLf || c == kCr || c == kEtx) {
        if (kind_ == 3 && !text_.empty()) {
            if (text_.find('?') == Str::npos) {
                text_ += '?';
                flush_ = true;
            }
            text_ = Str(1, kStx) + "xxx" + text_.substr(1);
            return Step::kDone;
        }
        inFrame_ = true;
    }
    return Step::kMore;
}

PadReceiver::Step PadReceiver::Silence() {
    reply_.clear();
    flush_ = false;
    if (text_.empty()) return Step::kMore;
    if (text_.back() == '?')
        text_ = Str(1, kStx) + "xxx" + text_;
    else
        text_.clear();
    return Step::kDone;
}

Str CheckReaderText(const Str& text) {
    Str out;
    for (const char c : text) {
        if (c == ' ') continue;
        const bool digit = c >= '0' && c <= '9';
        if (c > ' ' && c < 'x' && !digit)
            out += kCr;
        else
            out += c;
    }
    return out;
}

namespace {

Str MaskedAccount(const Str& account) {
    if (account.size() <= 10) return Str(account.size(), '*');
    return account.substr(0, 6) + Str(account.size() - 10, '*') +
           account.substr(account.size() - 4);
}

}  // namespace

Str MaskedPadMessage(const Str& message, std::int32_t kind) {
    std::size_t start = 0;
    if (message.rfind("70", 0) == 0)
        start = 2;
    else if (message.rfind("Z62", 0) == 0)
        start = 3;
    else if (message.rfind("08", 0) == 0 && message.size() == 3)
        return "08*";
    else
        return message;
    if (start < message.size() && (message[start] < '0' || message[start] > '9')) ++start;
    const std::size_t fs = message.find(kFs, start);
    if (fs == Str::npos) return message.substr(0, start) + MaskedAccount(message.substr(start));
    Str out = message.substr(0, start) + MaskedAccount(message.substr(start, fs - start)) + kFs;
    // The key part: "C" for kind 4, else the sixteen characters of the working key.
    const std::size_t keyLength = kind == 4 ? 1 : 16;
    out += Str(std::min(keyLength, message.size() - fs - 1), '*');
    if (fs + 1 + keyLength < message.size()) out += message.substr(fs + 1 + keyLength);
    return out;
}

Str MaskedDeviceBytes(const Str& bytes) {
    Str out = bytes;
    for (char& c : out)
        if (static_cast<unsigned char>(c) >= ' ') c = '*';
    return out;
}

}  // namespace zov
