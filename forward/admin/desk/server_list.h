#pragma once
// The server list of the administrator's main window, without toolkit types: one row per admin
// session. Each connection attempt runs on a thread of its own, bounded by the connection
// timeout; every request after the logon runs on the window thread. A once-a-second tick counts
// the attempts' seconds, asks for the periodic refresh and watches restarted servers.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "admin_connection.h"
#include "win32/events.h"

namespace fwd {

class CAdminSettings;

inline constexpr unsigned WM_SERVER_UPDATE = 1124;
inline constexpr unsigned kRefreshAllCommand = 32782;
inline constexpr int kRestartWatchSeconds = 30;

enum ServerState : int { kServerConnecting = 0, kServerConnected = 1, kServerNotConnected = 2 };
enum RowOverlay : int { kOverlayNone = 0, kOverlayNotConnected = 1, kOverlayConnecting = 2 };
// ServerCommand's kinds.
enum ServerCommandKind : int {
    kCommandRestart = 0,
    kCommandSettleLost = 1,
    kCommandSettleNow = 2,
    kCommandStartAccepting = 3,
    kCommandStopAccepting = 4,
    kCommandReconnect = 5,
};

struct ServerItem;

// What a row connects with; kept for every reconnection.
struct ConnectParams {
    std::string server;
    std::int32_t port = 28882;
    std::string user, password;
    ServerItem* item = nullptr;
};

struct ServerItem {
    std::atomic<int> state{kServerConnecting};
    std::unique_ptr<CStreamSocket> socket = std::make_unique<CStreamSocket>();
    std::unique_ptr<CAdminConnection> connection = std::make_unique<CAdminConnection>();
    int thread_id = -1;
    std::thread thread;
    std::atomic<int> connect_result{0};
    std::unique_ptr<ConnectParams> params;
    // Set to end the attempt's pending socket call.
    win32::Event cancel{true, false};
};

struct ServerRow {
    std::string name, status, mode, comments;
    int overlay = kOverlayConnecting;
    bool selected = false;
    std::unique_ptr<ServerItem> item;
};

// The server's property sheet as the list opens it.
struct SheetResult {
    bool ok = false;
    bool restart = false;   // a change takes effect only after a restart
    bool connected = true;  // false when the connection broke while it was open
};
class AdminSheetHost {
  public:
    virtual ~AdminSheetHost() = default;
    virtual SheetResult Show(const std::string& title, CAdminConnection& connection,
                             const std::map<int, std::string>& store_names) = 0;
};

// What the list needs of its window.
class ServerListWindow {
  public:
    virtual ~ServerListWindow() = default;
    // Runs the call on the window thread; safe from any thread.
    virtual void Post(std::function<void()> call) = 0;
    // The connect dialog with the values to start from; false on Cancel.
    virtual bool EditConnect(ConnectParams& values) = 0;
    virtual void RowChanged(int row) { (void)row; }
    virtual void RowsChanged() {}
};

class ServerList {
  public:
    ServerList(ServerListWindow& window, AdminSheetHost& sheet);
    ~ServerList();
    ServerList(const ServerList&) = delete;
    ServerList& operator=(const ServerList&) = delete;

    // How an attempt reaches a server; tests map names to the loopback.
    std::function<int(CStreamSocket&, const std::string& server, std::int32_t port)> connect =
        [](CStreamSocket& socket, const std::string& server, std::int32_t port) {
            return socket.Connect(server, port);
        };

    int AddServer(const std::string& name);
    void ConnectServer(const std::string& name, std::int32_t port, const std::string& user,
                       const std::string& password);
    void RemoveServer(int row);
    void RemoveAllServers();
    void RefreshStatus(int row);
    void RefreshComments(int row);
    void RefreshAll();
    void ServerCommand(int kind);
    void Reconnect(int row);
    void ShowProperties();
    void Disconnect();
    void OnServerUpdate(int thread_id);
    int FindRowByThread(int thread_id) const;
    void ConnectStartupServers(CAdminSettings& settings);
    void LoadTimerValues(CAdminSettings& settings);

    // One second of the timer thread: attempts' counters, periodic refresh, restart watch.
    void Tick();
    void StartTimerThread();
    void StopTimerThread();

    // Command states.
    bool AnySelected() const;
    bool FirstSelectedIs(int state) const;

    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    const ServerRow& GetRow(int row) const { return *rows_.at(static_cast<std::size_t>(row)); }
    void SetSelected(int row, bool selected) {
        rows_.at(static_cast<std::size_t>(row))->selected = selected;
    }
    int refresh_interval() const { return refresh_interval_; }
    int connection_timeout() const { return connection_timeout_; }

  private:
    struct Counter {
        int seconds = 0;
        win32::Event* cancel = nullptr;
    };

    ServerRow& Row(int row) { return *rows_.at(static_cast<std::size_t>(row)); }
    void StartAttempt(ServerRow& row);
    void ConnectionThread(ConnectParams params, int thread_id);
    void ConnectionLost(const std::string& name);
    void SetNotConnected(int row);
    void EndAttempt(ServerItem& item);
    int NextSelected(int after) const;

    ServerListWindow& window_;
    AdminSheetHost& sheet_;
    std::vector<std::unique_ptr<ServerRow>> rows_;

    std::mutex timer_lock_;
    std::map<int, Counter> timeout_counters_;
    std::map<int, int> restart_watch_;
    int refresh_counter_ = 0;  // the timer thread's own
    std::atomic<int> refresh_interval_{15};
    std::atomic<int> connection_timeout_{30};
    int next_thread_id_ = 1;

    win32::Event stop_{true, false};
    std::thread timer_thread_;
};

}  // namespace fwd
