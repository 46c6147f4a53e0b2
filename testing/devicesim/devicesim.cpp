#include "devicesim.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>

#include "serial/port_names.h"
#include "win32/clock.h"

namespace zov::devicesim {

std::string Bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

char Xor(const std::string& bytes) {
    unsigned char x = 0;
    for (char c : bytes) x ^= static_cast<unsigned char>(c);
    return static_cast<char>(x);
}

std::string PadFrame(const std::string& message, bool rightCheck) {
    const bool shifted = !message.empty() && message[0] == '0';
    const std::string body = message + (shifted ? kSo : kEtx);
    const char check = static_cast<char>(Xor(body) + (rightCheck ? 0 : 1));
    return std::string(1, shifted ? kSi : kStx) + body + check;
}

std::string DeviceCommand(const std::string& data) {
    std::string frame = std::string(1, kEnq) + static_cast<char>((data.size() + 3) % 256) + data;
    return frame + Xor(frame);
}

std::string DeviceReply(int kind, const std::string& data, bool rightCheck) {
    const std::size_t length = data.size() + 6;
    std::string reply =
        Bytes({0, static_cast<int>(length % 256), static_cast<int>(length / 256), kind, 0}) + data;
    return reply + static_cast<char>(Xor(reply.substr(1)) + (rightCheck ? 0 : 1));
}

std::string Type4Reply(int first, const std::string& data) {
    return Bytes({first, static_cast<int>(data.size() + 3), 0}) + data;
}

std::string SignaturePacket(int status, const std::string& payload, bool rightCheck) {
    const std::size_t length = payload.size() + 6;
    const std::string packet = Bytes({0, static_cast<int>(length), 0, status, 0}) + payload;
    return packet + static_cast<char>(Xor(packet) + (rightCheck ? 0 : 1));
}

std::string TabletPacket(int x, int y, bool penDown) {
    return Bytes(
        {0x80 | (penDown ? 0x10 : 0), ((x / 128) & 7) << 3 | ((y / 128) & 7), x % 128, y % 128, 0});
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char two[4];
    for (char c : bytes) {
        std::snprintf(two, sizeof two, "%02X ", static_cast<unsigned char>(c));
        out += two;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

namespace {

// Every peer in use; one wait hook works them all.
std::vector<Peer*>& Peers() {
    static std::vector<Peer*> peers;
    return peers;
}

}  // namespace

Peer::Peer(int comNumber) : com_(comNumber) {
    serial::set_port_path(com_, pty_.device_path());
    Peers().push_back(this);
    if (Peers().size() == 1)
        win32::clock::set_manual_wait_hook([] {
            for (Peer* p : Peers()) p->Poll();
        });
}

Peer::~Peer() {
    auto& peers = Peers();
    peers.erase(std::find(peers.begin(), peers.end(), this));
    if (peers.empty()) win32::clock::set_manual_wait_hook({});
    serial::set_port_path(com_, "");
}

void Peer::WaitForBytes(int limit_ms) {
    if (!pty_.near_open()) {
        ::poll(nullptr, 0, 10);
        return;
    }
    held_ += pty_.read_exact(1, limit_ms);
}

std::string Peer::Take() {
    std::string bytes = std::move(held_);
    held_.clear();
    return bytes + pty_.read_available();
}

Device& Device::Expect(std::string bytes) {
    steps_.push_back({std::move(bytes), {}, {}, {}});
    return *this;
}

Device& Device::Answer(std::string bytes) {
    if (steps_.empty()) steps_.push_back({{}, {}, {}, {}});
    steps_.back().answer += bytes;
    return *this;
}

Device& Device::Send(std::string bytes) {
    steps_.push_back({{}, std::move(bytes), {}, {}});
    return *this;
}

Device& Device::When(std::function<bool()> ready, std::function<void()> action) {
    steps_.push_back({{}, {}, std::move(ready), std::move(action)});
    return *this;
}

void Device::Poll() {
    received_ += Take();
    // Nothing is written before the engine has the port open: it would be lost in the open.
    if (!pty_.near_open()) return;
    while (next_ < steps_.size() && failure_.empty()) {
        Step& step = steps_[next_];
        if (step.action) {
            if (!step.ready()) return;
            step.action();
            ++next_;
            continue;
        }
        if (!step.expect.empty()) {
            const std::size_t have = received_.size() - seen_;
            const std::size_t n = std::min(have, step.expect.size());
            if (received_.compare(seen_, n, step.expect, 0, n) != 0) {
                failure_ = "step " + std::to_string(next_) + ": expected " + Hex(step.expect) +
                           ", got " + Hex(received_.substr(seen_));
                return;
            }
            if (have < step.expect.size()) return;
            seen_ += step.expect.size();
        }
        if (!step.answer.empty()) pty_.write(step.answer);
        ++next_;
    }
}

PadPeer& PadPeer::After(std::string prefix, std::string reply) {
    rules_.push_back({std::move(prefix), std::move(reply)});
    return *this;
}

PadPeer& PadPeer::OnCardRead(std::string card) {
    card_ = std::move(card);
    return *this;
}

void PadPeer::Write(const std::string& message, std::string& bytes) {
    exchange_.push_back("> " + message);
    bytes += PadFrame(message);
}

void PadPeer::Poll() {
    pending_ += Take();
    if (!pty_.near_open()) return;
    for (;;) {
        if (pending_.empty()) return;
        const char first = pending_[0];
        if (first != kStx && first != kSi) {
            controls_ += first;
            pending_.erase(0, 1);
            continue;
        }
        const std::size_t end = pending_.find(first == kStx ? kEtx : kSo);
        if (end == std::string::npos || end + 1 >= pending_.size()) return;
        const std::string body = pending_.substr(1, end);
        const bool right = Xor(body) == pending_[end + 1];
        const std::string message = pending_.substr(1, end - 1);
        pending_.erase(0, end + 2);
        if (!right) {
            pty_.write(std::string(1, kNak));
            continue;
        }
        messages_.push_back(message);
        exchange_.push_back("< " + message);
        std::string answer(1, kAck);
        if (!card_.empty() && previous_ == "Q40" && message == "Q1") {
            Write(card_, answer);
            card_.clear();
        }
        previous_ = message;
        for (Rule& r : rules_) {
            if (r.used || message.compare(0, r.prefix.size(), r.prefix) != 0) continue;
            r.used = true;
            Write(r.reply, answer);
            break;
        }
        pty_.write(answer);
    }
}

namespace {

std::string SerDevFrame(char start, const std::string& text, char end, bool rightCheck) {
    const std::string body = text + end;
    return std::string(1, start) + body + static_cast<char>(Xor(body) + (rightCheck ? 0 : 1));
}

}  // namespace

std::string SerDevControlFrame(const std::string& text, bool rightCheck) {
    return SerDevFrame(kStx, text, kEtx, rightCheck);
}

std::string SerDevKeyFrame(const std::string& text, bool rightCheck) {
    return SerDevFrame(kSi, text, kSo, rightCheck);
}

std::string SerDevCardMessage(const std::string& track, bool rightCheck) {
    return SerDevControlFrame("81." + track, rightCheck);
}

SerDevPeer& SerDevPeer::After(std::string prefix, std::string bytes) {
    rules_.push_back({std::move(prefix), std::move(bytes)});
    return *this;
}

SerDevPeer& SerDevPeer::Silent(bool silent) {
    silent_ = silent;
    return *this;
}

SerDevPeer& SerDevPeer::Send(std::string bytes) {
    outgoing_ += bytes;
    return *this;
}

void SignatureFloodPad::Poll() {
    if (onPoll_) onPoll_();
    pending_ += pty_.read_available();
    if (!pty_.near_open()) return;
    // Commands as the engine frames them: ENQ, the length (data + 3), the data, the check.
    while (pending_.size() >= 2 && pending_[0] == kEnq) {
        const std::size_t length = static_cast<unsigned char>(pending_[1]);
        if (length < 3 || pending_.size() < length) return;
        const std::string data = pending_.substr(2, length - 3);
        pending_.erase(0, length);
        commands_.push_back(data);
        const char first = data.empty() ? '\0' : data[0];
        if (first == 2 || first == kEnq) {
            const bool more = sent_ < total_;
            last_ = SignaturePacket(more ? 0x80 : 0x00, std::string(more ? 240 : 8, 'x'));
        } else if (first == kLf) {
            continue;  // the engine gave up
        } else if (first != kAck) {
            last_ = Bytes({0, 6, 0, 0x40});  // acknowledged
        }
        sent_ += last_.size();
        pty_.write(last_);
    }
    if (!pending_.empty() && pending_[0] != kEnq) pending_.clear();
}

void SerDevPeer::Poll() {
    pending_ += Take();
    if (!pty_.near_open()) return;
    if (!outgoing_.empty()) {
        pty_.write(outgoing_);
        outgoing_.clear();
    }
    for (;;) {
        if (pending_.empty()) return;
        const char first = pending_[0];
        if (first != kStx && first != kSi) {
            controls_ += first;
            pending_.erase(0, 1);
            continue;
        }
        const std::size_t end = pending_.find(first == kStx ? kEtx : kSo);
        if (end == std::string::npos || end + 1 >= pending_.size()) return;
        const std::string body = pending_.substr(1, end);
        const bool right = Xor(body) == pending_[end + 1];
        const std::string text = pending_.substr(1, end - 1);
        pending_.erase(0, end + 2);
        texts_.push_back(text);
        if (silent_) continue;
        if (!right) {
            pty_.write(std::string(1, kNak));
            continue;
        }
        std::string answer(1, kAck);
        for (Rule& r : rules_) {
            if (r.used || text.compare(0, r.prefix.size(), r.prefix) != 0) continue;
            r.used = true;
            answer += r.bytes;
            break;
        }
        pty_.write(answer);
    }
}

}  // namespace zov::devicesim
