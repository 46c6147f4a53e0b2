#pragma once
// Cuts records out of a byte stream at their end byte. Bytes are received straight into the
// buffer (Reserve, then Commit what arrived); Take hands out one record at a time. A buffer that
// fills without an end byte drops what it holds and everything up to the next end byte, so a
// peer that never ends its record cannot stop the reading.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace orlen {

class CRecordBuffer {
  public:
    // The capacity is the sum of the two sizes (the sockets give 2048 and 2048).
    CRecordBuffer(std::size_t recordSize, std::size_t spareSize, std::uint8_t terminator = 0x1E);
    // Records end after the first place where the two bytes stand together (0xFF 0xFF for the
    // hosts that end their frames so).
    CRecordBuffer(std::size_t recordSize, std::size_t spareSize, std::uint8_t terminator,
                  std::uint8_t second);
    CRecordBuffer(const CRecordBuffer&) = delete;
    CRecordBuffer& operator=(const CRecordBuffer&) = delete;

    // Moves the unread bytes to the front and gives the free area after them; never empty.
    std::span<std::uint8_t> Reserve();
    // n bytes were written at the start of the area Reserve gave.
    void Commit(std::size_t n);
    // The next record, end byte included, valid until the next Reserve or Reset; empty when no
    // end byte has arrived yet (`rest` then gets the unterminated length).
    std::span<const std::uint8_t> Take(std::size_t* rest = nullptr);
    // Unread bytes (a record not yet ended).
    std::size_t Remaining() const;
    // Bytes dropped so far because the buffer filled without an end byte.
    std::size_t Dropped() const { return dropped_; }
    std::size_t Capacity() const { return capacity_; }
    void Reset();

  private:
    // The first byte after an end in [begin, end), or null.
    std::uint8_t* FindEnd(std::uint8_t* begin, std::uint8_t* end) const;

    std::size_t capacity_;
    std::uint8_t terminator_;
    bool pair_ = false;
    std::uint8_t second_ = 0;
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t start_ = 0;  // the unread part is data_[start_, filled_)
    std::size_t filled_ = 0;
    std::size_t scanned_ = 0;  // unread bytes already known to hold no end byte
    bool discarding_ = false;  // dropping up to the next end byte
    std::size_t dropped_ = 0;
};

}  // namespace orlen
