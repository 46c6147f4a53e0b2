#include "printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace printer {
namespace {

std::mutex g_command_mutex;
std::vector<std::string> g_command{"lp"};
std::vector<std::string> g_list_command{"lpstat", "-e"};

std::string upper(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool plain_queue_name(const std::string& queue) {
    if (queue.empty()) return true;
    if (queue.front() == '-') return false;
    for (unsigned char c : queue)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.' && c != '@' && c != '/')
            return false;
    return true;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

class FileSink final : public Sink {
  public:
    explicit FileSink(int fd) : fd_(fd) {}
    ~FileSink() override { close(); }
    bool write(std::string_view bytes) override { return fd_ >= 0 && write_all(fd_, bytes); }
    bool close() override {
        if (fd_ < 0) return true;
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Runs the command with standard input, output and error on /dev/null; true when it exits 0.
bool run_quietly(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SpoolerSink final : public Sink {
  public:
    SpoolerSink(std::string queue, std::string title, std::string path, int fd)
        : queue_(std::move(queue)), title_(std::move(title)), path_(std::move(path)), fd_(fd) {}
    ~SpoolerSink() override { discard(); }

    bool write(std::string_view bytes) override {
        if (fd_ < 0) return false;
        if (!write_all(fd_, bytes)) failed_ = true;
        return !failed_;
    }

    bool close() override {
        if (fd_ < 0) return true;
        bool ok = ::close(fd_) == 0 && !failed_;
        fd_ = -1;
        if (ok) {
            std::vector<std::string> argv = spooler_command();
            if (!queue_.empty()) argv.push_back("-d" + queue_);
            if (!title_.empty()) {
                argv.push_back("-t");
                argv.push_back(title_);
            }
            argv.push_back(path_);
            ok = run_quietly(argv);
        }
        ::unlink(path_.c_str());
        return ok;
    }

  private:
    void discard() {
        if (fd_ < 0) return;
        ::close(fd_);
        fd_ = -1;
        ::unlink(path_.c_str());
    }

    std::string queue_;
    std::string title_;
    std::string path_;
    int fd_;
    bool failed_ = false;
};

}  // namespace

std::optional<std::string> spooler_queue(std::string_view printer_name) {
    std::string name = upper(printer_name);
    if (name.rfind("LP:", 0) == 0) return std::string(printer_name.substr(3));
    if (!name.empty() && name.back() == ':') name.pop_back();
    if (name == "PRN") return std::string();
    if (name.size() == 4 && name.rfind("LPT", 0) == 0 && name[3] >= '1' && name[3] <= '9')
        return std::string();
    return std::nullopt;
}

std::unique_ptr<Sink> open_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return std::make_unique<FileSink>(fd);
}

std::unique_ptr<Sink> open_spooler(const std::string& queue, const std::string& title) {
    if (!plain_queue_name(queue)) return nullptr;
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/zov-print-XXXXXX";
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<SpoolerSink>(queue, title, path, fd);
}

std::unique_ptr<Sink> open_printer(const std::string& printer_name, const std::string& title) {
    if (auto queue = spooler_queue(printer_name)) return open_spooler(*queue, title);
    return open_file(printer_name);
}

void set_spooler_command(std::vector<std::string> command) {
    std::lock_guard lock(g_command_mutex);
    g_command = std::move(command);
}

std::vector<std::string> spooler_command() {
    std::lock_guard lock(g_command_mutex);
    return g_command;
}

void set_queue_list_command(std::vector<std::string> command) {
    std::lock_guard lock(g_command_mutex);
    g_list_command = std::move(command);
}

std::vector<std::string> spooler_queues() {
    std::vector<std::string> argv;
    {
        std::lock_guard lock(g_command_mutex);
        argv = g_list_command;
    }
    if (argv.empty()) return {};
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    if (rc == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || text.size() > 1 << 20) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(out[0]);
    int status = 0;
    if (rc != 0) return {};
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<std::string> queues;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(at, end - at);
        at = end + 1;
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
            name.pop_back();
        if (!name.empty() && plain_queue_name(name)) queues.push_back(name);
    }
    return queues;
}

}  // namespace printer
