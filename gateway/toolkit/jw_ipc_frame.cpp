#include "jw_ipc_frame.h"

#include <algorithm>
#include <cstdio>

namespace jw {

std::string FrameHead(std::string_view sync, unsigned long payload_length) {
    if (payload_length > kMaxPayload || sync.size() > kMaxSyncLength) return {};
    char digits[8];
    std::snprintf(digits, sizeof digits, "%0*lu", 5, payload_length);
    return std::string(sync) + digits;
}

IpcFrameReader::IpcFrameReader(std::string_view sync, unsigned long limit)
    : sync_(sync.substr(0, kMaxSyncLength)), limit_(limit) {}

std::size_t IpcFrameReader::Wanted() const {
    if (status_ != kMore) return 0;
    if (!in_payload_) return sync_.size() + 5 - head_.size();
    return length_ - payload_.size();
}

std::size_t IpcFrameReader::Feed(const std::uint8_t* bytes, std::size_t count) {
    std::size_t taken = 0;
    while (taken < count && status_ == kMore) {
        const std::size_t n = std::min(Wanted(), count - taken);
        if (!in_payload_) {
            head_.append(reinterpret_cast<const char*>(bytes + taken), n);
            taken += n;
            if (head_.size() == sync_.size() + 5) HeadComplete();
        } else {
            payload_.insert(payload_.end(), bytes + taken, bytes + taken + n);
            taken += n;
            if (payload_.size() == length_) status_ = kDone;
        }
    }
    return taken;
}

void IpcFrameReader::HeadComplete() {
    if (head_.compare(0, sync_.size(), sync_) != 0) {
        status_ = kFailed;
        return;
    }
    // Five characters read as a number: a sign or a non-digit ends it, as the peer's reader does.
    const std::string digits = head_.substr(sync_.size());
    long value = 0;
    std::size_t i = 0;
    while (i < digits.size() && (digits[i] == ' ' || digits[i] == '\t')) ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i)
        value = value * 10 + (digits[i] - '0');
    if (negative && value != 0) {
        status_ = kFailed;
        return;
    }
    if (static_cast<unsigned long>(value) > limit_) {
        status_ = kFailed;
        return;
    }
    length_ = static_cast<unsigned long>(value);
    in_payload_ = true;
    payload_.reserve(length_);
    if (length_ == 0) status_ = kDone;
}

}  // namespace jw
