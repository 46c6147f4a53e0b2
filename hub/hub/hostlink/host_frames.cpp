#include "hostlink/host_frames.h"

#include <algorithm>
#include <cstring>

namespace orlen {

namespace {

constexpr std::size_t kHeadSize = 5;
constexpr std::size_t kNoiseMost = 8;

}  // namespace

int LengthFrameSize(const std::uint8_t* data, std::size_t length) {
    if (length < kHeadSize) return 0;
    if (data[3] != 0xFF) return -1;
    int l = 0;
    for (int i = 0; i < 3; ++i) {
        if (data[i] < '0' || data[i] > '9') return -1;
        l = l * 10 + (data[i] - '0');
    }
    if (l < 2) return -1;
    return l + 3;
}

CHostFrames::CHostFrames(bool terminated) {
    if (terminated) records_ = std::make_unique<CRecordBuffer>(kHostFrameBufferSize, 0, 0xFF, 0xFF);
}

void CHostFrames::Append(const std::uint8_t* data, std::size_t length) {
    if (records_ == nullptr) {
        frames_.append(reinterpret_cast<const char*>(data), length);
        return;
    }
    while (length > 0) {
        const std::span<std::uint8_t> room = records_->Reserve();
        const std::size_t n = std::min(room.size(), length);
        std::memcpy(room.data(), data, n);
        records_->Commit(n);
        data += n;
        length -= n;
    }
}

CHostFrames::Result CHostFrames::Next(std::string& message) {
    if (records_ != nullptr) {
        for (;;) {
            const std::span<const std::uint8_t> record = records_->Take();
            if (record.empty()) return kNone;
            if (record.size() <= kNoiseMost) continue;
            message.assign(reinterpret_cast<const char*>(record.data()), record.size());
            return kMessage;
        }
    }
    const int size =
        LengthFrameSize(reinterpret_cast<const std::uint8_t*>(frames_.data()), frames_.size());
    if (size < 0) return kLengthError;
    if (size == 0 || frames_.size() < std::size_t(size)) return kNone;
    message.assign(frames_, kHeadSize, std::size_t(size) - kHeadSize);
    frames_.erase(0, std::size_t(size));
    return kMessage;
}

void CHostFrames::Reset() {
    frames_.clear();
    if (records_ != nullptr) records_->Reset();
}

std::size_t CHostFrames::Pending() const {
    return records_ != nullptr ? records_->Remaining() : frames_.size();
}

}  // namespace orlen
