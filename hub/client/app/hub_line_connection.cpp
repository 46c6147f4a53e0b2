#include "hub_line_connection.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/platform.h"
#include "net/ui_loop.h"
#include "net/winsock.h"
#include "setup/workstation.h"
#include "shared/hub_socket.h"

namespace orlen {

namespace {

constexpr std::int32_t kMinimumWaitTicks = 60, kWakeTicks = 5;

std::int64_t TicksToMs(std::int32_t ticks) { return std::int64_t(ticks) * 1000 / 60; }

}  // namespace

CHubLineConnection::CHubLineConnection(const HubAddress& address, HubSocketHost& host,
                                       net::UiLoop& loop)
    : address_(address), host_(host), loop_(loop), socket_(loop) {
    socket_.onReceive = [this](int) { woken_ = true; };
    socket_.onClose = [this](int) {
        peerClosed_ = true;
        woken_ = true;
    };
    socket_.cancelWait = [this] { return host_.WaitCancelled(); };
}

CHubLineConnection::~CHubLineConnection() { Close(); }

void CHubLineConnection::Report(int error) {
    if (error != 0 && error != net::winsock::kWouldBlock) host_.ReportSocketError(error);
}

bool CHubLineConnection::Open() {
    // The script sends the station's name from the bound workstation's address.
    if (CWorkStation* station = BoundWorkStation()) {
        const std::string name = host_.LineStationName().substr(0, 31);
        std::memset(station->identity + 4, 0, sizeof station->identity - 4);
        std::memcpy(station->identity + 4, name.data(), name.size());
    }
    // By its address, as the session reaches it; the name only where no address is known.
    const int error = address_.address != 0
                          ? socket_.ConnectAddress(address_.address, host_.HubPort())
                          : socket_.Connect(address_.Name(), host_.HubPort());
    if (error != 0) {
        // Refused is shown too: the clerk is waiting for this authorization.
        Report(error);
        return false;
    }
    peerClosed_ = false;
    return CConnection::Open();
}

void CHubLineConnection::Close() {
    socket_.Close();
    gathered_.Clear();
    CConnection::Close();
}

int CHubLineConnection::Read(std::uint8_t* buffer, std::int32_t& count, std::int32_t timeoutTicks,
                             const KeepWaiting&) {
    const std::int32_t wanted = count;
    count = 0;
    if (!open_) return 1;
    const std::uint32_t start = GetTicks();
    const std::int32_t limit = std::max(timeoutTicks, kMinimumWaitTicks);
    std::int32_t total = 0;
    for (;;) {
        woken_ = false;
        const int peeked = socket_.Receive(buffer + total, wanted - total, true);
        if (peeked > 0) {
            const int n = socket_.Receive(buffer + total, peeked);
            if (n < 0) {
                Report(socket_.LastError());
                count = total;
                return 1;
            }
            total += n;
            break;
        }
        // The peer gone is a line that failed: nothing more can come.
        if (peeked == 0 || peerClosed_) {
            count = total;
            return 1;
        }
        if (socket_.LastError() != net::winsock::kWouldBlock) {
            count = total;
            return 1;
        }
        loop_.RunUntil([this] { return woken_; }, TicksToMs(kWakeTicks));
        if (std::int32_t(GetTicks() - start) >= limit) break;
    }
    count = total;
    return 0;
}

void CHubLineConnection::Write(const std::uint8_t* data, std::int32_t length, int, bool) {
    if (!open_) return;
    WaitSendDone();
    socket_.Send(data, length);
}

bool CHubLineConnection::ReceivePacket(std::uint8_t* buffer, std::int32_t size) {
    if (size < 2) return false;
    // Room for the zero after the packet.
    const std::size_t capacity = std::size_t(size - 1);
    std::vector<std::uint8_t> chunk(capacity);
    while (!IsCancelled()) {
        if (const std::size_t n = gathered_.Take(buffer, capacity)) {
            buffer[n] = 0;
            Calls().receivedLength = std::int16_t(n);
            return true;
        }
        std::int32_t count = std::int32_t(capacity);
        if (Read(chunk.data(), count, kMinimumWaitTicks, {}) != 0) return false;
        gathered_.Add(chunk.data(), std::size_t(count));
    }
    return false;
}

}  // namespace orlen
