#pragma once
// What the PIN pad and card reader send and are sent: frames with their check byte, replies as
// they come in byte by byte, card messages collected by the poll, and the PIN block of a reply.
#include <string>

namespace zovapi {

inline constexpr char kStx = 0x02, kEtx = 0x03, kEot = 0x04, kAck = 0x06, kSo = 0x0E, kSi = 0x0F,
                      kDle = 0x10, kNak = 0x15, kFs = 0x1C;

// The exclusive-or of every byte after the first.
char Lrc(const std::string& frame);
// STX text ETX check / SI text SO check.
std::string ControlFrame(const std::string& text);
std::string KeyFrame(const std::string& text);

// A reply collected one byte at a time.
class ReplyCollector {
  public:
    enum class State { kMore, kEot, kFrame, kBadCheck };
    // A zero byte counts as 0x01. kFrame (right check) and kBadCheck once the byte after ETX or
    // SO has come; kEot for EOT.
    State Add(char byte);
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// The poll's view of what a session has received.
struct CardMessage {
    enum class Outcome { kIncomplete, kBadCheck, kNoCard, kCard } outcome = Outcome::kIncomplete;
    std::string data;
};
// Takes a whole message off `text` (type 1: STX "81." track ETX check, the track given track 2
// sentinels when it has none; type 2: the text up to ETX without STX and DLE). `text` is left
// empty once a message was taken, unchanged while it is incomplete.
CardMessage TakeCardMessage(int deviceType, std::string& text);

// The PIN block of a reply: from its tenth byte, at most 16, up to the frame's end.
std::string PinBlockOf(const std::string& reply);

}  // namespace zovapi
