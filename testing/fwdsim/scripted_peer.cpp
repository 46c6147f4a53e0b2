#include "scripted_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <functional>

#include "common/frame.h"

namespace fwdsim {
namespace {

bool Number(std::string_view text, std::int32_t& out) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

std::vector<std::string_view> Split(std::string_view line, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = line.find(sep);
        parts.push_back(line.substr(0, at));
        if (at == std::string_view::npos) return parts;
        line.remove_prefix(at + 1);
    }
}

std::string Masked(std::string_view text, std::size_t keep) {
    std::string out(text);
    for (std::size_t i = 0; i + keep < out.size(); ++i) out[i] = '*';
    return out;
}

}  // namespace

bool Script::Parse(std::string_view text, int* bad_line) {
    int number = 0;
    for (std::string_view line : Split(text, '\n')) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const auto parts = Split(line, '|');
        Answer answer;
        std::int32_t code = 0;
        bool ok = parts.size() >= 2 && (parts[0] == "*" || Number(parts[0], code)) &&
                  Number(parts[1], answer.status);
        for (std::size_t i = 2; ok && i < parts.size(); ++i) {
            const std::size_t eq = parts[i].find('=');
            std::int32_t id = 0;
            if (eq == std::string_view::npos) {
                ok = false;
            } else if (parts[i].substr(0, eq) == "session") {
                ok = Number(parts[i].substr(eq + 1), answer.session);
            } else {
                ok = Number(parts[i].substr(0, eq), id) && fwd::TextFieldIndexOfId(id) >= 0;
                if (ok) answer.fields.emplace_back(id, std::string(parts[i].substr(eq + 1)));
            }
        }
        if (!ok) {
            if (bad_line) *bad_line = number;
            return false;
        }
        Add(std::string(parts[0]), std::move(answer));
    }
    return true;
}

Answer Script::For(std::int32_t code, std::size_t n) const {
    auto it = answers_.find(std::to_string(code));
    if (it == answers_.end()) it = answers_.find("*");
    if (it == answers_.end()) return Answer{10, fwd::kNoSession, {}};
    return it->second[std::min(n, it->second.size() - 1)];
}

std::string LogLine(const fwd::CTransactionMessage& m) {
    std::string line = "request code=" + std::to_string(m.GetTransactionCode()) +
                       " session=" + std::to_string(m.GetSessionId());
    const auto& fields = fwd::WireFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& text = m.Text(static_cast<int>(i));
        if (text.empty()) continue;
        std::string shown = text;
        if (fields[i].id == 30) shown = Masked(text, 4);
        if (fields[i].id == 32 || fields[i].id == 33 || fields[i].id == 2502) shown = Masked(text, 0);
        line += " " + std::to_string(fields[i].id) + "=[" + shown + "]";
    }
    return line;
}

ScriptedPeer::ScriptedPeer(Script script, int port) : script_(std::move(script)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listen_, 64);
    socklen_t length = sizeof address;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (::pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
    acceptor_ = std::thread([this] { Accept(); });
}

ScriptedPeer::~ScriptedPeer() {
    if (::write(stop_[1], "x", 1) != 1) {
    }
    acceptor_.join();
    for (auto& t : servers_) t.join();
    for (int fd : {listen_, stop_[0], stop_[1]}) ::close(fd);
}

std::vector<fwd::CTransactionMessage> ScriptedPeer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

int ScriptedPeer::Connections() {
    std::lock_guard lock(mutex_);
    return connections_;
}

void ScriptedPeer::Accept() {
    for (;;) {
        pollfd p[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        ::poll(p, 2, -1);
        if (p[1].revents) return;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        servers_.emplace_back([this, fd] { Serve(fd); });
    }
}

void ScriptedPeer::Serve(int fd) {
    fwd::FrameReader reader;
    std::uint8_t buffer[2048];
    for (;;) {
        std::optional<fwd::Bytes> body = reader.Take();
        while (!body && !reader.refused()) {
            pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            ::poll(p, 2, -1);
            if (p[1].revents) break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reader.Feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
            body = reader.Take();
        }
        if (!body) break;
        fwd::CTransactionPacket request;
        request.ParseBuffer(*body);
        Answer answer;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            answer = script_.For(request.GetTransactionCode(), seen_[request.GetTransactionCode()]++);
        }
        if (on_request_) on_request_(request);
        fwd::CTransactionPacket reply;
        reply.SetMessageType(request.GetMessageType());
        reply.SetTransactionCode(request.GetTransactionCode());
        reply.SetReturnStatus(answer.status);
        reply.SetSessionId(answer.session);
        for (const auto& [id, text] : answer.fields) reply.SetText(fwd::TextFieldIndexOfId(id), text);
        reply.Serialize();
        const fwd::Bytes frame = fwd::BuildFrame(reply.GetBuffer());
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) break;
    }
    ::close(fd);
}

}  // namespace fwdsim
