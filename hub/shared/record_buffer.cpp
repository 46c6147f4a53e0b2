#include "shared/record_buffer.h"

#include <algorithm>
#include <cstring>

namespace orlen {

CRecordBuffer::CRecordBuffer(std::size_t recordSize, std::size_t spareSize,
                             std::uint8_t terminator)
    : capacity_(std::max<std::size_t>(1, recordSize + spareSize)),
      terminator_(terminator),
      data_(std::make_unique<std::uint8_t[]>(capacity_)) {}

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
    auto* found = std::find(begin, end, terminator_);
    if (found == end) {
        dropped_ += n;
        filled_ = start_;
        return;
    }
    const std::size_t through = static_cast<std::size_t>(found - data_.get()) + 1;
    dropped_ += through - start_;
    start_ = through;
    scanned_ = 0;
    discarding_ = false;
}

std::span<const std::uint8_t> CRecordBuffer::Take(std::size_t* rest) {
    auto* begin = data_.get() + start_ + scanned_;
    auto* end = data_.get() + filled_;
    auto* found = static_cast<std::uint8_t*>(std::memchr(begin, terminator_, end - begin));
    if (found == nullptr) {
        scanned_ = filled_ - start_;
        if (rest) *rest = filled_ - start_;
        return {};
    }
    const std::size_t length = static_cast<std::size_t>(found - (data_.get() + start_)) + 1;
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
