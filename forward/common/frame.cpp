#include "common/frame.h"

#include <algorithm>

namespace fwd {

Bytes TransformBuffer(std::span<const std::uint8_t> bytes, bool reverse) {
    Bytes out(bytes.begin(), bytes.end());
    std::uint8_t chain = kScrambleStart;
    for (auto& b : out) {
        const std::uint8_t in = b;
        b = static_cast<std::uint8_t>(in ^ chain);
        chain = static_cast<std::uint8_t>((reverse ? in : b) ^ kScrambleMask);
    }
    return out;
}

Bytes BuildFrame(std::span<const std::uint8_t> body) {
    const auto n = static_cast<std::uint32_t>(body.size());
    Bytes frame{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    const Bytes scrambled = ScrambleBuffer(body);
    frame.insert(frame.end(), scrambled.begin(), scrambled.end());
    return frame;
}

void FrameReader::Feed(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && !refused_) {
        if (prefix_have_ < 4) {
            prefix_[prefix_have_++] = bytes[at++];
            if (prefix_have_ < 4) continue;
            const std::uint32_t n = std::uint32_t{prefix_[0]} << 24 |
                                    std::uint32_t{prefix_[1]} << 16 |
                                    std::uint32_t{prefix_[2]} << 8 | prefix_[3];
            if (n > limit_) {
                refused_ = true;
                break;
            }
            want_ = n;
            body_.clear();
            body_.reserve(n);
        } else {
            const std::size_t take = std::min(want_, bytes.size() - at);
            body_.insert(body_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + take));
            at += take;
            want_ -= take;
        }
        if (prefix_have_ == 4 && want_ == 0) {
            ready_.push_back(UnscrambleBuffer(body_));
            body_.clear();
            prefix_have_ = 0;
        }
    }
}

std::optional<Bytes> FrameReader::Take() {
    if (ready_.empty()) return std::nullopt;
    Bytes body = std::move(ready_.front());
    ready_.pop_front();
    return body;
}

}  // namespace fwd
