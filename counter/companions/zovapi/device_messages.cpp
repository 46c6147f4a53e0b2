#include "device_messages.h"

namespace zovapi {

char Lrc(const std::string& frame) {
    unsigned char x = 0;
    for (std::size_t i = 1; i < frame.size(); ++i) x ^= static_cast<unsigned char>(frame[i]);
    return static_cast<char>(x);
}

namespace {

std::string Frame(char start, const std::string& text, char end) {
    std::string frame = std::string(1, start) + text + end;
    return frame + Lrc(frame);
}

}  // namespace

std::string ControlFrame(const std::string& text) { return Frame(kStx, text, kEtx); }
std::string KeyFrame(const std::string& text) { return Frame(kSi, text, kSo); }

ReplyCollector::State ReplyCollector::Add(char byte) {
    if (byte == 0) byte = 0x01;
    if (byte == kEot) return State::kEot;
    text_ += byte;
    const std::size_t n = text_.size();
    if (n < 3 || (text_[n - 2] != kEtx && text_[n - 2] != kSo)) return State::kMore;
    const std::size_t start = text_.find_last_of(std::string{kStx, kSi}, n - 2);
    const bool right =
        start != std::string::npos && Lrc(text_.substr(start, n - 1 - start)) == text_[n - 1];
    return right ? State::kFrame : State::kBadCheck;
}

CardMessage TakeCardMessage(int deviceType, std::string& t) {
    CardMessage m;
    const std::size_t etx = t.size() > 2 ? t.find(kEtx, 2) : std::string::npos;
    if (etx == std::string::npos || t.find(kStx) == std::string::npos) return m;
    if (deviceType == 1) {
        if (etx + 1 >= t.size()) return m;  // the check byte is still on its way
        const std::size_t start = t.find_last_of(kStx, etx);
        if (start == std::string::npos || Lrc(t.substr(start, etx + 1 - start)) != t[etx + 1]) {
            m.outcome = CardMessage::Outcome::kBadCheck;
        } else {
            const std::size_t card = t.find(std::string(1, kStx) + "81.");
            if (card == std::string::npos || card + 4 > etx) {
                m.outcome = CardMessage::Outcome::kNoCard;
            } else {
                m.outcome = CardMessage::Outcome::kCard;
                m.data = t.substr(card + 4, etx - card - 4);
                if (m.data.empty() || m.data.back() != '?') m.data = ";" + m.data + "?";
            }
        }
        t.clear();
        return m;
    }
    for (std::size_t i = 0; i < etx; ++i)
        if (t[i] != kStx && t[i] != kDle) m.data += t[i];
    m.outcome = m.data.empty() ? CardMessage::Outcome::kNoCard : CardMessage::Outcome::kCard;
    t.clear();
    return m;
}

std::string PinBlockOf(const std::string& reply) {
    std::string block = reply.size() > 9 ? reply.substr(9, 16) : std::string();
    const std::size_t end = block.find_first_of(std::string{kEtx, kSo});
    if (end != std::string::npos) block.resize(end);
    return block;
}

}  // namespace zovapi
