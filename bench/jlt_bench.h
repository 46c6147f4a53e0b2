#pragma once
// What the merchant service's benchmarks share: a message's frame bytes, a scratch folder with
// its own registry, event log and SQLite data source, and a child program started and waited for
// until it is ready.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "forward_db/data_source.h"
#include "jlt_msg.h"
#include "registry/registry.h"

namespace zov::bench {

inline std::string Payload(CMessage& message) {
    std::string bytes(message.ulGetTotalCMessageLen(), '\0');
    unsigned long length = 0;
    message.vWrite(bytes.data(), length);
    bytes.resize(length);
    return bytes;
}

// A new folder under /tmp holding this process's registry and event log (children inherit
// them) and the data source `dsn` on jlt.db.
inline std::string ScratchInstallation(const std::string& prefix, const std::string& dsn) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    ::setenv("ZOV_REGISTRY_ROOT", (pattern + "/registry").c_str(), 1);
    ::setenv("ZOV_EVENTLOG_FILE", (pattern + "/events").c_str(), 1);
    registry::set_root(pattern + "/registry");
    forward_db::DataSourceOptions options;
    options.name = dsn;
    forward_db::WriteDataSource(pattern, pattern + "/jlt.db", options);
    return pattern;
}

// A child program, `input` on its standard input, waited for until its output holds `ready`;
// the rest of its output is drained. SIGTERM ends it.
class ChildProgram {
  public:
    ChildProgram(std::vector<std::string> argv, const std::string& ready,
                 const std::string& input = {}) {
        int in[2], out[2];
        if (::pipe(in) || ::pipe(out)) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(::open("/dev/null", O_WRONLY), 2);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<char*> args;
            for (auto& arg : argv) args.push_back(arg.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        if (!input.empty() &&
            ::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
            std::abort();
        ::close(in[1]);
        std::string seen;
        char c;
        while (seen.find(ready) == std::string::npos && ::read(out[0], &c, 1) == 1) seen += c;
        drain_ = std::thread([fd = out[0]] {
            char buffer[4096];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
            ::close(fd);
        });
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        drain_.join();
    }

  private:
    pid_t pid_ = -1;
    std::thread drain_;
};

}  // namespace zov::bench
