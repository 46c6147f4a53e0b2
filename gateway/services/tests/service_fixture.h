#pragma once
// The gateway services' tests, in a folder of the test's own with its registry, event log,
// protected-value key and system drive there. A service runs in the test's process on a held
// platform clock that only the test moves (InProcess), or as a child process ("run") where the
// case is about the process: its usage text, its start, its signals.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "jw_log.h"
#include "protect/protect.h"
#include "registry/registry.h"
#include "win32/clock.h"
#include "win32/events.h"

namespace svctest {

namespace fs = std::filesystem;
inline constexpr auto kHive = registry::Hive::LocalMachine;

// A program with its standard streams on pipes; killed when still running at the end.
struct Child {
    pid_t pid = -1;
    int in = -1, out = -1;

    Child(const std::string& program, std::vector<std::string> args) {
        int in_pipe[2], out_pipe[2];
        EXPECT_EQ(0, ::pipe(in_pipe));
        EXPECT_EQ(0, ::pipe(out_pipe));
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in_pipe[0], 0);
            ::dup2(out_pipe[1], 1);
            for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) ::close(fd);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in_pipe[0]);
        ::close(out_pipe[1]);
        in = in_pipe[1];
        out = out_pipe[0];
    }
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Wait();
        }
        for (int fd : {in, out})
            if (fd >= 0) ::close(fd);
    }
    void CloseInput() {
        if (in >= 0) ::close(in);
        in = -1;
    }
    // Standard output up to and including the next line feed; empty at its end.
    std::string Line() {
        std::string line;
        char c;
        while (::read(out, &c, 1) == 1) {
            line += c;
            if (c == '\n') break;
        }
        return line;
    }
    std::string Rest() {
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        return text;
    }
    // The port of the service's "listening on" line; 0 when the service ended first.
    std::uint16_t Port() {
        for (std::string line; !(line = Line()).empty();) {
            const auto at = line.find("listening on");
            if (at == std::string::npos) continue;
            return static_cast<std::uint16_t>(std::stoul(line.substr(line.rfind(' ') + 1)));
        }
        return 0;
    }
    int Stop() {
        ::kill(pid, SIGTERM);
        return Wait();
    }
    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// True once the descriptor has something to read, or its peer has closed.
inline bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// Moves the held clock on `step_ms` at a time until `done` holds, at most `limit_ms`. The
// service's threads have their turn first (up to a fifth of a second of real time, so that what
// they were doing is done before time moves) and after each step (up to 10 ms), each turn cut
// short as soon as one of `fds` is ready.
inline bool StepUntil(const std::function<bool()>& done, const std::vector<int>& fds,
                      std::int64_t limit_ms = 600000, std::int64_t step_ms = 1000) {
    std::vector<pollfd> polled;
    for (int fd : fds) polled.push_back({fd, POLLIN, 0});
    for (std::int64_t moved = 0;; moved += step_ms) {
        if (done()) return true;
        ::poll(polled.data(), polled.size(), moved == 0 ? 200 : 10);
        if (done()) return true;
        if (moved >= limit_ms) return false;
        win32::clock::advance_ms(step_ms);
    }
}

// Until `done` holds, the held clock left where it stands: for what the service does without
// time having to pass (an answer, a record), however long its threads take on a loaded machine.
// Each turn is cut short as soon as one of `fds` is ready.
inline void WaitUntil(const std::function<bool()>& done, const std::vector<int>& fds = {}) {
    std::vector<pollfd> polled;
    for (int fd : fds) polled.push_back({fd, POLLIN, 0});
    while (!done()) ::poll(polled.data(), polled.size(), 10);
}

// Until the descriptor has something to read, the clock moved a second at a time.
inline bool StepUntilReadable(int fd, std::int64_t limit_ms = 600000) {
    return StepUntil([fd] { return Readable(fd); }, {fd}, limit_ms);
}

// A service object run by its own thread in the test's process, as the service manager runs it.
template <class Service>
class InProcess {
  public:
    explicit InProcess(const char* log_name)
        : log_(log_name, 0, nullptr, 0, 0, JwLog::kEventLog), service_(&log_) {
        runner_ = std::make_unique<win32::Thread>([this] { return service_.bDoWork() ? 1u : 0u; });
        win32::Waitable* either[] = {&service_.Listening().Ready(), runner_.get()};
        win32::wait_for_any(either, win32::kInfinite);
    }
    ~InProcess() { Stop(); }
    // The port it listens on; 0 when its start failed.
    std::uint16_t Port() { return service_.Listening().Port(); }
    Service& service() { return service_; }
    // Asks for the stop, then lets the clock run until the service's work has returned; 0 when
    // it returned as after a stop, as the process's exit status would be.
    int Stop() {
        if (!runner_) return exit_;
        service_.OnStop();
        std::vector<pollfd> fds;
        runner_->AddPollFds(fds);
        StepUntil([this] { return runner_->HasEnded(); }, {fds[0].fd});
        runner_->Join();
        exit_ = static_cast<int>(runner_->ExitCode());
        runner_.reset();
        return exit_;
    }

  private:
    JwLog log_;
    Service service_;
    std::unique_ptr<win32::Thread> runner_;
    int exit_ = 0;
};

struct Record {
    int id = 0;
    std::vector<std::string> strings;
};

class ServiceFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "h88-services-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ / "events").c_str(), 1);
        ::setenv("ZOV_REGISTRY_ROOT", (folder_ / "registry").c_str(), 1);
        ::setenv("ZOV_PROTECT_KEY_FILE", (folder_ / "machine.key").c_str(), 1);
        ::setenv("SystemDrive", folder_.c_str(), 1);
        registry::set_root((folder_ / "registry").string());
        protect::set_key_file((folder_ / "machine.key").string());
    }
    void TearDown() override {
        win32::clock::use_real();
        // What the services logged, for the failure's reader.
        if (HasFailure() && std::getenv("ZOV_SHOW_EVENTS")) {
            std::ifstream events(folder_ / "events");
            std::cerr << events.rdbuf();
        }
        for (const char* name : {"ZOV_EVENTLOG_FILE", "ZOV_REGISTRY_ROOT", "ZOV_PROTECT_KEY_FILE",
                                 "SystemDrive"})
            ::unsetenv(name);
        registry::set_root("");
        protect::set_key_file("");
        fs::remove_all(folder_);
    }

    // The platform clock set and held: only the test moves it.
    static void HoldClock() {
        win32::clock::use_manual({2026, 12, 30, 9, 0, 0, 3});
        win32::clock::hold_manual(true);
    }

    void Numbers(const char* key, std::initializer_list<std::pair<const char*, std::int64_t>> values) {
        for (const auto& [name, value] : values)
            ASSERT_TRUE(registry::write_integer(kHive, key, name, value)) << name;
    }
    void Texts(const char* key, std::initializer_list<std::pair<const char*, std::string>> values) {
        for (const auto& [name, value] : values)
            ASSERT_TRUE(registry::write_string(kHive, key, name, value)) << name;
    }

    // The event log's records so far, each with its id and insertion strings.
    std::vector<Record> Records() {
        std::ifstream in(folder_ / "events");
        std::vector<Record> records;
        for (std::string line; std::getline(in, line);) {
            Record record;
            record.id = static_cast<int>(std::stoul(line.substr(2, 10), nullptr, 16));
            std::vector<std::string> fields;
            std::size_t at = 0;
            for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
                fields.push_back(line.substr(at, tab - at));
            fields.push_back(line.substr(at));
            // text, type, source, category, strings..., raw
            if (fields.size() > 5) record.strings.assign(fields.begin() + 4, fields.end() - 1);
            records.push_back(record);
        }
        return records;
    }
    bool Has(int id, const std::string& first = {}) {
        const auto records = Records();
        return std::any_of(records.begin(), records.end(), [&](const Record& r) {
            return r.id == id && (first.empty() || (!r.strings.empty() && r.strings[0] == first));
        });
    }
    int Count(int id) {
        const auto records = Records();
        return static_cast<int>(std::count_if(records.begin(), records.end(),
                                              [&](const Record& r) { return r.id == id; }));
    }

    fs::path folder_;
};

}  // namespace svctest
