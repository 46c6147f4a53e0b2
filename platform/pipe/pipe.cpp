#include "pipe/pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace npipe {

namespace {

std::mutex g_setting_lock;
std::string g_root;

// The first message a server sends on each connection.
constexpr char kAdmitted = 0;
constexpr char kBusy = 1;

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool Address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool WaitReadable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeout_ms);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

}  // namespace

std::string root_folder() {
    std::lock_guard<std::mutex> hold(g_setting_lock);
    if (!g_root.empty()) return g_root;
    if (const char* folder = std::getenv("ZOV_PIPE_DIR"); folder != nullptr && *folder != '\0')
        return folder;
    return "/tmp/zov-pipe";
}

void set_root_folder(std::string folder) {
    std::lock_guard<std::mutex> hold(g_setting_lock);
    g_root = std::move(folder);
}

std::optional<std::string> pipe_path(std::string_view name) {
    std::string n(name);
    for (char& c : n) {
        if (c == '/') c = '\\';
    }
    constexpr std::string_view kPrefix = "\\\\.\\PIPE\\";
    if (n.size() <= kPrefix.size() ||
        !EqualNoCase(std::string_view(n).substr(0, kPrefix.size()), kPrefix))
        return std::nullopt;
    const std::string rest = n.substr(kPrefix.size());
    if (rest == "." || rest == ".." || rest.find('\\') != std::string::npos ||
        rest.find('\0') != std::string::npos)
        return std::nullopt;
    return root_folder() + "/" + rest;
}

std::optional<Peer> peer_of(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
    return Peer{credentials.pid, credentials.uid, credentials.gid};
}

ReadResult read_message(int fd, std::string& out, std::size_t most) {
    out.assign(most + 1, '\0');
    ssize_t n;
    do {
        // MSG_TRUNC: the message's whole length, so that one too long is known as such.
        n = ::recv(fd, out.data(), out.size(), MSG_TRUNC);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        out.clear();
        return errno == EAGAIN || errno == EWOULDBLOCK ? ReadResult::kWouldBlock
                                                       : ReadResult::kError;
    }
    if (n == 0) {
        out.clear();
        return ReadResult::kClosed;
    }
    if (std::size_t(n) > most) {
        out.clear();
        return ReadResult::kTooLong;
    }
    out.resize(std::size_t(n));
    return ReadResult::kMessage;
}

bool write_message(int fd, std::string_view message) {
    ssize_t n;
    do {
        n = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == ssize_t(message.size());
}

std::unique_ptr<Listener> Listener::Create(std::string_view name, std::string* why) {
    const auto fail = [why](std::string text) {
        if (why != nullptr) *why = std::move(text);
        return nullptr;
    };
    const std::optional<std::string> path = pipe_path(name);
    if (!path) return fail("not a local pipe name");
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(*path).parent_path();
    std::filesystem::create_directories(folder, ignored);
    sockaddr_un address;
    if (!Address(*path, address)) return fail("pipe name too long");
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return fail(std::strerror(errno));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EADDRINUSE) {
            const int error = errno;
            ::close(fd);
            return fail(std::strerror(error));
        }
        // A name left by a server that has gone is taken over; a live one is not.
        const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const bool live =
            ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (live) {
            ::close(fd);
            return fail("another server has the pipe");
        }
        ::unlink(path->c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            ::close(fd);
            return fail(std::strerror(error));
        }
    }
    // Who may use the pipe is the server's check of each peer, not the file's mode.
    ::chmod(path->c_str(), 0666);
    if (::listen(fd, 16) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path->c_str());
        return fail(std::strerror(error));
    }
    return std::unique_ptr<Listener>(new Listener(fd, *path));
}

Listener::~Listener() {
    ::close(fd_);
    ::unlink(path_.c_str());
}

int Listener::Accept(bool admit) {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return -1;
    const char status = admit ? kAdmitted : kBusy;
    if (!write_message(fd, std::string_view(&status, 1)) || !admit) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<Client> Client::Open(std::string_view name, int* error, int timeout_ms) {
    const auto fail = [error](int code) {
        if (error != nullptr) *error = code;
        return nullptr;
    };
    const std::optional<std::string> path = pipe_path(name);
    sockaddr_un address;
    if (!path || !Address(*path, address)) return fail(kErrorBadPathname);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(kErrorFileNotFound);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int code = errno == EACCES ? kErrorAccessDenied : kErrorFileNotFound;
        ::close(fd);
        return fail(code);
    }
    std::unique_ptr<Client> client(new Client(fd));
    const std::optional<std::string> status = client->Read(1, timeout_ms);
    if (!status || status->size() != 1) return fail(kErrorPipeBusy);
    if ((*status)[0] != kAdmitted) return fail(kErrorPipeBusy);
    if (error != nullptr) *error = 0;
    return client;
}

Client::~Client() { ::close(fd_); }

bool Client::Write(std::string_view message) { return write_message(fd_, message); }

std::optional<std::string> Client::Read(std::size_t most, int timeout_ms) {
    if (!WaitReadable(fd_, timeout_ms)) return std::nullopt;
    std::string message;
    if (read_message(fd_, message, most) != ReadResult::kMessage) return std::nullopt;
    return message;
}

}  // namespace npipe
