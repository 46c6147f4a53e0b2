#include "shared/orlen_io.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "serial/port_names.h"
#include "win32/clock.h"

namespace orlen {

namespace {

constexpr std::int64_t kWriteGraceMs = 2000;
constexpr std::int64_t kPollSliceMs = 20;

// Waits for the descriptor to become ready for `events`, at most `ms`; under a manual clock the
// clock moves on by the slice instead.
void WaitReady(int fd, short events, std::int64_t ms) {
    if (win32::clock::is_manual()) {
        win32::clock::sleep_ms(std::min(ms, kPollSliceMs));
        return;
    }
    pollfd p{fd, events, 0};
    ::poll(&p, 1, static_cast<int>(std::clamp<std::int64_t>(ms, 0, kPollSliceMs)));
}

std::int32_t Status(std::error_code e) { return e ? -std::max(e.value(), 1) : 0; }

}  // namespace

void OrlenPort::Close() {
    if (port_.is_open()) port_.close();
}

int OrlenPort::SetLineParameters(std::int32_t baud, char parity, int data_bits, int stop_bits) {
    serial::LineSettings s;
    s.baud = static_cast<std::uint32_t>(baud);
    s.parity = parity;
    s.data_bits = data_bits;
    s.stop_bits = stop_bits;
    const auto e = port_.set_line(s);
    if (e) {
        status = Status(e);
        return status;
    }
    baud_ = baud;
    return 0;
}

void OrlenPort::SetControlLine(int on) { port_.set_dtr(on != 0); }

void OrlenPort::DiscardOutput() { port_.flush_output(); }

int OrlenPort::Write(const void* data, int len) {
    count = 0;
    if (len <= 0) return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::int64_t deadline = win32::clock::elapsed_ms() +
                                  std::int64_t{len} * 10 * 1000 / std::max(baud_, 1) +
                                  kWriteGraceMs;
    for (;;) {
        std::size_t written = 0;
        const auto e =
            port_.write_some(bytes + count, static_cast<std::size_t>(len - count), written);
        count += static_cast<std::int32_t>(written);
        if (e) {
            error_ = true;
            status = Status(e);
            return -1;
        }
        if (count >= len) return 0;
        const std::int64_t left = deadline - win32::clock::elapsed_ms();
        if (left <= 0) {
            error_ = true;
            return -1;
        }
        WaitReady(port_.native_handle(), POLLOUT, left);
    }
}

int OrlenPort::CheckLine() {
    if (error_ || !port_.is_open()) return 1;
    pollfd p{port_.native_handle(), 0, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return 1;
    return 0;
}

void OrlenPort::ClearError() { error_ = false; }

std::size_t OrlenPort::OutputQueued() const {
    std::size_t n = 0;
    port_.output_queued(n);
    return n;
}

void dllSetDefaultBufferSize(int, int) {}

std::unique_ptr<OrlenPort> dllPortOpenMSWin32(int index, std::int32_t baud, char parity,
                                              int data_bits, int stop_bits) {
    auto port = std::make_unique<OrlenPort>();
    const std::string path = serial::device_path("COM" + std::to_string(index + 1));
    std::error_code e =
        path.empty() ? std::make_error_code(std::errc::no_such_device) : port->port_.open(path);
    if (!e) e = port->port_.set_reads_immediate();
    if (e) {
        port->status = Status(e);
        return port;
    }
    if (port->SetLineParameters(baud, parity, data_bits, stop_bits) != 0) port->port_.close();
    return port;
}

int dllIsRXEmpty(OrlenPort* port) {
    std::size_t n = 0;
    port->port().input_queued(n);
    return n == 0;
}

int dllIsTXEmpty(OrlenPort* port) { return port->OutputQueued() == 0; }

void dllClearRXBuffer(OrlenPort* port) { port->port().flush_input(); }

int dllReadBufferTimed(OrlenPort* port, void* data, int n, int limit) {
    port->count = 0;
    if (n <= 0) return 0;
    const std::int64_t deadline = win32::clock::elapsed_ms() + limit;
    for (bool waited = false;; waited = true) {
        std::size_t got = 0;
        const auto e = port->port_.read(data, static_cast<std::size_t>(n), got);
        if (e) {
            port->error_ = true;
            port->status = Status(e);
            return -1;
        }
        port->count = static_cast<std::int32_t>(got);
        // A manual clock is moved only by the caller's own waits.
        if (got > 0 || waited || win32::clock::is_manual()) return port->count;
        const std::int64_t left = deadline - win32::clock::elapsed_ms();
        if (left <= 0) return 0;
        pollfd p{port->port_.native_handle(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
}

std::uint16_t dllCalculateBlockCRC16(int len, std::uint16_t start, const void* data) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint16_t crc = start;
    for (int i = 0; i < len; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (p[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

}  // namespace orlen
