// Device sessions: the PIN pad's and card reader's frames, replies and the 500 ms poll.
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "device_messages.h"
#include "port_setup.h"
#include "serial/port.h"
#include "win32/clock.h"
#include "win32/timers.h"
#include "zovapi.h"

namespace {

using namespace zovapi;

constexpr int kPollMs = 500;
constexpr int kReplyPollMs = 62;  // 1/16 s
constexpr int kReplyPolls = 240;  // 15 s

struct SerDevSession {
    int32_t handle = 0;
    serial::Port port;
    std::string text;
    ZOVSERDEVCALLBACK callback = nullptr;
    int32_t type = 0;
    int32_t kind = 0;
    bool active = false;
    bool swipe = false;
};

// Sessions in creation order.
std::list<std::unique_ptr<SerDevSession>>& Sessions() {
    static std::list<std::unique_ptr<SerDevSession>> sessions;
    return sessions;
}

int32_t g_nextHandle = 1;

SerDevSession* Find(int32_t handle) {
    for (auto& s : Sessions())
        if (s->handle == handle) return s.get();
    return nullptr;
}

// Keeps the poll off the port while a frame exchange runs.
class Exchange {
  public:
    explicit Exchange(SerDevSession& s) : s_(s), was_(s.active) { s_.active = false; }
    ~Exchange() { s_.active = was_; }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

  private:
    SerDevSession& s_;
    bool was_;
};

bool WriteAll(SerDevSession& s, const std::string& bytes) {
    std::size_t written = 0;
    return !s.port.write(bytes.data(), bytes.size(), written) && written == bytes.size();
}

bool ReadByte(SerDevSession& s, char& byte) {
    std::size_t got = 0;
    if (s.port.read(&byte, 1, got) || got != 1) return false;
    if (byte == 0) byte = 0x01;
    return true;
}

enum class Sent { kAcked, kWriteFailed, kNoAck };

Sent SendFrame(SerDevSession& s, const std::string& frame) {
    Exchange exchange(s);
    if (!WriteAll(s, frame)) return Sent::kWriteFailed;
    win32::clock::sleep_ms(kPollMs);
    char byte = 0;
    return ReadByte(s, byte) && byte == kAck ? Sent::kAcked : Sent::kNoAck;
}

// A reply of the device: EOT alone, or a frame whose check was right (then acknowledged);
// empty when none came within 15 s or its check was wrong (then refused with NAK).
std::string ReadReply(SerDevSession& s) {
    Exchange exchange(s);
    ReplyCollector reply;
    for (int empty = 0; empty < kReplyPolls;) {
        char byte = 0;
        std::size_t got = 0;
        if (s.port.read(&byte, 1, got) || got != 1) {
            win32::clock::sleep_ms(kReplyPollMs);
            ++empty;
            continue;
        }
        switch (reply.Add(byte)) {
            case ReplyCollector::State::kMore:
                continue;
            case ReplyCollector::State::kEot:
                return std::string(1, kEot);
            case ReplyCollector::State::kFrame:
                WriteAll(s, std::string(1, kAck));
                return reply.text();
            case ReplyCollector::State::kBadCheck:
                WriteAll(s, std::string(1, kNak));
                return {};
        }
    }
    return {};
}

// "72" then `command`, both acknowledged.
bool SendPair(SerDevSession& s, const std::string& command) {
    return SendFrame(s, ControlFrame("72")) == Sent::kAcked &&
           SendFrame(s, ControlFrame(command)) == Sent::kAcked;
}

void PollSession(int32_t handle) {
    SerDevSession* s = Find(handle);
    if (!s || !s->active) return;
    char buffer[256];
    for (;;) {
        std::size_t got = 0;
        if (s->port.read(buffer, sizeof buffer, got) || got == 0) break;
        for (std::size_t i = 0; i < got; ++i) s->text += buffer[i] == 0 ? '\x01' : buffer[i];
    }
    const CardMessage m = TakeCardMessage(s->type, s->text);
    if (m.outcome != CardMessage::Outcome::kIncomplete)
        WriteAll(*s, std::string(1, m.outcome == CardMessage::Outcome::kBadCheck ? kNak : kAck));
    if (m.outcome == CardMessage::Outcome::kCard && s->type == ZOV_SERDEV_PINPAD)
        SendFrame(*s, ControlFrame("Q2"));
    if (m.outcome == CardMessage::Outcome::kCard && s->callback) {
        s->callback(handle, m.data.c_str());
        s = Find(handle);  // the callback may have ended the session
        if (!s) return;
    }
    if (s->text.size() > 128) s->text.clear();
}

void Poll() {
    std::vector<int32_t> handles;
    for (auto& s : Sessions()) handles.push_back(s->handle);
    for (int32_t h : handles) PollSession(h);
}

// The poll runs while the library is loaded.
struct PollTimer {
    win32::timers::TimerId id = win32::timers::set_timer(kPollMs, Poll);
    ~PollTimer() { win32::timers::kill_timer(id); }
} g_pollTimer;

void Unlink(SerDevSession* s) {
    Sessions().remove_if([s](const auto& p) { return p.get() == s; });
}

}  // namespace

extern "C" {

int32_t zovSerDevBeginSession(const char* port_name, int32_t device_type, int32_t kind) {
    auto owned = std::make_unique<SerDevSession>();
    SerDevSession* s = owned.get();
    s->type = device_type;
    s->kind = kind;
    if (const auto e = zovapi::OpenByName(s->port, port_name ? port_name : ""))
        return zovapi::IsBusy(e) ? ZOV_SERDEV_PORT_BUSY : ZOV_SERDEV_FAILED;
    int32_t result = ZOV_SERDEV_OK;
    if (device_type == ZOV_SERDEV_PINPAD) {
        if (kind < 1 || kind > 5) {
            result = ZOV_SERDEV_BAD_KIND;
        } else {
            for (const std::string& frame :
                 {ControlFrame("72"), ControlFrame("Q41"), KeyFrame("12" + std::to_string(kind))}) {
                const Sent sent = SendFrame(*s, frame);
                if (sent == Sent::kAcked) continue;
                result = sent == Sent::kWriteFailed ? ZOV_SERDEV_FAILED : ZOV_SERDEV_NO_ACK;
                break;
            }
        }
    } else if (device_type != ZOV_SERDEV_READER) {
        result = ZOV_SERDEV_BAD_TYPE;
    }
    if (result != ZOV_SERDEV_OK) return result;  // the port closes with the record
    s->handle = g_nextHandle++;
    s->active = true;
    Sessions().push_back(std::move(owned));
    return s->handle;
}

int32_t zovSerDevCallbackIs(int32_t session, ZOVSERDEVCALLBACK callback) {
    SerDevSession* s = Find(session);
    if (!s) return ZOV_SERDEV_NO_SESSION;
    s->callback = callback;
    return ZOV_SERDEV_OK;
}

int32_t zovSerDevActivateCardSwipe(int32_t session) {
    SerDevSession* s = Find(session);
    if (!s) return ZOV_SERDEV_NO_SESSION;
    if (!s->callback) return ZOV_SERDEV_NO_CALLBACK;
    if (s->type == ZOV_SERDEV_PINPAD && !SendPair(*s, "Q40")) return ZOV_SERDEV_FAILED;
    s->swipe = true;
    return ZOV_SERDEV_OK;
}

int32_t zovSerDevDeactivateCardSwipe(int32_t session) {
    SerDevSession* s = Find(session);
    if (!s) return ZOV_SERDEV_NO_SESSION;
    const bool sent = s->type != ZOV_SERDEV_PINPAD || SendPair(*s, "Q41");
    s->swipe = false;
    return sent ? ZOV_SERDEV_OK : ZOV_SERDEV_FAILED;
}

int32_t zovSerDevSelectMasterKey(int32_t session, int32_t key) {
    SerDevSession* s = Find(session);
    if (!s) return ZOV_SERDEV_NO_SESSION;
    if (key < 0 || key > 9) return ZOV_SERDEV_BAD_ARGUMENT;
    if (s->type != ZOV_SERDEV_PINPAD) return ZOV_SERDEV_NOT_ON_READER;
    const std::string digit = std::to_string(key);
    if (SendFrame(*s, KeyFrame("04" + digit)) != Sent::kAcked) return ZOV_SERDEV_FAILED;
    const std::string reply = ReadReply(*s);
    if (reply.empty()) return ZOV_SERDEV_FAILED;
    if (reply.size() > 3 && reply[3] == '0') return ZOV_SERDEV_NO_MASTER_KEY;
    if (SendFrame(*s, KeyFrame("08" + digit)) != Sent::kAcked) return ZOV_SERDEV_FAILED;
    Exchange exchange(*s);
    char byte = 0;
    if (ReadByte(*s, byte) && byte == kEot) return ZOV_SERDEV_OK;
    win32::clock::sleep_ms(kPollMs);
    return ReadByte(*s, byte) && byte == kEot ? ZOV_SERDEV_OK : ZOV_SERDEV_FAILED;
}

int32_t zovSerDevGetPin(int32_t session, const char* account, const char* amount,
                        const char* working_key, int32_t, char* pin_block) {
    SerDevSession* s = Find(session);
    if (!s) return ZOV_SERDEV_NO_SESSION;
    if (s->type != ZOV_SERDEV_PINPAD) return ZOV_SERDEV_NOT_ON_READER;
    const std::string acct = account ? account : "", key = working_key ? working_key : "";
    if (key.size() != 16 || acct.size() < 8 || !pin_block) return ZOV_SERDEV_BAD_ARGUMENT;
    pin_block[0] = '\0';
    const std::string command = "70." + acct + kFs + key + (amount ? amount : "");
    if (SendFrame(*s, ControlFrame(command)) != Sent::kAcked) return ZOV_SERDEV_FAILED;
    const std::string reply = ReadReply(*s);
    if (reply.size() == 1 && reply[0] == kEot) return ZOV_SERDEV_CANCELLED;
    SendFrame(*s, ControlFrame("72"));
    if (reply.empty()) return ZOV_SERDEV_NO_PIN;
    const std::string block = PinBlockOf(reply);
    std::memcpy(pin_block, block.c_str(), block.size() + 1);
    return ZOV_SERDEV_OK;
}

int32_t zovSerDevEndSession(int32_t session) {
    SerDevSession* s = Find(session);
    if (!s) return ZOV_SERDEV_NO_SESSION;
    zovSerDevDeactivateCardSwipe(session);
    s->port.close();
    Unlink(s);
    return ZOV_SERDEV_OK;
}

}  // extern "C"
