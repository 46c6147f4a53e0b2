#include "posport/serial_link.h"

#include "serial/port_names.h"

namespace fwd {

int LinkTransactionCode(std::int32_t code) { return code >= 100 || code < 0 ? 80 : code; }

std::string BuildFrame(std::int32_t code, std::string_view body) {
    const std::size_t length = 18 + body.size();
    const int link_code = LinkTransactionCode(code);
    std::string frame;
    frame.reserve(length + 5);
    frame += static_cast<char>(kSTX);
    frame += static_cast<char>(length / 100);
    frame += static_cast<char>(((length % 100) / 10) * 16 + length % 10);
    frame += "60000";
    frame += "4000120";
    frame += static_cast<char>('0' + link_code / 10);
    frame += static_cast<char>('0' + link_code % 10);
    frame += "000";
    frame += static_cast<char>(kFS);
    frame += body;
    frame += static_cast<char>(kETX);
    std::uint8_t lrc = 0;
    for (std::size_t i = 1; i < frame.size(); ++i) lrc ^= static_cast<std::uint8_t>(frame[i]);
    frame += static_cast<char>(lrc);
    return frame;
}

std::string ComPortName(std::int32_t com_port) { return "COM" + std::to_string(com_port + 1); }

bool CComPort::OpenAndConfigure(const std::string& port_name, std::size_t input_queue,
                                std::size_t output_queue) {
    const std::string path = serial::device_path(port_name);
    if (path.empty() || port_.open(path)) return false;
    serial::LineSettings line;  // 9600 baud, no parity, 8 data bits, one stop bit
    if (port_.set_buffer_sizes(input_queue, output_queue) || port_.flush_input() ||
        port_.flush_output() || port_.set_reads_immediate() || port_.set_line(line) ||
        port_.set_rts(true) || port_.set_dtr(false)) {
        port_.close();
        return false;
    }
    return true;
}

void CComPort::ClosePort() {
    if (!port_.is_open()) return;
    port_.flush_input();
    port_.flush_output();
    port_.close();
}

bool CComPort::Write(std::string_view bytes) {
    if (!port_.is_open()) return false;
    std::size_t written = 0;
    return !port_.write(bytes.data(), bytes.size(), written) && written == bytes.size();
}

std::string CComPort::ReadAvailable() {
    std::string bytes;
    if (!port_.is_open()) return bytes;
    char chunk[512];
    for (;;) {
        std::size_t got = 0;
        if (port_.read(chunk, sizeof chunk, got) || got == 0) break;
        bytes.append(chunk, got);
        if (got < sizeof chunk) break;
    }
    return bytes;
}

void FrameReceiver::Reset() {
    state_ = 0;
    count_ = 0;
    lrc_ = 0;
    buffer_.clear();
}

void FrameReceiver::CheckSilence(std::int64_t now_ms) {
    if (state_ != 0 && now_ms - last_ms_ > kFrameSilenceMs) Reset();
}

FrameReceiver::Outcome FrameReceiver::Feed(std::uint8_t byte, std::int64_t now_ms) {
    CheckSilence(now_ms);
    last_ms_ = now_ms;
    switch (state_) {
        case 0:
            if (byte == kSTX) {
                Reset();
                state_ = 1;
            }
            return Outcome::None;
        case 1:
            buffer_.push_back(byte);
            lrc_ ^= byte;
            state_ = 2;
            return Outcome::None;
        case 2: {
            buffer_.push_back(byte);
            lrc_ ^= byte;
            const std::uint8_t high = buffer_[0];
            expected_ = static_cast<std::size_t>((high >> 4) * 1000 + (high & 15) * 100 +
                                                 (byte >> 4) * 10 + (byte & 15));
            if (expected_ >= kMinResponseLength && expected_ <= kMaxResponseLength)
                state_ = 3;
            else
                Reset();
            return Outcome::None;
        }
        case 3:
            buffer_.push_back(byte);
            lrc_ ^= byte;
            if (++count_ == expected_) state_ = 4;
            return Outcome::None;
        case 4:
            if (byte != kETX) {
                Reset();
                return Outcome::None;
            }
            buffer_.push_back(byte);
            lrc_ ^= byte;
            state_ = 5;
            return Outcome::None;
        default: {
            const bool good = byte == lrc_;
            if (good) frame_length_ = buffer_.size();
            state_ = 0;
            count_ = 0;
            lrc_ = 0;
            if (!good) buffer_.clear();
            return good ? Outcome::Frame : Outcome::BadLrc;
        }
    }
}

}  // namespace fwd
