#include "forward_server/server_child.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "config/server_configuration.h"
#include "forward_db/data_source.h"
#include "win32/change_notification.h"

namespace forward_server {

namespace fs = std::filesystem;

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

ServerChild::ServerChild(std::string program) : program_(std::move(program)) {
    std::string pattern = (fs::temp_directory_path() / "tessaro-child-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    database_ = folder_ + "/tessaro.db";
    fs::create_directory(folder_ + "/registry");
    ::setenv("ZOV_REGISTRY_ROOT", (folder_ + "/registry").c_str(), 1);
    ::setenv("ZOV_DATA_DIR", folder_.c_str(), 1);
    ::setenv("ZOV_EVENTLOG_FILE", (folder_ + "/events.log").c_str(), 1);
    ::setenv("ZOV_BOXES", "stderr", 1);
    // The machine key that seals the card data kept for a replay.
    ::setenv("ZOV_PROTECT_KEY_FILE", (folder_ + "/machine.key").c_str(), 1);
    std::string error = "cannot write the data source";
    if (!forward_db::WriteDataSource(folder_, database_) ||
        !forward_db::CreateTables(database_, &error)) {
        std::fprintf(stderr, "ServerChild: %s in %s\n", error.c_str(), folder_.c_str());
        std::abort();
    }
    fwd::CServerConfiguration config;
    config.EnsureDefaults();
    port_ = FreeLoopbackPort();
    config.SetTransactionPort(port_);
    config.SetAdminPort(FreeLoopbackPort());
    // The build's database utility would be found and run on the test's database: a test that
    // wants it names it.
    config.SetServerText("", "DBToolPath", folder_ + "/DBTOOL");
    // The child runs on the real clock: short steps keep a start and a stop within a second or
    // two.
    for (const auto& [name, ms] : {std::pair{"SettleInquiry", 500}, {"SettlementStep", 200},
                                   {"ReleaseSettled", 300}, {"ControllerFirstStep", 100},
                                   {"ControllerStep", 200}, {"PipeCheckStep", 200},
                                   {"StartStep", 200}, {"Step", 200}, {"StartDevicesPause", 100}})
        config.SetInterval(name, ms);
}

ServerChild::~ServerChild() {
    if (pid_ > 0) Kill();
    if (reader_.joinable()) reader_.join();
    fs::remove_all(folder_);
}

bool ServerChild::Start(std::string_view ready, const std::vector<std::string>& args,
                        int bound_ms) {
    if (reader_.joinable()) reader_.join();
    {
        std::lock_guard lock(mutex_);
        output_.clear();
        closed_ = false;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
        // A test that dies leaves no server behind.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        std::vector<char*> argv{const_cast<char*>(program_.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program_.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        return false;
    }
    output_fd_ = fds[0];
    reader_ = std::thread([this, fd = output_fd_] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(n));
            changed_.notify_all();
        }
        ::close(fd);
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    });
    return ready.empty() || WaitForOutput(ready, bound_ms);
}

bool ServerChild::WaitForOutput(std::string_view text, int bound_ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(bound_ms), [&] {
        return output_.find(text) != std::string::npos || closed_;
    }) && output_.find(text) != std::string::npos;
}

bool ServerChild::WaitForOutputCount(std::string_view text, int count, int bound_ms) {
    const auto times = [&] {
        int n = 0;
        for (std::size_t at = output_.find(text); at != std::string::npos;
             at = output_.find(text, at + text.size()))
            ++n;
        return n;
    };
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(bound_ms),
                             [&] { return times() >= count || closed_; }) &&
           times() >= count;
}

bool ServerChild::WaitForFiles(const std::function<bool()>& done, int bound_ms) const {
    using Clock = std::chrono::steady_clock;
    win32::ChangeNotification changes(
        folder_, win32::ChangeNotification::kFileName | win32::ChangeNotification::kLastWrite,
        false);
    if (!changes.valid()) return false;
    const auto end = Clock::now() + std::chrono::milliseconds(bound_ms);
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0 || win32::wait_for_one(changes, left) != win32::kWaitObject0) return done();
        changes.Reset();
    }
    return true;
}

std::string ServerChild::Output() {
    std::lock_guard lock(mutex_);
    return output_;
}

int ServerChild::Reap(int bound_ms) {
    // The child's output closes as it ends: wait for that, then collect it. One that is still
    // there after the bound is killed.
    bool ended = false;
    {
        std::unique_lock lock(mutex_);
        ended = changed_.wait_for(lock, std::chrono::milliseconds(bound_ms),
                                  [&] { return closed_; });
    }
    if (!ended) ::kill(pid_, SIGKILL);
    int status = 0;
    const bool reaped = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
    return ended && reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ServerChild::Stop(int bound_ms) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    return Reap(bound_ms);
}

int ServerChild::Wait(int bound_ms) { return pid_ > 0 ? Reap(bound_ms) : -1; }

void ServerChild::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Reap(60000);
}

std::string ServerChild::Events() const {
    std::ifstream in(folder_ + "/events.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ServerChild::Change(const std::string& sql) const {
    sqlite3* db = nullptr;
    bool done = false;
    if (sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        done = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return done;
}

std::string ServerChild::Query(const std::string& sql) const {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        sqlite3_exec(
            db, sql.c_str(),
            [](void* o, int n, char** values, char**) {
                auto& text = *static_cast<std::string*>(o);
                for (int i = 0; i < n; ++i)
                    text += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
                text += "\n";
                return 0;
            },
            &out, nullptr);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace forward_server
