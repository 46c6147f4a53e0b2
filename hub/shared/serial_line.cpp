#include "shared/serial_line.h"

#include "win32/clock.h"

namespace orlen {

namespace {

constexpr std::int32_t kRates[] = {300, 300, 1200, 2400, 4800, 9600, 14400, 19200};
constexpr int kNoSpeedIndex = 6;
constexpr std::int64_t kSendGraceMs = 2000;
constexpr std::int64_t kIdleMs = 20;
constexpr int kReadSliceMs = 16;

std::int64_t TicksToMs(int ticks) { return std::int64_t{ticks} * 1000 / 60; }

}  // namespace

void FoldLineWord(SerialConfig& config, std::uint16_t word) {
    switch (word & 0x03FF) {
        case 380:
            config.baudIndex = 1;
            break;
        case 94:
            config.baudIndex = 2;
            break;
        case 46:
            config.baudIndex = 3;
            break;
        case 22:
            config.baudIndex = 4;
            break;
        case 10:
            config.baudIndex = 5;
            break;
        case 4:
            config.baudIndex = 7;
            break;
        default:
            break;
    }
    if (word & 0x0C00) config.dataBits = static_cast<std::int16_t>(word & 0x0C00);
    config.parity = static_cast<std::int16_t>(word & 0x3000);
    if (word & 0xC000) config.stopBits = static_cast<std::int16_t>(word & 0xC000);
}

bool LineSpeedOf(const SerialConfig& config, LineSpeed& speed) {
    if (config.baudIndex < 0 || config.baudIndex > 7 || config.baudIndex == kNoSpeedIndex)
        return false;
    speed.baud = kRates[config.baudIndex];
    const auto parity = static_cast<std::uint16_t>(config.parity);
    speed.parity = parity == 0x1000 ? 'O' : parity == 0x3000 ? 'E' : 'N';
    const auto data = static_cast<std::uint16_t>(config.dataBits);
    speed.data_bits = data == 0x0C00 ? 8 : data == 0x0400 ? 7 : data == 0x0800 ? 6 : 5;
    const auto stop = static_cast<std::uint16_t>(config.stopBits);
    speed.stop_bits = stop == 0x8000 || stop == 0xC000 ? 2 : 1;
    return true;
}

std::uint16_t CalcBlockCRC16(const void*, const void* data, int len) {
    const std::uint16_t crc = dllCalculateBlockCRC16(len, 0, data);
    return static_cast<std::uint16_t>((crc >> 8) | (crc << 8));
}

bool SerialLine::Apply() {
    LineSpeed s{};
    if (!LineSpeedOf(config_, s)) return false;
    return port_->SetLineParameters(s.baud, s.parity, s.data_bits, s.stop_bits) == 0;
}

OrlenPort* SerialLine::Open() {
    if (owner_.IsMarkedOpen()) return nullptr;
    dllSetDefaultBufferSize(2048, 2048);
    auto port = dllPortOpenMSWin32(config_.port - 1, 1200, 'E', 8, 1);
    if (port->status < 0) {
        owner_.ReportPortError(port->status);
        port->Close();
        return nullptr;
    }
    port->ClearError();
    if (!dllIsRXEmpty(port.get())) dllClearRXBuffer(port.get());
    if (!dllIsTXEmpty(port.get())) port->DiscardOutput();
    port_ = std::move(port);
    if (!Apply()) {
        // A speed the table has no rate for reports as the system's refusal would.
        owner_.ReportPortError(port_->status < 0 ? port_->status : -22);
        port_->Close();
        port_.reset();
        return nullptr;
    }
    owner_.OpenConnection();
    return port_.get();
}

void SerialLine::Close() {
    if (port_ == nullptr) return;
    LowerControlLine();
    WaitSendDone();
    port_->ClearError();
    if (!dllIsRXEmpty(port_.get())) dllClearRXBuffer(port_.get());
    if (!dllIsTXEmpty(port_.get())) port_->DiscardOutput();
    RaiseControlLine();
    port_->Close();
    port_.reset();
    owner_.MarkClosed();
}

void SerialLine::Idle() { win32::clock::sleep_ms(kIdleMs); }

bool SerialLine::WaitSendDone() {
    if (port_ == nullptr) return true;
    const std::size_t queued = port_->OutputQueued();
    if (queued == 0) return true;
    const std::int64_t deadline =
        win32::clock::elapsed_ms() +
        static_cast<std::int64_t>(queued) * 10 * 1000 / std::max(port_->baud(), 1) + kSendGraceMs;
    while (!dllIsTXEmpty(port_.get())) {
        if (win32::clock::elapsed_ms() >= deadline) {
            port_->DiscardOutput();
            return false;
        }
        Idle();
    }
    return true;
}

bool SerialLine::SetLineParameters(std::uint16_t word) {
    FoldLineWord(config_, word);
    return port_ != nullptr && Apply();
}

int SerialLine::Read(std::uint8_t* data, int* len, int timeout,
                     const std::function<bool()>& keep_waiting) {
    const std::int64_t deadline = win32::clock::elapsed_ms() + TicksToMs(timeout);
    int remaining = *len;
    int total = 0;
    if (port_ == nullptr) return 1;
    for (;;) {
        if (port_->CheckLine()) return 1;
        int got = 0;
        if (remaining > 0) {
            dllReadBufferTimed(port_.get(), data, remaining, kReadSliceMs);
            got = port_->count;
            remaining -= got;
            total += got;
        }
        Idle();
        if (win32::clock::elapsed_ms() >= deadline || got > 0) break;
        if (keep_waiting && !keep_waiting()) break;
    }
    *len = total;
    if (total > 0) owner_.LogReceived(data, total);
    return 0;
}

void SerialLine::Write(const std::uint8_t* data, int len, bool mask) {
    if (port_ == nullptr) return;
    if (!WaitSendDone()) {
        port_->ClearError();
        return;
    }
    if (port_->Write(data, len) < 0) port_->ClearError();
    if (port_->count > 0) owner_.LogSent(data, port_->count, mask);
}

void SerialLine::LowerControlLine() {
    if (port_ != nullptr) port_->SetControlLine(0);
}

void SerialLine::RaiseControlLine() {
    if (port_ != nullptr) port_->SetControlLine(1);
}

void SerialLine::DropLine() {
    if (port_ == nullptr) return;
    port_->SetControlLine(0);
    owner_.LineWait(60);
    port_->SetControlLine(1);
}

}  // namespace orlen
