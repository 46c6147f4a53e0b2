#include "shared/hub_socket.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "net/ui_loop.h"
#include "net/winsock.h"

namespace orlen {

namespace {

HubSocketHost* host = nullptr;

struct LiveList {
    std::mutex lock;
    std::map<CHubSocket::Id, CHubSocket*> sockets;
    CHubSocket::Id next = 1;  // never reset: an id is never given twice
};

LiveList& Live() {
    static LiveList list;
    return list;
}

constexpr int kPeek = 2;

}  // namespace

HubSocketHost& GetHubSocketHost() {
    static HubSocketHost defaults;
    return host != nullptr ? *host : defaults;
}

void SetHubSocketHost(HubSocketHost* newHost) { host = newHost; }

CHubSocket::CHubSocket(const HubAddress& address, net::UiLoop& loop)
    : address_(address), socket_(loop) {
    LiveList& list = Live();
    std::lock_guard<std::mutex> hold(list.lock);
    id_ = list.next++;
    list.sockets[id_] = this;
    Wire();
}

CHubSocket::CHubSocket(const HubAddress& address) : CHubSocket(address, net::UiLoop::Main()) {}

CHubSocket::~CHubSocket() {
    LiveList& list = Live();
    std::lock_guard<std::mutex> hold(list.lock);
    list.sockets.erase(id_);
}

CHubSocket* CHubSocket::FromId(Id id) {
    LiveList& list = Live();
    std::lock_guard<std::mutex> hold(list.lock);
    const auto it = list.sockets.find(id);
    return it == list.sockets.end() ? nullptr : it->second;
}

bool CHubSocket::IsLive(const CHubSocket* socket) {
    if (socket == nullptr) return false;
    LiveList& list = Live();
    std::lock_guard<std::mutex> hold(list.lock);
    const auto it = list.sockets.find(socket->id_);
    return it != list.sockets.end() && it->second == socket;
}

void CHubSocket::Wire() {
    // By id: a notification for a socket that has gone finds nothing.
    socket_.onReceive = [id = id_](int error) {
        if (CHubSocket* self = FromId(id)) self->OnReceive(error);
    };
    socket_.onClose = [id = id_](int error) {
        if (CHubSocket* self = FromId(id)) self->OnClose(error);
    };
    socket_.cancelWait = [] { return GetHubSocketHost().WaitCancelled(); };
}

bool CHubSocket::Connect() {
    if (!IsLive(this)) return false;
    const Id id = id_;
    const int error = socket_.ConnectAddress(address_.address, GetHubSocketHost().HubPort());
    if (error == 0) return true;
    // The wait ran the loop, which may have deleted this socket.
    if (FromId(id) != this) return false;
    if (error != net::winsock::kConnectionRefused && error != net::winsock::kInterrupted)
        GetHubSocketHost().ReportSocketError(error);
    return false;
}

void CHubSocket::FillBuffer() {
    if (!IsLive(this)) return;
    if (!buffer_) buffer_ = std::make_unique<CRecordBuffer>(2048, 2048);
    const auto area = buffer_->Reserve();
    const int n = Receive(area.data(), static_cast<int>(area.size()));
    if (n > 0) {
        buffer_->Commit(static_cast<std::size_t>(n));
    } else if (n < 0 && socket_.LastError() != net::winsock::kWouldBlock) {
        buffer_.reset();
    }
}

std::size_t CHubSocket::NextRecord(std::uint8_t* destination, std::size_t capacity) {
    if (!IsLive(this) || !buffer_) return 0;
    const auto record = buffer_->Take();
    if (record.empty()) return 0;
    const std::size_t length = std::min(record.size(), capacity);
    std::memcpy(destination, record.data(), length);
    if (buffer_->Remaining() == 0) buffer_.reset();
    return length;
}

int CHubSocket::Send(const void* text, int length, int /*flags*/) {
    if (!IsLive(this)) return -1;
    const Id id = id_;
    const int n = socket_.Send(text, length);
    if (n < 0 && FromId(id) == this) GetHubSocketHost().ReportSocketError(socket_.LastError());
    return n;
}

int CHubSocket::Receive(void* buffer, int size, int flags) {
    if (!IsLive(this)) return -1;
    const int n = socket_.Receive(buffer, size, (flags & kPeek) != 0);
    if (n < 0 && socket_.LastError() != net::winsock::kWouldBlock)
        GetHubSocketHost().ReportSocketError(socket_.LastError());
    return n;
}

void CHubSocket::Close() { socket_.Close(); }

bool CHubSocket::IsConnected() const { return socket_.IsOpen(); }

}  // namespace orlen
