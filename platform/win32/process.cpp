#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <csignal>
#include <cerrno>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace win32 {

std::string program_file(const std::string& program) {
    constexpr std::string_view kSuffix = ".exe";
    if (program.size() <= kSuffix.size() || program.find('/') == std::string::npos)
        return program;
    const std::string_view tail = std::string_view(program).substr(program.size() - kSuffix.size());
    for (std::size_t i = 0; i < kSuffix.size(); ++i)
        if ((tail[i] | 0x20) != kSuffix[i]) return program;
    std::error_code ec;
    if (std::filesystem::exists(program, ec)) return program;
    return program.substr(0, program.size() - kSuffix.size());
}

namespace {

// Starts the program with its standard input from `input_fd` (-1: this process's own); -1
// when it could not be started.
pid_t Spawn(const std::string& named, const std::vector<std::string>& arguments,
            const std::string& working_directory, int input_fd) {
    if (named.empty()) return -1;
    const std::string program = program_file(named);
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    if (argv.empty()) argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input_fd, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
    if (!working_directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
    pid_t child = 0;
    const bool bare = program.find('/') == std::string::npos;
    const int started =
        bare ? posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ)
             : posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? child : -1;
}

int WaitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

int run_and_wait(const std::string& named, const std::vector<std::string>& arguments,
                 const std::string& working_directory) {
    const pid_t child = Spawn(named, arguments, working_directory, -1);
    return child < 0 ? -1 : WaitFor(child);
}

int run_with_input(const std::string& named, const std::vector<std::string>& arguments,
                   const std::string& input, const std::string& working_directory) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    const pid_t child = Spawn(named, arguments, working_directory, fds[0]);
    ::close(fds[0]);
    if (child < 0) {
        ::close(fds[1]);
        return -1;
    }
    // A child that does not read its input must not end this process: a broken pipe only ends
    // the write.
    std::signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    while (written < input.size()) {
        const ssize_t n = ::write(fds[1], input.data() + written, input.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    return WaitFor(child);
}

namespace {

std::mutex detached_mutex;
std::vector<pid_t> detached;

}  // namespace

bool start_detached(const std::string& program, const std::vector<std::string>& arguments) {
    {
        std::lock_guard lock(detached_mutex);
        std::erase_if(detached, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    }
    if (program.empty()) return false;
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    if (argv.empty()) argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with no blocked signals, whatever the starting thread had blocked.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int started =
        posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    std::lock_guard lock(detached_mutex);
    detached.push_back(child);
    return true;
}

bool shell_open(const std::string& document, const std::string& working_directory) {
    const char* setting = std::getenv("ZOV_SHELL_OPEN");
    const std::string opener = setting && *setting ? setting : "xdg-open";
    return run_and_wait(opener, {opener, document}, working_directory) == 0;
}

}  // namespace win32
