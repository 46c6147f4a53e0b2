#include "server_list.h"

#include <cstdio>

#include "admin_settings.h"
#include "win32/clock.h"
#include "win32/message_box.h"

namespace fwd {

namespace {

constexpr const char* kTitle = "Tessaro Administrator";

void Show(const std::string& text, unsigned icon = win32::kMbIconWarning) {
    win32::message_box(0, text, kTitle, win32::kMbOk | icon);
}

std::string With(const char* format, const std::string& name) {
    std::string text(format);
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

}  // namespace

ServerList::ServerList(ServerListWindow& window, AdminSheetHost& sheet)
    : window_(window), sheet_(sheet) {}

ServerList::~ServerList() {
    StopTimerThread();
    RemoveAllServers();
}

int ServerList::AddServer(const std::string& name) {
    auto row = std::make_unique<ServerRow>();
    row->name = name;
    row->status = "Connecting...";
    row->overlay = kOverlayConnecting;
    row->item = std::make_unique<ServerItem>();
    row->item->connection->SetConnection(row->item->socket.get());
    rows_.push_back(std::move(row));
    const int index = GetRowCount() - 1;
    window_.RowChanged(index);
    return index;
}

void ServerList::ConnectServer(const std::string& name, std::int32_t port, const std::string& user,
                               const std::string& password) {
    ServerRow& row = Row(AddServer(name));
    row.item->params =
        std::make_unique<ConnectParams>(ConnectParams{name, port, user, password, row.item.get()});
    StartAttempt(row);
}

void ServerList::StartAttempt(ServerRow& row) {
    ServerItem& item = *row.item;
    item.cancel.Reset();
    item.state = kServerConnecting;
    item.thread_id = next_thread_id_++;
    {
        // Counted from here, so that no tick before the thread runs is lost.
        std::lock_guard lock(timer_lock_);
        timeout_counters_[item.thread_id] = {0, &item.cancel};
    }
    item.thread = std::thread(&ServerList::ConnectionThread, this, *item.params, item.thread_id);
}

void ServerList::ConnectionThread(ConnectParams params, int thread_id) {
    ServerItem& item = *params.item;
    item.state = kServerConnecting;
    CStreamSocket& socket = *item.socket;
    socket.SetCancel(&item.cancel);
    socket.SetTimeout(-1);
    int result = socket.Create();
    if (result >= 0) {
        const int handle = connect(socket, params.server, params.port);
        result = handle < 0 ? -1 : 0;
        if (result == 0) {
            try {
                result = item.connection->Logon(params.user, params.password);
            } catch (const AdminConnectionLost&) {
                result = handle;
            }
        }
    }
    socket.SetCancel(nullptr);
    if (result == 0) {
        // Later requests wait at most the connection timeout for their replies.
        socket.SetTimeout(std::int64_t{connection_timeout_} * 1000);
        item.state = kServerConnected;
    } else {
        socket.Close();
        item.connect_result = result;
        item.state = kServerNotConnected;
    }
    window_.Post([this, thread_id] { OnServerUpdate(thread_id); });
}

int ServerList::FindRowByThread(int thread_id) const {
    for (int row = 0; row < GetRowCount(); ++row)
        if (rows_[static_cast<std::size_t>(row)]->item->thread_id == thread_id) return row;
    return -1;
}

void ServerList::SetNotConnected(int row) {
    ServerRow& r = Row(row);
    r.status = "Not Connected";
    r.overlay = kOverlayNotConnected;
    r.item->state = kServerNotConnected;
    window_.RowChanged(row);
}

void ServerList::OnServerUpdate(int thread_id) {
    const int row = FindRowByThread(thread_id);
    if (row < 0) return;
    ServerRow& r = Row(row);
    switch (r.item->state) {
        case kServerConnected:
            RefreshComments(row);
            // The comments' refresh may have found the connection lost and refreshed every row.
            if (FindRowByThread(thread_id) == row) RefreshStatus(row);
            break;
        case kServerNotConnected: {
            SetNotConnected(row);
            switch (r.item->connect_result) {
                case kAdminLogonRefused:
                    Show(With("Invalid Username/Password on '%s'.", r.name));
                    break;
                case kAdminNoPrivilege:
                    Show(With("Server needs 'Act as Operating System' Privilege on '%s'.", r.name));
                    break;
                case kAdminNotAdministrator:
                    Show(With("Access denied on '%s'.", r.name));
                    break;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
}

void ServerList::RefreshStatus(int row) {
    ServerRow& r = Row(row);
    if (r.item->state == kServerConnecting) return;
    try {
        std::int32_t state = 0, mode = 0;
        const int read_state = r.item->connection->GetServerState(state);
        const int read_mode = r.item->connection->GetRunningMode(mode);
        if (read_state == kAdminSuccess)
            CAdminMessage::GetStateText(state, r.status);
        else
            r.status = "Not Connected";
        if (read_mode == kAdminSuccess) CAdminMessage::GetModeText(mode, r.mode);
        r.overlay = kOverlayNone;
        r.item->state = kServerConnected;
        window_.RowChanged(row);
    } catch (const AdminConnectionLost&) {
        SetNotConnected(row);
    }
}

void ServerList::RefreshComments(int row) {
    ServerRow& r = Row(row);
    try {
        r.item->connection->GetComments(r.comments);
        window_.RowChanged(row);
    } catch (const AdminConnectionLost&) {
        ConnectionLost(r.name);
    }
}

void ServerList::RefreshAll() {
    for (int row = 0; row < GetRowCount(); ++row) RefreshStatus(row);
}

void ServerList::ConnectionLost(const std::string& name) {
    Show(With("The connection to %s was lost.", name));
    RefreshAll();
}

int ServerList::NextSelected(int after) const {
    for (int row = after + 1; row < GetRowCount(); ++row)
        if (rows_[static_cast<std::size_t>(row)]->selected) return row;
    return -1;
}

bool ServerList::AnySelected() const { return NextSelected(-1) >= 0; }

bool ServerList::FirstSelectedIs(int state) const {
    const int row = NextSelected(-1);
    return row >= 0 && rows_[static_cast<std::size_t>(row)]->item->state == state;
}

void ServerList::ServerCommand(int kind) {
    int row = NextSelected(-1);
    if (row < 0) {
        Show("No server selected.");
        return;
    }
    for (; row >= 0; row = NextSelected(row)) {
        ServerRow& r = Row(row);
        const int state = r.item->state;
        if (!(state == kServerConnected ||
              (state == kServerNotConnected && kind == kCommandReconnect)))
            return;
        CAdminConnection& connection = *r.item->connection;
        try {
            int result = kAdminSuccess;
            switch (kind) {
                case kCommandRestart: {
                    result = connection.RestartServer();
                    std::lock_guard lock(timer_lock_);
                    restart_watch_[r.item->thread_id] = 0;
                    break;
                }
                case kCommandSettleLost:
                    result = connection.SettleLostBatches();
                    break;
                case kCommandSettleNow:
                    result = connection.SettleNow();
                    break;
                case kCommandStartAccepting:
                    result = connection.StartAccepting();
                    break;
                case kCommandStopAccepting:
                    result = connection.StopAccepting();
                    break;
                case kCommandReconnect:
                    Reconnect(row);
                    break;
                default:
                    return;
            }
            if (result != kAdminSuccess) {
                std::string text;
                CAdminMessage::GetErrorText(result, text);
                Show(text);
            }
        } catch (const AdminConnectionLost&) {
            ConnectionLost(r.name);
        }
    }
}

void ServerList::EndAttempt(ServerItem& item) {
    if (item.thread.joinable()) item.thread.join();
    std::lock_guard lock(timer_lock_);
    timeout_counters_.erase(item.thread_id);
}

void ServerList::Reconnect(int row) {
    ServerRow& r = Row(row);
    ServerItem& item = *r.item;
    if (item.state != kServerNotConnected) return;
    EndAttempt(item);
    if (item.connect_result != 0) {
        ConnectParams values = *item.params;
        if (!window_.EditConnect(values)) return;
        item.params->server = values.server;
        item.params->port = values.port;
        item.params->user = values.user;
        item.params->password = values.password;
        item.connect_result = 0;
    }
    r.status = "Connecting...";
    r.overlay = kOverlayConnecting;
    window_.RowChanged(row);
    StartAttempt(r);
}

void ServerList::ShowProperties() {
    const int row = NextSelected(-1);
    if (row < 0) {
        Show("No server selected to display properties for.");
        return;
    }
    ServerRow& r = Row(row);
    if (r.item->state == kServerNotConnected) {
        Reconnect(row);
        return;
    }
    if (r.item->state == kServerConnecting) {
        Show(With("Not connected to %s.", r.name));
        return;
    }
    CAdminConnection& connection = *r.item->connection;
    std::map<int, std::string> store_names;
    try {
        std::int32_t count = 0;
        if (connection.GetStoreCount(count) == kAdminSuccess) {
            for (std::int32_t index = 0; index < count; ++index) {
                std::int32_t valid = 0;
                if (connection.GetValidStore(index, valid) != kAdminSuccess || valid == 0) continue;
                connection.GetStoreName(index, store_names[index]);
            }
        }
    } catch (const AdminConnectionLost&) {
        ConnectionLost(r.name);
        return;
    }
    const SheetResult result =
        sheet_.Show(With("Properties - %s", r.name), connection, store_names);
    if (result.ok) {
        if (result.restart)
            Show("You MUST restart the server for all of these changes to take effect!",
                 win32::kMbIconWarning);
        RefreshComments(row);
    } else if (!result.connected) {
        RefreshStatus(row);
    }
}

void ServerList::RemoveServer(int row) {
    ServerRow& r = Row(row);
    ServerItem& item = *r.item;
    if (item.thread.joinable()) {
        if (item.state == kServerConnecting) item.cancel.Set();
        EndAttempt(item);
    }
    {
        std::lock_guard lock(timer_lock_);
        restart_watch_.erase(item.thread_id);
    }
    if (item.state == kServerConnected) {
        try {
            item.connection->Logoff();
        } catch (const AdminConnectionLost&) {
        }
    }
    item.socket->Close();
    // The connection points at the socket: it goes first.
    item.connection.reset();
    rows_.erase(rows_.begin() + row);
    window_.RowsChanged();
}

void ServerList::RemoveAllServers() {
    for (int row = GetRowCount() - 1; row >= 0; --row) RemoveServer(row);
}

void ServerList::Disconnect() {
    if (!AnySelected()) {
        Show("No server selected to disconnect.");
        return;
    }
    for (int row = NextSelected(-1); row >= 0; row = NextSelected(-1)) RemoveServer(row);
}

void ServerList::ConnectStartupServers(CAdminSettings& settings) {
    const std::int32_t count = settings.GetStartupServerCount();
    for (std::int32_t n = 0; n < count; ++n) {
        const AdminServerEntry entry = settings.GetStartupServer(n);
        if (!entry.present()) break;
        ConnectServer(entry.name, entry.port, entry.user, entry.password);
    }
}

void ServerList::LoadTimerValues(CAdminSettings& settings) {
    refresh_interval_ = settings.GetRefreshInterval();
    connection_timeout_ = settings.GetConnectionTimeout();
}

void ServerList::Tick() {
    std::lock_guard lock(timer_lock_);
    for (auto& [id, counter] : timeout_counters_)
        if (++counter.seconds >= connection_timeout_ && counter.cancel) counter.cancel->Set();
    if (++refresh_counter_ >= refresh_interval_) {
        refresh_counter_ = 0;
        window_.Post([this] { RefreshAll(); });
    }
    for (auto watch = restart_watch_.begin(); watch != restart_watch_.end();) {
        const int seconds = ++watch->second;
        if (seconds > kRestartWatchSeconds) {
            watch = restart_watch_.erase(watch);
            continue;
        }
        if (seconds % 2 == 0) window_.Post([this, id = watch->first] { OnServerUpdate(id); });
        ++watch;
    }
}

void ServerList::StartTimerThread() {
    if (timer_thread_.joinable()) return;
    stop_.Reset();
    timer_thread_ = std::thread([this] {
        while (win32::wait_for_one(stop_, 1000) != win32::kWaitObject0) Tick();
    });
}

void ServerList::StopTimerThread() {
    if (!timer_thread_.joinable()) return;
    stop_.Set();
    timer_thread_.join();
}

}  // namespace fwd
