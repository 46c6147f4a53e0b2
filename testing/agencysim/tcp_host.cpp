#include "tcp_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orlen::agencysim {

namespace {

constexpr char kFs = '\x1C';
constexpr std::size_t kHead = 5;
constexpr std::size_t kNoiseMost = 8;
const std::string kEnd = "\xFF\xFF";

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

}  // namespace

bool ParseTrouble(const std::string& word, TcpTrouble& trouble) {
    if (word == "close") {
        trouble = TcpTrouble::kClose;
    } else if (word == "badlength") {
        trouble = TcpTrouble::kBadLength;
    } else if (word == "drop") {
        trouble = TcpTrouble::kDrop;
    } else {
        return false;
    }
    return true;
}

bool ParsePorts(const std::string& text, std::vector<std::uint16_t>& ports) {
    ports.clear();
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long port = std::stoul(part);
        if (port == 0 || port > 65535) return false;
        ports.push_back(std::uint16_t(port));
        at = comma + 1;
    }
    return ports.size() == 1 || ports.size() == 2;
}

TcpHost::TcpHost(TcpHostOptions options) : options_(std::move(options)) {}

TcpHost::~TcpHost() { Stop(); }

bool TcpHost::Start(std::string& error) {
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    for (const std::uint16_t port : options_.ports) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        listeners_.push_back(fd);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 16) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            error = "port " + std::to_string(port) + ": " + std::strerror(errno);
            return false;
        }
        bound_.push_back(ntohs(address.sin_port));
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void TcpHost::Stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        if (::write(stopFd_, &one, sizeof one) < 0) std::perror("orlen-agencysim: stop");
        thread_.join();
    }
    for (const int fd : listeners_) ::close(fd);
    listeners_.clear();
    if (stopFd_ >= 0) ::close(stopFd_);
    stopFd_ = -1;
}

std::uint16_t TcpHost::Port(std::size_t index) const {
    return index < bound_.size() ? bound_[index] : 0;
}

std::vector<std::string> TcpHost::Requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
}

std::string TcpHost::Frame(const std::string& data) const {
    if (options_.terminated) return data + kEnd;
    char head[8];
    std::snprintf(head, sizeof head, "%03zu", (data.size() + 2) % 1000);
    return std::string(head, 3) + std::string("\xFF\x00", 2) + data;
}

void TcpHost::Run() {
    std::vector<Peer> peers;
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({stopFd_, POLLIN, 0});
        for (const int fd : listeners_) fds.push_back({fd, POLLIN, 0});
        for (const Peer& peer : peers) fds.push_back({peer.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents != 0) break;
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            if ((fds[1 + i].revents & POLLIN) == 0) continue;
            const int fd = ::accept4(listeners_[i], nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++accepted_;
            if (!options_.countFile.empty()) WriteCount();
            if (options_.trouble == TcpTrouble::kDrop) {
                ::close(fd);
            } else {
                peers.push_back({fd, {}});
            }
        }
        const std::size_t first = 1 + listeners_.size();
        std::vector<Peer> kept;
        for (std::size_t i = 0; i < fds.size() - first && i < peers.size(); ++i) {
            Peer& peer = peers[i];
            if (fds[first + i].revents == 0 || Serve(peer)) {
                kept.push_back(std::move(peer));
            } else {
                ::close(peer.fd);
            }
        }
        for (std::size_t i = fds.size() - first; i < peers.size(); ++i) kept.push_back(peers[i]);
        peers = std::move(kept);
    }
    for (const Peer& peer : peers) ::close(peer.fd);
}

void TcpHost::WriteCount() const {
    const std::string work = options_.countFile + ".new";
    std::FILE* file = std::fopen(work.c_str(), "w");
    if (file == nullptr) return;
    std::fprintf(file, "%ld\n", accepted_);
    if (std::fclose(file) == 0) std::rename(work.c_str(), options_.countFile.c_str());
}

bool TcpHost::Serve(Peer& peer) {
    char buffer[4096];
    const ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    peer.pending.append(buffer, std::size_t(n));
    for (;;) {
        std::string data;
        if (options_.terminated) {
            const std::size_t end = peer.pending.find(kEnd);
            if (end == std::string::npos) return true;
            data = peer.pending.substr(0, end);
            peer.pending.erase(0, end + kEnd.size());
            if (data.size() + kEnd.size() <= kNoiseMost) continue;
        } else {
            if (peer.pending.size() < kHead) return true;
            const std::string digits = peer.pending.substr(0, 3);
            if (static_cast<unsigned char>(peer.pending[3]) != 0xFF ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                return false;
            const std::size_t length = std::stoul(digits);
            if (length < 2) return false;
            if (peer.pending.size() < length + 3) return true;
            data = peer.pending.substr(kHead, length - 2);
            peer.pending.erase(0, length + 3);
        }
        bool trouble = false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            requests_.push_back(data);
            trouble = options_.trouble != TcpTrouble::kNone && !troubled_;
            troubled_ = troubled_ || trouble;
        }
        if (trouble && options_.trouble == TcpTrouble::kClose) return false;
        if (trouble) {
            if (!SendAll(peer.fd, std::string("012A\x00", 5) + "0123456789")) return false;
            continue;
        }
        const std::string sequence = Trimmed(data.substr(0, data.find(kFs)));
        const std::string answer =
            sequence + kFs + "APPROVED" + kFs + options_.approval + kFs;
        if (!SendAll(peer.fd, Frame(answer))) return false;
    }
}

}  // namespace orlen::agencysim
