#pragma once
// The admin port's listener: a thread of its own that accepts administrators' connections and
// runs each on a thread of its own, at most 256 at once. A stop shuts the listening socket and
// every session's socket down, which ends every blocking call; the listener then waits for its
// sessions. It runs once per process.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "common/admin_message.h"
#include "config/server_configuration.h"

namespace fwd {

inline constexpr int kMaxAdminSessions = 256;

// "AdminPort", or the protocol's port when it is not set.
int AdminPortOf(CServerConfiguration& config);

class CAdminListener {
  public:
    // What each accepted connection runs on its thread; the listener deletes the connection
    // afterwards.
    using SessionFunction = std::function<int(CStreamSocket& connection)>;

    CAdminListener() = default;
    CAdminListener(const CAdminListener&) = delete;
    CAdminListener& operator=(const CAdminListener&) = delete;
    // Stops and waits.
    ~CAdminListener();

    // Starts the listener thread on the configured port.
    void Start(SessionFunction session);
    // On this port instead; 0 takes any free one (tests).
    void StartOnPort(SessionFunction session, int port);
    // 1 when it was listening and now stops; 0 otherwise. Any thread.
    int StopListener();
    // Waits until the listener thread and every session have ended.
    void Wait();
    // Waits until the listener listens or has given up: its port, or -1.
    int WaitListening();
    // Sessions whose threads have not ended.
    int SessionCount();

  private:
    struct Session {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void ListenerThread();
    int Run(int port, bool any_port);
    void SessionThread(std::unique_ptr<CStreamSocket> connection,
                       std::shared_ptr<std::atomic<bool>> done);

    SessionFunction session_;
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    CStreamSocket listening_;
    int listening_port_ = 0;  // 0 while starting, -1 after giving up
    std::set<CStreamSocket*> open_;
    std::vector<Session> sessions_;
};

}  // namespace fwd
