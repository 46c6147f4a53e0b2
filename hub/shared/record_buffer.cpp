#include "shared/record_buffer.h"

#include <algorithm>
#include <cstring>

namespace orlen {

CRecordBuffer::CRecordBuffer(std::size_t recordSize, std::size_t spareSize,
                             std::uint8_t terminator)
    : capacity_(std::max<std::size_t>(1, recordSize + spareSize)),
      terminator_(terminator),
      data_(std::make_unique<std::uint8_t[]>(capacity_)) {}

CRecordBuffer::CRecordBuffer(std::size_t recordSize, std::size_t spareSize, std::uint8_t terminator,
                             std::uint8_t second)
    : CRecordBuffer(recordSize, spareSize, terminator) {
    pair_ = true;
    second_ = second;
}

std::uint8_t* CRecordBuffer::FindEnd(std::uint8_t* begin, std::uint8_t* end) const {
    while (begin < end) {
        auto* found =
            static_cast<std::uint8_t*>(std::memchr(begin, terminator_, std::size_t(end - begin)));
        if (found == nullptr) return nullptr;
        if (!pair_) return found + 1;
        if (found + 1 < end && found[1] == second_) return found + 2;
        begin = found + 1;
    }
    return nullptr;
}

std::span<std::uint8_t> CRecordBuffer::Reserve() {
    if (start_ > 0) {
        std::memmove(data_.get(), data_.get() + start_, filled_ - start_);
        filled_ -= start_;
        start_ = 0;
    }
    if (filled_ == capacity_) {
        // Full and no end byte: this record can never be taken whole.
        dropped_ += filled_;
        filled_ = 0;
        scanned_ = 0;
        discarding_ = true;
    }
    return {data_.get() + filled_, capacity_ - filled_};
}

void CRecordBuffer::Commit(std::size_t n) {
    n = std::min(n, capacity_ - filled_);
    const std::size_t from = filled_;
    filled_ += n;
    if (!discarding_) return;
    auto* begin = data_.get() + from;
    auto* end = data_.get() + filled_;
    auto* found = FindEnd(begin, end);
    if (found == nullptr) {
        dropped_ += n;
        filled_ = start_;
        return;
    }
    const std::size_t through = static_cast<std::size_t>(found - data_.get());
    dropped_ += through - start_;
    start_ = through;
    scanned_ = 0;
    discarding_ = false;
}

std::span<const std::uint8_t> CRecordBuffer::Take(std::size_t* rest) {
    auto* begin = data_.get() + start_ + scanned_;
    auto* end = data_.get() + filled_;
    auto* found = FindEnd(begin, end);
    if (found == nullptr) {
        // The first byte of a pair may stand last, its second still to come.
        scanned_ = filled_ - start_;
        if (pair_ && scanned_ > 0) --scanned_;
        if (rest) *rest = filled_ - start_;
        return {};
    }
    const std::size_t length = static_cast<std::size_t>(found - (data_.get() + start_));
    std::span<const std::uint8_t> record(data_.get() + start_, length);
    start_ += length;
    scanned_ = 0;
    if (rest) *rest = 0;
    return record;
}

std::size_t CRecordBuffer::Remaining() const { return filled_ - start_; }

void CRecordBuffer::Reset() {
    start_ = filled_ = scanned_ = 0;
    discarding_ = false;
}

}  // namespace orlen
