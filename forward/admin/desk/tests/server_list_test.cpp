// The server list against admin servers on loopback. The tests tick the list's second themselves
// and run what the list posts to its window on their own thread, as the window would.
#include "server_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "admin_peer.h"
#include "win32/message_box.h"

namespace {

using fwd::Bytes;
using fwd::ConnectParams;
using fwd::CStreamSocket;
using fwd::ServerList;
using fwd::testing::FakeAdminServer;

class TestWindow : public fwd::ServerListWindow {
  public:
    void Post(std::function<void()> call) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(call));
        ready_.notify_all();
    }
    bool EditConnect(ConnectParams& values) override {
        edits.push_back(values);
        return false;
    }
    // Runs posted calls until `done` holds; a guard bounds the wait should it never.
    bool RunUntil(const std::function<bool()>& done) {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            std::unique_lock lock(mutex_);
            if (!ready_.wait_until(lock, guard, [&] { return !posted_.empty(); })) return false;
            auto call = std::move(posted_.front());
            posted_.pop_front();
            lock.unlock();
            call();
        }
        return true;
    }
    // Runs what is posted now, waiting for nothing.
    int RunPosted() {
        int ran = 0;
        for (;;) {
            std::unique_lock lock(mutex_);
            if (posted_.empty()) return ran;
            auto call = std::move(posted_.front());
            posted_.pop_front();
            lock.unlock();
            call();
            ++ran;
        }
    }
    std::vector<ConnectParams> edits;

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> posted_;
};

class TestSheet : public fwd::AdminSheetHost {
  public:
    fwd::SheetResult Show(const std::string& title, fwd::CAdminConnection&,
                          const std::map<int, std::string>& store_names) override {
        titles.push_back(title);
        names = store_names;
        return result;
    }
    fwd::SheetResult result;
    std::vector<std::string> titles;
    std::map<int, std::string> names;
};

class ServerListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return win32::kIdOk;
        });
        // Every server name reaches the loopback.
        list.connect = [](CStreamSocket& socket, const std::string&, std::int32_t port) {
            return socket.Connect("127.0.0.1", port);
        };
    }
    void TearDown() override { win32::set_message_box_handler(previous_); }

    int Connect(const std::string& name, int port) {
        list.ConnectServer(name, port, "admin", "secret");
        return list.GetRowCount() - 1;
    }
    bool Settled(int row) {
        return window.RunUntil(
            [&] { return list.GetRow(row).item->state != fwd::kServerConnecting; });
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            list.Tick();
            window.RunPosted();
        }
    }
    void SelectOnly(std::initializer_list<int> rows) {
        for (int row = 0; row < list.GetRowCount(); ++row) list.SetSelected(row, false);
        for (int row : rows) list.SetSelected(row, true);
    }

    std::vector<std::string> boxes;
    TestWindow window;
    TestSheet sheet;
    ServerList list{window, sheet};

  private:
    win32::MessageBoxHandler previous_;
};

// A listening socket that never accepts: the connect completes, the hello is never answered.
struct SilentHost {
    CStreamSocket listening;
    SilentHost() { listening.Create("0"); }
    ~SilentHost() { listening.Close(); }
    int port() const { return listening.LocalPort(); }
};

TEST_F(ServerListTest, AConnectedRowShowsTheServersStateModeAndComments) {
    FakeAdminServer server;
    server.mode = 1;
    const int row = Connect("host1", server.port());
    EXPECT_EQ(list.GetRow(row).status, "Connecting...");
    EXPECT_EQ(list.GetRow(row).overlay, fwd::kOverlayConnecting);
    ASSERT_TRUE(
        window.RunUntil([&] { return list.GetRow(row).status == "Processing Transactions"; }));
    EXPECT_EQ(list.GetRow(row).mode, "Test");
    EXPECT_EQ(list.GetRow(row).comments, "front office");
    EXPECT_EQ(list.GetRow(row).overlay, fwd::kOverlayNone);
    // The hello carries the user and the password.
    const Bytes hello = server.Requests().at(0);
    EXPECT_EQ(std::string(hello.begin() + 5, hello.begin() + 10), "admin");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ServerListTest, ASilentHostIsNotConnectedAfterTheConnectionTimeoutWithoutAMessage) {
    SilentHost host;
    const int row = Connect("quiet", host.port());
    Ticks(29);
    EXPECT_EQ(list.GetRow(row).item->state, fwd::kServerConnecting);
    list.Tick();
    ASSERT_TRUE(window.RunUntil([&] { return list.GetRow(row).status == "Not Connected"; }));
    EXPECT_EQ(list.GetRow(row).overlay, fwd::kOverlayNotConnected);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ServerListTest, ARefusingPortIsTriedUntilTheConnectionTimeout) {
    CStreamSocket probe;
    probe.Create("0");
    const int port = probe.LocalPort();
    probe.Close();
    const int row = Connect("gone", port);
    Ticks(30);
    ASSERT_TRUE(window.RunUntil([&] { return list.GetRow(row).status == "Not Connected"; }));
    EXPECT_LT(list.GetRow(row).item->connect_result, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ServerListTest, RefusedLogonsShowTheirTextsAndReconnectAsksFirst) {
    const std::pair<int, const char*> cases[] = {
        {14, "Invalid Username/Password on 'host1'."},
        {15, "Server needs 'Act as Operating System' Privilege on 'host1'."},
        {19, "Access denied on 'host1'."},
        {4, nullptr},
    };
    for (const auto& [status, text] : cases) {
        SCOPED_TRACE(status);
        FakeAdminServer server;
        server.logon_status = status;
        boxes.clear();
        window.edits.clear();
        const int row = Connect("host1", server.port());
        ASSERT_TRUE(Settled(row));
        window.RunPosted();
        EXPECT_EQ(list.GetRow(row).status, "Not Connected");
        EXPECT_EQ(list.GetRow(row).item->connect_result, status);
        EXPECT_EQ(boxes, text ? std::vector<std::string>{text} : std::vector<std::string>{});
        // Reconnect opens the connect dialog with the row's values; Cancel leaves it as it was.
        SelectOnly({row});
        list.ServerCommand(fwd::kCommandReconnect);
        ASSERT_EQ(window.edits.size(), 1u);
        EXPECT_EQ(window.edits[0].server, "host1");
        EXPECT_EQ(window.edits[0].port, server.port());
        EXPECT_EQ(window.edits[0].user, "admin");
        EXPECT_EQ(window.edits[0].password, "secret");
        EXPECT_EQ(list.GetRow(row).status, "Not Connected");
        EXPECT_EQ(list.GetRow(row).item->state, fwd::kServerNotConnected);
        list.RemoveServer(row);
    }
}

TEST_F(ServerListTest, ALostConnectionIsMarkedAndReconnectsWithoutAsking) {
    FakeAdminServer server;
    const int row = Connect("host1", server.port());
    ASSERT_TRUE(
        window.RunUntil([&] { return list.GetRow(row).item->state == fwd::kServerConnected; }));
    window.RunPosted();
    server.Drop();
    list.RefreshAll();
    EXPECT_EQ(list.GetRow(row).status, "Not Connected");
    EXPECT_EQ(list.GetRow(row).item->connect_result, 0);
    SelectOnly({row});
    EXPECT_TRUE(list.FirstSelectedIs(fwd::kServerNotConnected));
    list.ServerCommand(fwd::kCommandReconnect);
    EXPECT_TRUE(window.edits.empty());
    EXPECT_EQ(list.GetRow(row).status, "Connecting...");
    ASSERT_TRUE(
        window.RunUntil([&] { return list.GetRow(row).status == "Processing Transactions"; }));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ServerListTest, RowsAreRefreshedEveryFifteenSeconds) {
    FakeAdminServer server;
    const int row = Connect("host1", server.port());
    ASSERT_TRUE(
        window.RunUntil([&] { return list.GetRow(row).status == "Processing Transactions"; }));
    window.RunPosted();
    const int reads = server.CountOf({3, 40});
    Ticks(14);
    EXPECT_EQ(server.CountOf({3, 40}), reads);
    server.state = 7;
    Ticks(1);
    EXPECT_EQ(server.CountOf({3, 40}), reads + 1);
    EXPECT_EQ(list.GetRow(row).status, "Database Not Connected");
    Ticks(15);
    EXPECT_EQ(server.CountOf({3, 40}), reads + 2);
}

TEST_F(ServerListTest, ARestartedServerIsReadFifteenTimesTwoSecondsApart) {
    FakeAdminServer server;
    const int row = Connect("host1", server.port());
    ASSERT_TRUE(
        window.RunUntil([&] { return list.GetRow(row).status == "Processing Transactions"; }));
    window.RunPosted();
    SelectOnly({row});
    list.ServerCommand(fwd::kCommandRestart);
    EXPECT_EQ(server.CountOf({22}), 1);
    // The comments are read only when the row is looked at again, never by the periodic refresh.
    const int reads = server.CountOf({3, 10});
    Ticks(1);
    EXPECT_EQ(server.CountOf({3, 10}), reads);
    Ticks(1);
    EXPECT_EQ(server.CountOf({3, 10}), reads + 1);
    Ticks(40);
    EXPECT_EQ(server.CountOf({3, 10}), reads + 15);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ServerListTest, ARestartThatDropsTheSessionIsReportedOnce) {
    FakeAdminServer server;
    const int row = Connect("host1", server.port());
    ASSERT_TRUE(
        window.RunUntil([&] { return list.GetRow(row).status == "Processing Transactions"; }));
    window.RunPosted();
    SelectOnly({row});
    list.ServerCommand(fwd::kCommandRestart);
    server.Drop();
    Ticks(40);
    EXPECT_EQ(boxes, std::vector<std::string>{"The connection to host1 was lost."});
    EXPECT_EQ(list.GetRow(row).status, "Not Connected");
}

TEST_F(ServerListTest, CommandsGoToSelectedConnectedRowsUpToTheFirstThatIsNot) {
    FakeAdminServer server;
    SilentHost host;
    const int upper = Connect("host1", server.port());
    ASSERT_TRUE(
        window.RunUntil([&] { return list.GetRow(upper).status == "Processing Transactions"; }));
    window.RunPosted();
    const int lower = Connect("quiet", host.port());
    SelectOnly({upper, lower});
    EXPECT_TRUE(list.FirstSelectedIs(fwd::kServerConnected));
    list.ServerCommand(fwd::kCommandSettleNow);
    EXPECT_EQ(server.CountOf({10}), 1);

    // Stop and start accepting reach the server and show in the row.
    list.ServerCommand(fwd::kCommandStopAccepting);
    list.RefreshAll();
    EXPECT_EQ(list.GetRow(upper).status, "Not Accepting Transactions");
    list.ServerCommand(fwd::kCommandStartAccepting);
    list.RefreshAll();
    EXPECT_EQ(list.GetRow(upper).status, "Processing Transactions");

    // With the connecting row first the commands are disabled.
    SelectOnly({lower});
    EXPECT_FALSE(list.FirstSelectedIs(fwd::kServerConnected));
    list.SetSelected(upper, false);
    list.ServerCommand(fwd::kCommandSettleNow);
    EXPECT_EQ(server.CountOf({10}), 1);
    EXPECT_TRUE(boxes.empty());

    SelectOnly({});
    list.ServerCommand(fwd::kCommandSettleNow);
    EXPECT_EQ(boxes, std::vector<std::string>{"No server selected."});
}

TEST_F(ServerListTest, ACommandsRefusalShowsItsText) {
    FakeAdminServer server;
    const int row = Connect("host1", server.port());
    ASSERT_TRUE(
        window.RunUntil([&] { return list.GetRow(row).item->state == fwd::kServerConnected; }));
    window.RunPosted();
    server.command_status = 12;
    SelectOnly({row});
    list.ServerCommand(fwd::kCommandSettleLost);
    EXPECT_EQ(server.CountOf({11}), 1);
    ASSERT_EQ(boxes.size(), 1u);
    std::string text;
    fwd::CAdminMessage::GetErrorText(12, text);
    EXPECT_EQ(boxes[0], text);
    EXPECT_EQ(list.GetRow(row).item->state, fwd::kServerConnected);
}

TEST_F(ServerListTest, DisconnectingAConnectingRowCancelsItSilently) {
    SilentHost host;
    FakeAdminServer server;
    Connect("quiet", host.port());
    const int connected = Connect("host1", server.port());
    ASSERT_TRUE(window.RunUntil(
        [&] { return list.GetRow(connected).status == "Processing Transactions"; }));
    SelectOnly({0});
    list.ShowProperties();
    EXPECT_EQ(boxes, std::vector<std::string>{"Not connected to quiet."});
    boxes.clear();
    SelectOnly({0, 1});
    list.Disconnect();
    EXPECT_EQ(list.GetRowCount(), 0);
    window.RunPosted();
    EXPECT_TRUE(boxes.empty());
    // The connected one logged off.
    EXPECT_EQ(server.CountOf({21}), 1);
    list.Disconnect();
    EXPECT_EQ(boxes, std::vector<std::string>{"No server selected to disconnect."});
}

TEST_F(ServerListTest, PropertiesGetTheValidStoresNamesOrReconnect) {
    FakeAdminServer server;
    server.stores = {"North", "", "South"};
    const int row = Connect("host1", server.port());
    ASSERT_TRUE(
        window.RunUntil([&] { return list.GetRow(row).status == "Processing Transactions"; }));
    window.RunPosted();
    SelectOnly({row});
    sheet.result = {true, true, true};
    list.ShowProperties();
    EXPECT_EQ(sheet.titles, std::vector<std::string>{"Properties - host1"});
    EXPECT_EQ(sheet.names, (std::map<int, std::string>{{0, "North"}, {2, "South"}}));
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "You MUST restart the server for all of these changes to take effect!"});

    // Not connected: a reconnection in place of the sheet.
    server.Drop();
    list.RefreshAll();
    list.ShowProperties();
    EXPECT_EQ(sheet.titles.size(), 1u);
    EXPECT_EQ(list.GetRow(row).status, "Connecting...");
    ASSERT_TRUE(
        window.RunUntil([&] { return list.GetRow(row).status == "Processing Transactions"; }));

    SelectOnly({});
    list.ShowProperties();
    EXPECT_EQ(boxes.back(), "No server selected to display properties for.");
}

}  // namespace
