#pragma once
// Named pipes of one message each way as SOCK_SEQPACKET Unix sockets in a root folder: the name
// "\\.\PIPE\Orlenta" is the socket <root>/Orlenta (namespace npipe: pipe is the system call). A
// server admits clients through an instance gate: a client beyond it is told busy at once, as
// Windows refuses an open when every instance is in use. Messages keep their bounds; a reader names
// the longest message it takes.
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace npipe {

// The root folder: the one set_root_folder gave, else $ZOV_PIPE_DIR, else /tmp/zov-pipe.
std::string root_folder();
void set_root_folder(std::string folder);
// The socket path of a local pipe name ("\\.\PIPE\<name>", any letter case, either slash); none
// for another machine's pipe or a name that would leave the root folder.
std::optional<std::string> pipe_path(std::string_view name);

// Error codes of a client's open, as the platform gives them.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorBadPathname = 161;
inline constexpr int kErrorPipeBusy = 231;

struct Peer {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};
// The connected peer of a pipe socket, from the kernel.
std::optional<Peer> peer_of(int fd);

enum class ReadResult { kMessage, kClosed, kTooLong, kError, kWouldBlock };
// Reads one message into `out`. One longer than `most` bytes is consumed and reported too long.
ReadResult read_message(int fd, std::string& out, std::size_t most);
bool write_message(int fd, std::string_view message);

// The listening end. Owns its socket and removes its name when destroyed.
class Listener {
  public:
    // None when the folder cannot be made or a live server has the name (`why` says which).
    static std::unique_ptr<Listener> Create(std::string_view name, std::string* why = nullptr);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // For poll: readable when a client waits.
    int fd() const { return fd_; }
    // Takes the waiting client. Admitted: its connected socket (non-blocking, the caller owns
    // it). Otherwise it is told busy and closed, and the result is -1 (also when none waits).
    int Accept(bool admit);

  private:
    Listener(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

// The client end, blocking.
class Client {
  public:
    // None with `error` set: kErrorFileNotFound (no server), kErrorPipeBusy, kErrorBadPathname.
    static std::unique_ptr<Client> Open(std::string_view name, int* error = nullptr,
                                        int timeout_ms = 5000);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Write(std::string_view message);
    // The next message; none when the server closed the pipe, on error or after the time-out.
    std::optional<std::string> Read(std::size_t most = 65536, int timeout_ms = 100000);
    int fd() const { return fd_; }

  private:
    explicit Client(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace npipe
