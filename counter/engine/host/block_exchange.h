#pragma once
// The character level of the host exchange, apart from any line: the block check (LRC), the
// block-mode frame, software parity, and the check of a received answer block. The session
// (host/session.cpp) feeds these from the port; tests feed them from byte buffers.
#include <cstdint>

#include "record/field_values.h"
#include "runtime/engine_globals.h"

namespace zov {

inline constexpr char kSoh = 1, kStx = 2, kEtx = 3, kEot = 4, kEnq = 5, kAck = 6, kBel = 7,
                      kLf = 10, kVt = 11, kFf = 12, kCr = 13, kDle = 16, kDc1 = 17, kNak = 21,
                      kSyn = 22, kCan = 24, kFs = kFieldSeparator;
inline constexpr std::int32_t kMaxBlockText = 1030;

// The code read as a signed byte: value AND 127, minus 128 when value is above 127.
std::int32_t ByteToSigned(std::int32_t value);

// The block-mode frame of the first n characters: "X", length low and high byte (n + 3), the
// characters, three 0xFF bytes.
Str BlockModeFrame(const Str& text, std::int32_t n);

// True when the 8 bits of the character hold an odd number of ones.
bool OddParity(unsigned char c);
// The character with bit 7 set when its low 7 bits hold an odd number of ones (even parity).
char WithEvenParity(char c);

// What decides the check of a complete block.
struct BlockCheckInput {
    Str text;                   // the block text, without STX, ETX and check
    char received = 0;          // the check character received
    bool takeReceived = false;  // kind 7, file transfers: the received check counts as correct
    bool blockMode = false;
    bool network = false;
    bool eVariant = false;       // host letter "e" with the variant flag clear
    bool trustReceived = false;  // direct "u", second host letter "c"
    bool parityError = false;
};
struct BlockCheckResult {
    bool good = false;
    char computed = 0;
};
BlockCheckResult CheckBlock(const BlockCheckInput& in);

// The trace text of a bad block: "|" computed " <> " received "|" and the received code.
Str BadBlockTraceText(char computed, char received);

// Collects one STX ... ETX check block from single characters, for the plain line rules: STX
// starts (in any state), ETX ends the text, the next character is the check. Used by the session
// for its ordinary blocks and by tests and benchmarks from buffers.
class StxBlockReader {
  public:
    enum class Event { kNone, kStart, kComplete, kOverflow };
    Event Feed(char c);
    // 0 waiting, 1 collecting text, 2 check character expected, 3 block complete.
    std::int32_t state() const { return state_; }
    const Str& text() const { return text_; }
    char check() const { return check_; }
    void Reset() {
        state_ = 0;
        text_.clear();
    }
    void Begin() {
        state_ = 1;
        text_.clear();
    }

  private:
    std::int32_t state_ = 0;
    Str text_;
    char check_ = 0;
};

}  // namespace zov
