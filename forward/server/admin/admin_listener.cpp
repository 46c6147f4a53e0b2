#include "admin/admin_listener.h"

#include <algorithm>
#include <cstdio>

namespace fwd {

int AdminPortOf(CServerConfiguration& config) {
    const std::int32_t port = config.GetAdminPort();
    return port == -1 ? kDefaultAdminPort : port;
}

CAdminListener::~CAdminListener() {
    StopListener();
    Wait();
}

void CAdminListener::Start(SessionFunction session) {
    session_ = std::move(session);
    thread_ = std::thread([this] { ListenerThread(); });
}

void CAdminListener::StartOnPort(SessionFunction session, int port) {
    session_ = std::move(session);
    thread_ = std::thread([this, port] { Run(port, true); });
}

void CAdminListener::ListenerThread() {
    CServerConfiguration config;
    Run(AdminPortOf(config), false);
}

int CAdminListener::Run(int port, bool any_port) {
    CWinsockInit winsock;
    if (winsock.Startup() != 0) {
        std::lock_guard lock(mutex_);
        listening_port_ = -1;
        changed_.notify_all();
        return -1;
    }
    {
        std::lock_guard lock(mutex_);
        const int created = any_port ? listening_.Create(std::to_string(port).c_str())
                                     : listening_.CreateOnPort(port);
        if (cancel_ || created < 0) {
            if (!cancel_) {
                std::fputs("Create socket failed\n", stdout);
                std::fflush(stdout);
            }
            listening_port_ = -1;
            changed_.notify_all();
            winsock.Cleanup();
            return -1;
        }
        listening_port_ = listening_.LocalPort();
        changed_.notify_all();
    }
    for (;;) {
        auto connection = std::make_unique<CStreamSocket>();
        if (listening_.Accept(*connection) != 0 || cancel_) {
            connection->Close();
            break;
        }
        std::lock_guard lock(mutex_);
        std::erase_if(sessions_, [](Session& s) {
            if (!*s.done) return false;
            s.thread.join();
            return true;
        });
        if (sessions_.size() >= static_cast<std::size_t>(kMaxAdminSessions)) {
            connection->Close();
            continue;
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        open_.insert(connection.get());
        sessions_.push_back(
            {std::thread(&CAdminListener::SessionThread, this, std::move(connection), done), done});
    }
    std::vector<Session> sessions;
    {
        std::lock_guard lock(mutex_);
        sessions.swap(sessions_);
    }
    for (Session& s : sessions) s.thread.join();
    std::lock_guard lock(mutex_);
    listening_.Close();
    winsock.Cleanup();
    return 0;
}

void CAdminListener::SessionThread(std::unique_ptr<CStreamSocket> connection,
                                   std::shared_ptr<std::atomic<bool>> done) {
    // A stop that came before the connection was known here still ends it.
    if (cancel_) connection->Shutdown();
    session_(*connection);
    {
        std::lock_guard lock(mutex_);
        open_.erase(connection.get());
    }
    connection->Close();
    connection.reset();
    *done = true;
}

int CAdminListener::StopListener() {
    std::lock_guard lock(mutex_);
    cancel_ = true;
    if (listening_.handle() < 0) return 0;
    listening_.Shutdown();
    for (CStreamSocket* open : open_) open->Shutdown();
    return 1;
}

void CAdminListener::Wait() {
    if (thread_.joinable()) thread_.join();
}

int CAdminListener::WaitListening() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return listening_port_ != 0 || !thread_.joinable(); });
    return listening_port_;
}

int CAdminListener::SessionCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(sessions_.begin(), sessions_.end(),
                                          [](const Session& s) { return !*s.done; }));
}

}  // namespace fwd
