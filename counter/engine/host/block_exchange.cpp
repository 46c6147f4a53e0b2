#include "host/block_exchange.h"

#include <bit>

#include "runtime/str_runtime.h"

namespace zov {

std::int32_t ByteToSigned(std::int32_t value) {
    const std::int32_t low = value & 127;
    return value > 127 ? low - 128 : low;
}

Str BlockModeFrame(const Str& text, std::int32_t n) {
    if (n < 0) n = 0;
    if (n > static_cast<std::int32_t>(text.size())) n = static_cast<std::int32_t>(text.size());
    const std::int32_t length = n + 3;
    Str frame = "X";
    frame += static_cast<char>(length & 0xFF);
    frame += static_cast<char>((length >> 8) & 0xFF);
    frame.append(text, 0, static_cast<std::size_t>(n));
    frame.append(3, '\xFF');
    return frame;
}

bool OddParity(unsigned char c) { return (std::popcount(static_cast<unsigned>(c)) & 1) != 0; }

char WithEvenParity(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (std::popcount(static_cast<unsigned>(u & 0x7F)) & 1) != 0 ? static_cast<char>(u | 0x80)
                                                                     : c;
}

BlockCheckResult CheckBlock(const BlockCheckInput& in) {
    BlockCheckResult r;
    if (in.takeReceived || in.text.empty() || in.blockMode) {
        r.computed = in.received;
    } else if (in.eVariant) {
        // The last character of the text is the check; the check text runs from SOH over the
        // text's 4th to its second-to-last character.
        const char received = in.text.back();
        Str check(1, kSoh);
        if (in.text.size() > 4) check.append(in.text, 3, in.text.size() - 4);
        std::int32_t count = static_cast<std::int32_t>(in.text.size()) + 1, lrc = 0;
        StrXorLrc(check, count, lrc);
        r.computed = static_cast<char>(lrc);
        r.good = (r.computed == received || lrc == 1) && !in.parityError;
        return r;
    } else {
        Str check;
        if (in.network) {
            check = Str(1, kStx) + (in.text[0] == kStx ? in.text.substr(1) : in.text);
        } else {
            check = in.text;
        }
        check += kEtx;
        std::int32_t count = static_cast<std::int32_t>(in.text.size()) + 1, lrc = 0;
        StrXorLrc(check, count, lrc);
        r.computed = static_cast<char>(lrc);
    }
    if (in.trustReceived) r.computed = in.received;
    r.good = r.computed == in.received && !in.parityError;
    return r;
}

Str BadBlockTraceText(char computed, char received) {
    Str text = "|";
    text += computed;
    text += " <> ";
    text += received;
    text += "|";
    const std::int32_t code = static_cast<unsigned char>(received);
    text += code >= 0 ? " " + std::to_string(code) : std::to_string(code);
    return text;
}

StxBlockReader::Event StxBlockReader::Feed(char c) {
    switch (state_) {
        case 0:
            if (c == kStx) {
                Begin();
                return Event::kStart;
            }
            return Event::kNone;
        case 1:
            if (c == kEtx && !text_.empty()) {
                state_ = 2;
                return Event::kNone;
            }
            text_ += c;
            if (static_cast<std::int32_t>(text_.size()) > kMaxBlockText) {
                Reset();
                return Event::kOverflow;
            }
            return Event::kNone;
        case 2:
            check_ = c;
            state_ = 3;
            return Event::kComplete;
        default:
            return Event::kNone;
    }
}

}  // namespace zov
