#pragma once
// The bytes of the PIN-pad link: the frame a message goes out in, and the collection of what a
// PIN pad or card reader sends back, one character at a time.
#include <cstdint>

#include "record/field_values.h"
#include "runtime/engine_globals.h"

namespace zov {

inline constexpr char kStx = 2, kEtx = 3, kEot = 4, kAck = 6, kLf = 10, kCr = 13, kSo = 14,
                      kSi = 15, kNak = 21, kSub = 26, kEscChar = 27, kFs = kFieldSeparator;

// The exclusive-or of the character codes of text.
char XorOf(const Str& text);

// A message beginning "0" goes out as SI, message, SO, check; any other as STX, message, ETX,
// check. The check is the exclusive-or of the message and its end character.
Str PinPadFrame(const Str& message);

// What the device's answer to a sent frame means: ETX and ">" acknowledge like ACK; EOT asks for
// the frame again; everything else is ignored.
enum class PadSendAnswer { kAcknowledged, kResend, kIgnored };
PadSendAnswer ClassifyPadSendAnswer(char c);

// The receive side of the link for one device kind (-1 to 5) and check mode (nonzero while the
// transaction is a check). Take() is given each character in turn, Silence() each poll that
// brought none; when either says kDone, text() is the result: empty, EOT, STX + message + ETX
// (check character right), or STX + "xxx" + reader data. reply() is the ACK or NAK that
// the device is to get after the character just taken (empty when none goes out).
class PadReceiver {
  public:
    enum class Step { kMore, kDone };
    PadReceiver(std::int32_t kind, std::int32_t checkTransaction)
        : kind_(kind), check_(checkTransaction) {}
    Step Take(char c);
    Step Silence();
    const Str& text() const { return text_; }
    Str& text() { return text_; }
    const Str& reply() const { return reply_; }
    // True when the reader data just ended and the port's pending input is to be discarded.
    bool flushInput() const { return flush_; }

  private:
    bool Answers() const { return kind_ < 2 || kind_ >= 4; }
    std::int32_t kind_, check_;
    Str text_, reply_;
    bool inFrame_ = false, flush_ = false;
};

// The check-reader rebuild of a received text: blanks dropped, a non-digit between the blank and
// "x" (exclusive) becomes CR, everything else stays.
Str CheckReaderText(const Str& text);

// A PIN-pad message as trace and status lines show it: a PIN command's account cut to its first
// six and last four digits and its key ("C" for kind 4, else sixteen characters) as "*"; a
// master-key selection's digit as "*".
Str MaskedPadMessage(const Str& message, std::int32_t kind);

// Received or sent bytes as a status line shows them: control characters as they are, every
// other character as "*".
Str MaskedDeviceBytes(const Str& bytes);

}  // namespace zov
