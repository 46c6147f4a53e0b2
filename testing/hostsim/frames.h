#pragma once
// The frames of the host line, each a writer (bytes out) and a reader (fed bytes one at a time or
// from a buffer). None of them knows a line: the simulator and the tests drive them alike.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hostsim/control.h"

namespace zov::hostsim {

// Where a reader stands after a byte. kError: the bytes cannot make a frame (too long, bad
// length); the frame so far stays readable and Reset() starts over.
enum class ReadState { kNeedMore, kComplete, kError };

// ---------------------------------------------------------------------------------------------
// STX text ETX check: the request and answer blocks.

enum class Check {
    kNone,          // no check character
    kLrc,           // XOR of text and end byte (the start byte is not included)
    kLrcWithStart,  // XOR of start byte, text and end byte
    kCrc16Xmodem,   // CRC-16/XMODEM of text and end byte, high byte first
    kCrc16Arc,      // CRC-16/ARC of text and end byte, low byte first
    kCrc16Umts,     // CRC-16/UMTS (polynomial 0x8005) of text and end byte, high byte first
};

struct StxFormat {
    Check check = Check::kLrc;
    char start = kStx;
    char end = kEtx;
    std::string trailer = {};  // bytes that follow the check, for example CR LF
};

// The check bytes of a block with this text (empty for Check::kNone).
std::string BlockCheck(std::string_view text, const StxFormat& format = {});

// start, text, end, check, trailer. With bad_check the first check byte is inverted, so that the
// receiver must refuse the block.
std::string WriteStxFrame(std::string_view text, const StxFormat& format = {},
                          bool bad_check = false);

struct StxFrame {
    std::string text;   // between start and end byte
    std::string check;  // as received
    bool check_ok = false;
    std::string trailer;  // as received
    bool trailer_ok = false;
    std::string skipped;  // bytes before the start byte
};

class StxFrameReader {
  public:
    explicit StxFrameReader(StxFormat format = {}, std::size_t max_text = 1030);

    ReadState Push(char byte);
    // Pushes bytes until a frame completes or fails; returns how many were consumed.
    std::size_t Feed(std::string_view bytes);
    ReadState state() const { return state_; }
    const StxFrame& frame() const { return frame_; }
    void Reset();

  private:
    enum class Phase { kStart, kText, kCheck, kTrailer };
    StxFormat format_;
    std::size_t max_text_;
    std::size_t check_size_;
    Phase phase_ = Phase::kStart;
    ReadState state_ = ReadState::kNeedMore;
    StxFrame frame_;
};

// ---------------------------------------------------------------------------------------------
// Block-mode frame: "X", length low byte, length high byte, data, 0xFF 0xFF 0xFF; the length
// counts the data and the three 0xFF bytes.

std::string WriteBlockModeFrame(std::string_view data);

struct BlockModeFrame {
    std::string data;
    bool trailer_ok = false;  // the last three bytes were 0xFF
    std::string skipped;      // bytes before the "X"
};

class BlockModeFrameReader {
  public:
    ReadState Push(char byte);
    std::size_t Feed(std::string_view bytes);
    ReadState state() const { return state_; }
    const BlockModeFrame& frame() const { return frame_; }
    void Reset();

  private:
    enum class Phase { kStart, kLow, kHigh, kBody };
    Phase phase_ = Phase::kStart;
    ReadState state_ = ReadState::kNeedMore;
    std::size_t length_ = 0;
    std::string body_;
    BlockModeFrame frame_;
};

// ---------------------------------------------------------------------------------------------
// Single control bytes (ENQ, ACK, NAK, EOT, DLE ...).

class ControlReader {
  public:
    // Completes on the first byte in `accepted`. Other bytes are skipped, or make the reader
    // fail when `strict`.
    explicit ControlReader(std::string accepted, bool strict = false);

    ReadState Push(char byte);
    std::size_t Feed(std::string_view bytes);
    ReadState state() const { return state_; }
    char byte() const { return byte_; }  // the accepted byte, or the offending one after kError
    const std::string& skipped() const { return skipped_; }
    void Reset();

  private:
    std::string accepted_;
    bool strict_;
    ReadState state_ = ReadState::kNeedMore;
    char byte_ = 0;
    std::string skipped_;
};

// ---------------------------------------------------------------------------------------------
// File-transfer blocks: SOH (128 data bytes) or STX (1024), block number, its complement, data,
// CRC-16/XMODEM of the data high byte first (or, in checksum mode, the 8-bit sum).

enum class YmodemCheck { kCrc16, kChecksum };

struct YmodemFormat {
    YmodemCheck check = YmodemCheck::kCrc16;
    bool allow_1k = true;  // data of more than 128 bytes goes in a 1024-byte block
    char pad = kSub;       // fills a short data block
};

// One block; data beyond the block size is cut. With bad_check the first check byte is inverted.
std::string WriteYmodemBlock(std::uint8_t number, std::string_view data,
                             const YmodemFormat& format = {}, bool bad_check = false);

// The batch header block 0: the file name, NUL, the size in decimal when size >= 0, padded with
// NUL. An empty name makes the empty header that ends a batch.
std::string WriteYmodemHeader(std::string_view name, std::int64_t size,
                              const YmodemFormat& format = {}, bool bad_check = false);

struct YmodemBlock {
    enum class Kind { kData, kEot, kCan };
    Kind kind = Kind::kData;
    int number = 0;
    bool number_ok = false;  // the complement matched
    std::string data;        // 128 or 1024 bytes
    std::string check;
    bool check_ok = false;
    std::string skipped;  // bytes before the block
};

// The name and size of a header block's data (size -1 when it carries none).
void ParseYmodemHeader(std::string_view data, std::string& name, std::int64_t& size);

class YmodemBlockReader {
  public:
    explicit YmodemBlockReader(YmodemCheck check = YmodemCheck::kCrc16);

    ReadState Push(char byte);
    std::size_t Feed(std::string_view bytes);
    ReadState state() const { return state_; }
    const YmodemBlock& block() const { return block_; }
    void Reset();

  private:
    enum class Phase { kStart, kNumber, kComplement, kData, kCheck };
    YmodemCheck check_;
    Phase phase_ = Phase::kStart;
    ReadState state_ = ReadState::kNeedMore;
    std::size_t size_ = 0;
    int complement_ = 0;
    YmodemBlock block_;
};

}  // namespace zov::hostsim
