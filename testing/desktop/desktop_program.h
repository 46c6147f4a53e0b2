#pragma once
// A desktop program as a user meets it: started under the test's virtual display and driven by
// keys and clicks through xdotool. Its message boxes (ZOV_BOXES=stderr) and status lines
// (ZOV_STATUS_TRACE) come back on one pipe, so each step waits for what the program says rather
// than for time to pass. There is no window manager: windows get the keyboard through
// `windowfocus --sync`.
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace desktop {

class Program {
  public:
    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() { Stop(); }

    // Kills the program when it is still running.
    void Stop() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        child_ = 0;
        if (out_ >= 0) ::close(out_);
        out_ = -1;
    }

    // Asks the program to end as a session's end would (SIGTERM); Exit() then waits for it.
    void Terminate() {
        if (child_ > 0) ::kill(child_, SIGTERM);
    }

    // Runs `path` with `arguments` in `directory`; false when no process could be made.
    bool Start(const std::string& path, const std::string& directory, const std::vector<std::string>& arguments = {}) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        child_ = ::fork();
        if (child_ < 0) return false;
        if (child_ == 0) {
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            if (::chdir(directory.c_str()) != 0) ::_exit(126);
            ::setenv("ZOV_BOXES", "stderr", 1);
            ::setenv("ZOV_STATUS_TRACE", "/dev/stderr", 1);
            ::setenv("ZOV_EVENTLOG_FILE", (directory + "/events").c_str(), 1);
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
        return true;
    }

    // Reads the program's lines until one holds `text`; false when the program ends first or
    // says nothing for `quietMs` (a minute unless told).
    bool Await(const std::string& text, int quietMs = 60000) {
        for (;;) {
            std::size_t end;
            while ((end = pending_.find('\n')) == std::string::npos) {
                pollfd p{out_, POLLIN, 0};
                char bytes[4096];
                if (::poll(&p, 1, quietMs) != 1) return false;
                const ssize_t n = ::read(out_, bytes, sizeof bytes);
                if (n <= 0) return false;
                pending_.append(bytes, static_cast<std::size_t>(n));
            }
            const std::string line = pending_.substr(0, end + 1);
            pending_.erase(0, end + 1);
            said_ += line;
            if (line.find(text) != std::string::npos) return true;
        }
    }
    // Every line read so far.
    const std::string& Said() const { return said_; }

    // Waits for the program to end, reading what it still says; its exit status, -1 when it did
    // not exit on its own within a minute (it is killed then).
    int Exit() {
        for (;;) {
            pollfd p{out_, POLLIN, 0};
            char bytes[4096];
            if (::poll(&p, 1, 60000) != 1) {
                ::kill(child_, SIGKILL);
                break;
            }
            const ssize_t n = ::read(out_, bytes, sizeof bytes);
            if (n <= 0) break;
            said_.append(bytes, static_cast<std::size_t>(n));
        }
        int status = -1;
        ::waitpid(child_, &status, 0);
        child_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t child_ = 0;
    int out_ = -1;
    std::string pending_, said_;
};

// Runs xdotool; its standard output's first line.
inline std::string Xdo(const std::string& arguments) {
    std::FILE* p = ::popen(("xdotool " + arguments).c_str(), "r");
    char line[256] = "";
    if (!std::fgets(line, sizeof line, p)) line[0] = 0;
    ::pclose(p);
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}
// Waits for the window of that exact title to be shown and gives it the keyboard (a window not
// yet mapped refuses the focus).
inline std::string Focus(const std::string& title) {
    // The search ends empty when a window goes away in the middle of it (BadWindow, as a closing
    // dialog does): then it is made again.
    std::string id;
    for (int tries = 0; id.empty() && tries < 100; ++tries)
        id = Xdo("search --sync --onlyvisible --name '^" + title + "$'");
    Xdo("windowfocus --sync " + id);
    return id;
}
// Whether a window of that exact title is shown now.
inline bool Shown(const std::string& title) { return !Xdo("search --onlyvisible --name '^" + title + "$'").empty(); }
// Waits up to a minute for the window of that exact title to close; false when it stays.
inline bool AwaitClosed(const std::string& title) {
    timespec start{}, now{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    do {
        if (!Shown(title)) return true;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
    } while (now.tv_sec - start.tv_sec < 60);
    return false;
}
// A click at a point of the window: the toolkit lays the controls out the same on every run of
// the virtual display.
inline void Click(const std::string& window, int x, int y) {
    Xdo("mousemove --sync --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}
inline void Keys(const std::string& keys) { Xdo("key --delay 30 " + keys); }
inline void Type(const std::string& text) { Xdo("type --delay 30 '" + text + "'"); }

}  // namespace desktop
