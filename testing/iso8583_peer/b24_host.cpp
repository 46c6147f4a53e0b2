#include "b24_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "jw_ipc_frame.h"

namespace iso8583_peer {

Base24Host::Base24Host(const std::string& profile)
    : log_("Base24Host", 0, nullptr, 0, 0, JwLog::kEventLog), format_(log_), profile_(profile) {}

Base24Host::~Base24Host() { Stop(); }

bool Base24Host::Start() {
    if (format_.eGetFile(profile_.c_str()) != GT_SUCCESS) return false;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
    return true;
}

void Base24Host::Stop() {
    if (stopping_.exchange(true)) return;
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    {
        std::lock_guard lock(mutex_);
        for (int connection : connections_) ::shutdown(connection, SHUT_RDWR);
    }
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& server : servers_) server.join();
    for (int connection : connections_) ::close(connection);
    if (listener_ >= 0) ::close(listener_);
}

void Base24Host::Accept() {
    for (;;) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(connection);
            return;
        }
        connections_.push_back(connection);
        servers_.emplace_back([this, connection] { Serve(connection); });
    }
}

void Base24Host::Serve(int connection) {
    for (;;) {
        jw::IpcFrameReader reader("FF", jw::kMaxPayload);
        while (reader.status() == jw::IpcFrameReader::kMore) {
            std::uint8_t bytes[512];
            const ssize_t n = ::recv(connection, bytes, reader.Wanted(), 0);
            if (n <= 0) return;
            reader.Feed(bytes, static_cast<std::size_t>(n));
        }
        if (reader.status() != jw::IpcFrameReader::kDone) return;
        const auto& payload = reader.payload();
        std::string reply;
        if (!Answer(std::string(payload.begin(), payload.end()), reply)) return;
        const std::string frame = jw::FrameHead("FF", reply.size()) + reply;
        if (::send(connection, frame.data(), frame.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(frame.size()))
            return;
        ++answered_;
    }
}

bool Base24Host::Answer(const std::string& payload, std::string& reply) {
    std::istringstream in(payload);
    JwIPCMsgHeader header;
    header.vRead(in);
    if (!in || header.GetProtocol() != JwIPCMsgHeader::kBase24) return false;
    B24IPCMsg message(header, log_, &format_);
    message.vRead(in);
    JwIsoField& type = message.stGetB24ISOHeader()[1];
    if (!type.bIsSet()) return false;
    const int request = std::atoi(type.pszGetString().c_str());
    char response[16];
    std::snprintf(response, sizeof response, "%04d", request + 10);
    type.eSetString(response);
    message.SetMessage(message.GetMessageA() + 10);
    std::ostringstream out;
    message.vWrite(out);
    reply = out.str();
    return true;
}

}  // namespace iso8583_peer
