#pragma once
// Test peer for the customer-facing devices: a simulated PIN pad, card reader or customer pad
// on the far end of a pseudo-terminal pair mapped to COMn. It runs inside the engine's waits
// (the manual clock's wait hook), so no thread and no sleep is needed:
//
//   zov::devicesim::Device pad(2);                  // COM2
//   pad.Expect(PadFrame("Q40")).Answer(Bytes{kAck})  // a frame, then its acknowledgement
//      .Expect(PadFrame("Q1")).Answer(Bytes{kEtx})
//      .Send(PadFrame("Z43#"));                      // bytes the device sends unasked
//   ... the engine talks to COM2 ...
//   EXPECT_EQ("", pad.failure());
//
// An expected frame must be the next bytes the engine writes; anything else is a failure that
// names both. A step without Answer() answers nothing (a silent device).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "serial/pty_pair.h"

namespace zov::devicesim {

inline constexpr char kStx = 2, kEtx = 3, kEot = 4, kEnq = 5, kAck = 6, kLf = 10, kCr = 13,
                      kSo = 14, kSi = 15, kNak = 21, kFs = 28;

std::string Bytes(std::initializer_list<int> codes);
// The exclusive-or of the bytes.
char Xor(const std::string& bytes);

// PIN-pad link: STX message ETX check (SI message SO check for a message beginning "0"); a
// wrong check is the right one plus 1.
std::string PadFrame(const std::string& message, bool rightCheck = true);

// Customer device (every type but 4): a command as the engine frames it, 05 length data check.
std::string DeviceCommand(const std::string& data);
// A framed reply: byte 1 zero, bytes 2 and 3 the length, byte 4 the kind, byte 5 zero, the data
// and the check byte.
std::string DeviceReply(int kind, const std::string& data, bool rightCheck = true);
// A type-4 reply: the first byte, the length, a zero and the data (no check byte).
std::string Type4Reply(int first, const std::string& data);
// A signature packet of status 0x80 (more follow), 0x00 (last) or an error code.
std::string SignaturePacket(int status, const std::string& payload, bool rightCheck = true);
// A tablet packet: pen flag in bit 4 of the first byte, x and y in the next three.
std::string TabletPacket(int x, int y, bool penDown);

// The far end of COMn, worked from the clock's wait hook (one hook works every peer in use).
class Peer {
  public:
    explicit Peer(int comNumber);
    virtual ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    virtual void Poll() = 0;
    // For a peer in a process of its own: blocks until the engine writes or limit_ms pass (a
    // short pause while nobody has the port open); Poll() then takes what came.
    void WaitForBytes(int limit_ms);
    const std::string& device_path() const { return pty_.device_path(); }

  protected:
    // What has arrived: the bytes WaitForBytes held and the rest that is there.
    std::string Take();
    serial::PtyPair pty_;

  private:
    int com_;
    std::string held_;
};

// A device that follows a script of exact steps.
class Device : public Peer {
  public:
    explicit Device(int comNumber) : Peer(comNumber) {}

    // A step: the engine's next bytes must be `bytes`.
    Device& Expect(std::string bytes);
    // What the device writes once the last expected bytes came.
    Device& Answer(std::string bytes);
    // Bytes the device writes as soon as the steps before are done.
    Device& Send(std::string bytes);
    // Runs the action at the first wait at which `ready` holds (for a key the clerk gives once
    // the engine has taken what the device sent).
    Device& When(std::function<bool()> ready, std::function<void()> action);

    void Poll() override;
    bool done() const { return next_ == steps_.size(); }
    const std::string& received() const { return received_; }
    // The bytes received that no step has taken yet.
    std::string unexpected() const { return received_.substr(seen_); }
    const std::string& failure() const { return failure_; }

  private:
    struct Step {
        std::string expect;  // empty: only write
        std::string answer;
        std::function<bool()> ready;
        std::function<void()> action;
    };
    std::vector<Step> steps_;
    std::size_t next_ = 0, seen_ = 0;
    std::string received_, failure_;
};

// A PIN pad that acknowledges every frame it gets and answers some of them: for a dialogue whose
// every frame a test does not want to spell out. Frames with a wrong check get NAK.
class PadPeer : public Peer {
  public:
    explicit PadPeer(int comNumber) : Peer(comNumber) {}
    // Once the frame of a message beginning with `prefix` is acknowledged, the pad sends `reply`
    // framed (each rule once, in the order given).
    PadPeer& After(std::string prefix, std::string reply);
    // The card a customer swipes: sent framed once the pad was put into card-read mode ("Q40",
    // then "Q1"), as a pad sends nothing before it is asked for a card.
    PadPeer& OnCardRead(std::string card);
    void Poll() override;
    // The messages of every frame received, in order, and the control bytes received.
    const std::vector<std::string>& messages() const { return messages_; }
    const std::string& controls() const { return controls_; }
    // Every message received ("< " and the message) and sent ("> " and the message), in order.
    const std::vector<std::string>& exchange() const { return exchange_; }

  private:
    struct Rule {
        std::string prefix, reply;
        bool used = false;
    };
    void Write(const std::string& message, std::string& bytes);
    std::vector<Rule> rules_;
    std::vector<std::string> messages_, exchange_;
    std::string pending_, controls_, card_, previous_;
};

// A customer pad (any type but 4) that acknowledges every command and answers the signature
// upload, and every request for the next packet, with one more packet of status 0x80 (more
// follow) as long as fewer than `total` bytes went out, then with a last packet; a
// request to repeat gets the packet again. onPoll runs at every poll (to watch the engine).
class SignatureFloodPad : public Peer {
  public:
    SignatureFloodPad(int comNumber, std::size_t total, std::function<void()> onPoll = {})
        : Peer(comNumber), total_(total), onPoll_(std::move(onPoll)) {}
    void Poll() override;
    std::size_t sent() const { return sent_; }
    // The data of every command received, in order.
    const std::vector<std::string>& commands() const { return commands_; }

  private:
    std::size_t total_, sent_ = 0;
    std::function<void()> onPoll_;
    std::string pending_, last_;
    std::vector<std::string> commands_;
};

// Serial PIN pad and card reader of the station's device library: control frames STX text ETX
// check and key frames SI text SO check, the check being the exclusive-or of every byte after
// the first (a wrong check is the right one plus 1).
std::string SerDevControlFrame(const std::string& text, bool rightCheck = true);
std::string SerDevKeyFrame(const std::string& text, bool rightCheck = true);
// The card message a type-1 device sends on a swipe: STX "81." track ETX check.
std::string SerDevCardMessage(const std::string& track, bool rightCheck = true);

// That device, acknowledging every frame of either kind (NAK for a wrong check) unless silent,
// and answering some frames with bytes of its own (EOT, a framed key reply or PIN block).
class SerDevPeer : public Peer {
  public:
    explicit SerDevPeer(int comNumber) : Peer(comNumber) {}
    // Once the frame of a text beginning with `prefix` is acknowledged the device sends `bytes`
    // as they stand (each rule once, in the order given).
    SerDevPeer& After(std::string prefix, std::string bytes);
    // A silent device acknowledges nothing and answers nothing.
    SerDevPeer& Silent(bool silent = true);
    // Bytes the device writes at its next poll (a card swipe).
    SerDevPeer& Send(std::string bytes);
    void Poll() override;
    // The text of every frame received, in order; the bytes received outside frames (the
    // library's ACK and NAK).
    const std::vector<std::string>& texts() const { return texts_; }
    const std::string& controls() const { return controls_; }

  private:
    struct Rule {
        std::string prefix, bytes;
        bool used = false;
    };
    std::vector<Rule> rules_;
    std::vector<std::string> texts_;
    std::string pending_, controls_, outgoing_;
    bool silent_ = false;
};

// Bytes as hexadecimal pairs, for failure texts.
std::string Hex(const std::string& bytes);

}  // namespace zov::devicesim
