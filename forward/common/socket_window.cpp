#include "common/socket_window.h"

#include <cerrno>
#include <string>

#include "net/loop.h"
#include "net/socket.h"

namespace fwd {

CSocketWnd::CSocketWnd(net::Loop& loop, SocketOwner owner, unsigned owner_message)
    : loop_(loop),
      owner_(std::move(owner)),
      owner_message_(owner_message),
      alive_(std::make_shared<bool>(true)) {
    Reset(true);
}

CSocketWnd::~CSocketWnd() {
    *alive_ = false;
    if (IsOpen()) Close();
}

void CSocketWnd::Reset(bool clear_error) {
    acceptor_.reset();
    stream_.reset();
    listening_ = false;
    connecting_ = false;
    sent_ = 0;
    write_waiting_ = false;
    pending_waiting_ = false;
    reader_ = FrameReader(kTransactionBodyLimit);
    if (clear_error) last_error_ = 0;
}

bool CSocketWnd::IsOpen() const {
    return (acceptor_ && acceptor_->IsOpen()) || (stream_ && stream_->IsOpen());
}

std::uint16_t CSocketWnd::LocalPort() const { return acceptor_ ? acceptor_->LocalPort() : 0; }

void CSocketWnd::Notify(std::uintptr_t code, std::intptr_t param) {
    loop_.Post([this, alive = std::weak_ptr<bool>(alive_), code, param] {
        auto still = alive.lock();
        if (!still || !*still || !owner_) return;
        // A copy: the owner may delete this socket from its notification.
        SocketOwner owner = owner_;
        owner(owner_message_, code, param);
    });
}

int CSocketWnd::Create(std::string_view port_or_service, int backlog) {
    if (IsOpen()) return kSocketWrongState;
    Reset(true);
    acceptor_ = std::make_unique<net::Acceptor>(loop_);
    if (auto error = acceptor_->Listen(port_or_service, backlog)) {
        last_error_ = error.value();
        Reset(false);
        return kSocketFailed;
    }
    listening_ = true;
    WaitPending();
    return kSocketOk;
}

int CSocketWnd::CreateOnPort(int port, int backlog) {
    if (port <= 0) return kSocketWrongState;
    return Create(std::to_string(port), backlog);
}

// One wait at a time: an owner that takes every waiting connection on one notification would
// otherwise be told again of connections it has already taken.
void CSocketWnd::WaitPending() {
    if (pending_waiting_) return;
    pending_waiting_ = true;
    acceptor_->WaitPending([this](std::error_code error) {
        pending_waiting_ = false;
        if (!error) Notify(kConnectionPending, 0);
    });
}

int CSocketWnd::Accept(CSocketWnd& target) {
    if (&target == this || !listening_ || target.IsOpen()) return kSocketWrongState;
    target.Reset(true);
    target.stream_ = std::make_unique<net::Stream>(target.loop_);
    auto error = acceptor_->Accept(*target.stream_);
    // A waiting connection is announced again only after an accept, taken or not; one that is
    // waiting already when the wait begins is announced by the next arrival only, so an owner
    // takes connections until none is left (would-block).
    WaitPending();
    if (error) {
        last_error_ = error.value();
        target.Reset(false);
        return kSocketFailed;
    }
    target.Notify(kConnectionMade, 0);
    target.WaitRead();
    return kSocketOk;
}

int CSocketWnd::Connect(std::string_view host, std::uint16_t port) {
    if (IsOpen()) return kSocketWrongState;
    Reset(true);
    stream_ = std::make_unique<net::Stream>(loop_);
    connecting_ = true;
    stream_->Connect(host, port, [this](std::error_code error) {
        connecting_ = false;
        if (error) {
            last_error_ = error.value();
            Notify(
                error == std::errc::connection_refused ? kConnectionRefused : kFrameReceiveFailed,
                0);
            return;
        }
        Notify(kConnectionMade, 0);
        WaitRead();
        if (!send_queue_.empty()) PostWrite();
    });
    return kSocketOk;
}

void CSocketWnd::WaitRead() {
    stream_->WaitReadable([this](std::error_code error) {
        if (error) {
            last_error_ = error.value();
            Notify(kFrameReceiveFailed, 0);
            return;
        }
        ReadFrame();
    });
}

// Reads at most one frame's worth per event, so that one busy client cannot hold the loop; the
// reader keeps what it has of a frame until the rest arrives.
void CSocketWnd::ReadFrame() {
    std::uint8_t buffer[4 + kTransactionBodyLimit];
    const auto result = stream_->ReadSome(buffer);
    if (result.wouldBlock) return WaitRead();
    if (result.error) {
        last_error_ = result.error.value();
        return Notify(kFrameReceiveFailed, 0);
    }
    if (result.bytes == 0) return Notify(kConnectionClosed, 0);
    const std::size_t before = reader_.ready();
    reader_.Feed({buffer, result.bytes});
    for (std::size_t n = before + 1; n <= reader_.ready(); ++n)
        Notify(kFrameReceived, static_cast<std::intptr_t>(n));
    if (reader_.refused()) {
        last_error_ = EMSGSIZE;
        return Notify(kFrameReceiveFailed, 0);
    }
    WaitRead();
}

std::optional<Bytes> CSocketWnd::ReceiveFrame() { return reader_.Take(); }

int CSocketWnd::SendFrame(std::span<const std::uint8_t> body, std::intptr_t* identity) {
    const std::intptr_t id = next_identity_++;
    send_queue_.push_back({id, BuildFrame(body)});
    if (identity) *identity = id;
    PostWrite();
    return kSocketOk;
}

void CSocketWnd::PostWrite() {
    loop_.Post([this, alive = std::weak_ptr<bool>(alive_)] {
        auto still = alive.lock();
        if (still && *still) WriteQueued();
    });
}

void CSocketWnd::WriteQueued() {
    if (send_queue_.empty() || !stream_ || !stream_->IsOpen() || connecting_) return;
    Outgoing& head = send_queue_.front();
    const auto result = stream_->WriteSome(std::span(head.frame).subspan(sent_));
    bool done = false;
    if (result.wouldBlock) {
        // The socket says when it takes more.
    } else if (result.error) {
        last_error_ = result.error.value();
        Notify(kFrameSendFailed, head.identity);
        done = true;
    } else if (sent_ + result.bytes == head.frame.size()) {
        Notify(kFrameSent, head.identity);
        done = true;
    } else {
        sent_ += result.bytes;
    }
    if (done) {
        send_queue_.pop_front();
        sent_ = 0;
        if (!send_queue_.empty()) PostWrite();
    } else if (!write_waiting_) {
        write_waiting_ = true;
        stream_->WaitWritable([this](std::error_code) {
            write_waiting_ = false;
            WriteQueued();
        });
    }
}

int CSocketWnd::Close() {
    if (!IsOpen()) return kSocketWrongState;
    if (stream_ && stream_->IsOpen()) {
        stream_->ShutdownSend();
        std::uint8_t drain[1024];
        stream_->ReadSome(drain);
        stream_->Close();
    }
    if (acceptor_) acceptor_->Close();
    for (const Outgoing& frame : send_queue_) Notify(kFrameSendFailed, frame.identity);
    send_queue_.clear();
    Reset(true);
    return kSocketOk;
}

int CSocketWnd::GetPeerName(std::string& address, std::uint16_t& port) {
    if (listening_) return kSocketWrongState;
    if (!stream_) return kSocketFailed;
    if (auto error = stream_->PeerAddress(address, &port)) {
        last_error_ = error.value();
        return kSocketFailed;
    }
    return kSocketOk;
}

int CSocketWnd::GetPeerAddress(std::string& dotted) {
    std::uint16_t port = 0;
    return GetPeerName(dotted, port);
}

}  // namespace fwd
