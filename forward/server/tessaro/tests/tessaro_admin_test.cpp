// The server's admin port and user sessions as an administrator and a clerk meet them: the
// server started as a child with a test build's accounts file, the administrator's stand-in
// and the client tool run as programs against it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/admin_message.h"
#include "admin/admin_listener.h"
#include "common/odbc_connection.h"
#include "intake/transaction_intake.h"
#include "config/server_configuration.h"
#include "forward_server/server_child.h"
#include "pgsql/pg_server.h"
#include "program_output.h"
#include "txdb/tables.h"

namespace {

constexpr char kReady[] = "Tessaro Server: Processing Transactions";

// Connections the system holds for the loopback listener on the port that it has not taken yet.
int NotYetAccepted(int port) {
    std::ifstream in("/proc/net/tcp");
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues;
        fields >> slot >> address >> remote >> state >> queues;
        if (address == local && state == "0A")
            return static_cast<int>(std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16));
    }
    return 0;
}

// A plain loopback connection that first sends these bytes: its handle, or -1. With `paced`, it
// returns once the server has taken every connection made so far, so that a crowd of them
// never overflows the short listen queue (the system would drop the next ones and have them
// try again seconds later).
int Connect(int port, const std::string& bytes, bool paced = true) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (paced && NotYetAccepted(port) > 0 && std::chrono::steady_clock::now() < end) {
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 1);
    }
    return fd;
}

// Looks until the server has closed every one of the connections, or the bound passes, calling
// `each_round` between looks; the handles are closed afterwards. How many the server closed.
int ClosedByServer(std::vector<int> fds, int bound_ms,
                   const std::function<void(const std::vector<int>& open)>& each_round = {}) {
    std::vector<int> open = fds;
    int closed = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
    while (!open.empty() && std::chrono::steady_clock::now() < end) {
        std::vector<pollfd> looks;
        for (const int fd : open) looks.push_back({fd, POLLIN, 0});
        ::poll(looks.data(), looks.size(), 100);
        std::vector<int> still;
        for (const pollfd& look : looks) {
            char byte;
            if (look.revents != 0 && ::recv(look.fd, &byte, 1, MSG_DONTWAIT) <= 0)
                ++closed;
            else
                still.push_back(look.fd);
        }
        open.swap(still);
        if (each_round) each_round(open);
    }
    for (const int fd : fds) ::close(fd);
    return closed;
}

struct TessaroAdmin : ::testing::Test {
    forward_server::ServerChild server{TESSARO_PROGRAM};
    int admin_port = 0;

    void SetUp() override {
        const std::string accounts = server.Folder() + "/accounts";
        std::ofstream(accounts) << "admin:s3cret:Administrators\nclerk:c1erk-secret:Tills\n";
        ::setenv("ZOV_AUTH_FILE", accounts.c_str(), 1);
        admin_port = fwd::CServerConfiguration().GetAdminPort();
    }
    void TearDown() override { ::unsetenv("ZOV_AUTH_FILE"); }

    // forward-admin's lines: the hello's reply, then one per request.
    std::vector<std::string> Admin(const std::vector<std::string>& requests,
                                   const char* user = "admin", const char* password = "s3cret") {
        std::vector<std::string> args{"--port", std::to_string(admin_port), "--user", user};
        args.insert(args.end(), requests.begin(), requests.end());
        const auto run =
            testing_tools::RunProgram(FORWARD_ADMIN, args, {{"FORWARD_ADMIN_PASSWORD", password}});
        EXPECT_EQ(run.status, 0);
        std::vector<std::string> lines;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string State() {
        const auto lines = Admin({"03 28 00"});
        return lines.size() == 2 ? lines[1] : "none";
    }
    // forward-client's output for one request.
    std::string Client(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--port", std::to_string(server.Port())};
        all.insert(all.end(), args.begin(), args.end());
        return testing_tools::RunProgram(FORWARD_CLIENT, all).out;
    }
    std::string Purchase(const std::string& amount, const std::string& session = "-1") {
        return Client({"--session", session, "20", "MerchantNumber=999999999911",
                       "StoreNumber=0011", "AccountNumber=4111111111111111", "ExpirationDate=1228",
                       "PurchaseAmount=" + amount});
    }
};

constexpr char kProcessing[] = "00 00 00 00 28 00 00 00 05 00";
constexpr char kNotAccepting[] = "00 00 00 00 28 00 00 00 06 00";

TEST_F(TessaroAdmin, AnAdministratorCommandsTheRunningServer) {
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    EXPECT_EQ(Admin({"03 28 00"}, "admin", "wrong"),
              (std::vector<std::string>{"00 00 00 0E 00", "closed"}));
    EXPECT_EQ(Admin({"03 28 00"}, "clerk", "c1erk-secret"),
              (std::vector<std::string>{"00 00 00 13 00", "closed"}));
    EXPECT_EQ(
        Admin({"03 28 00", "09", "03 28 00"}),
        (std::vector<std::string>{"00 00 00 00 00", kProcessing, "00 00 00 00 00", kNotAccepting}));
    EXPECT_NE(Purchase("1234").find("ReturnStatus=11\n"), std::string::npos);
    EXPECT_EQ(Admin({"08", "03 28 00", "14", "15"}),
              (std::vector<std::string>{"00 00 00 00 00", "00 00 00 00 00", kProcessing,
                                        "00 00 00 00 54 65 73 73 61 72 6F 44 42 3B 00 00",
                                        "00 00 00 00 00"}));
    EXPECT_NE(Purchase("1234").find("ResponseCode=00\n"), std::string::npos);

    // A restart takes its sequence numbers from where the stored block ends.
    const std::string stored = fwd::CServerConfiguration().GetSequenceNumber();
    EXPECT_EQ(Admin({"16"}), (std::vector<std::string>{"00 00 00 00 00", "00 00 00 00 00"}));
    ASSERT_TRUE(server.WaitForOutputCount(kReady, 2)) << server.Output();
    EXPECT_EQ(State(), kProcessing);
    EXPECT_NE(Purchase("1234").find("SequenceNumber=001" + stored + "\n"), std::string::npos)
        << stored;
    EXPECT_EQ(0, server.Stop());
}

TEST_F(TessaroAdmin, SilentAndTricklingClientsGiveTheirPlacesUp) {
    // The tills' wait is long enough that all of them are held before the first is let go, even
    // where a loaded machine takes many seconds to connect them all.
    fwd::CServerConfiguration().SetInterval("PreLogonTimeout", 1000);
    fwd::CServerConfiguration().SetInterval("RequestReadTimeout", 30000);
    ASSERT_TRUE(server.Start(kReady)) << server.Output();

    // Every till slot held: by two bytes of a length, or by a request's length and then one of
    // its bytes now and then.
    std::vector<int> held, trickling;
    for (int i = 0; i < fwd::kMaxConnections; ++i) {
        const int fd = Connect(server.Port(),
                               i % 2 ? std::string("\x02\x02", 2) : std::string("\0\0\0\xEC", 4),
                               i % 4 == 3 || i + 1 == fwd::kMaxConnections);
        ASSERT_GE(fd, 0) << i;
        (i % 2 ? held : trickling).push_back(fd);
    }
    // The crowd that finds no slot is turned away at once, and logged once.
    std::vector<int> crowd;
    for (int i = 0; i < 10; ++i) crowd.push_back(Connect(server.Port(), "", false));
    EXPECT_EQ(ClosedByServer(crowd, 30000), 10);

    std::vector<int> all = held;
    all.insert(all.end(), trickling.begin(), trickling.end());
    auto trickled = std::chrono::steady_clock::now();
    EXPECT_EQ(ClosedByServer(all, 120000,
                             [&](const std::vector<int>& open) {
                                 const auto now = std::chrono::steady_clock::now();
                                 if (now - trickled < std::chrono::milliseconds(250)) return;
                                 trickled = now;
                                 for (const int fd : trickling)
                                     if (std::find(open.begin(), open.end(), fd) != open.end())
                                         ::send(fd, "0", 1, MSG_NOSIGNAL);
                             }),
              fwd::kMaxConnections);
    EXPECT_NE(Purchase("1234").find("ResponseCode=00\n"), std::string::npos);

    // Administrators who never say hello leave the admin port to the next.
    std::vector<int> silent;
    for (int i = 0; i < fwd::kMaxAdminSessions; ++i) {
        silent.push_back(Connect(admin_port, "", i % 4 == 3));
        ASSERT_GE(silent.back(), 0) << i;
    }
    EXPECT_EQ(ClosedByServer(silent, 30000), fwd::kMaxAdminSessions);
    EXPECT_EQ(State(), kProcessing);

    const std::string events = server.Events();
    std::size_t refusals = 0;
    for (auto at = events.find("0xA00003ED"); at != std::string::npos;
         at = events.find("0xA00003ED", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 1u) << events;
    EXPECT_EQ(0, server.Stop());
}

TEST_F(TessaroAdmin, AStopWithSessionsOpenEndsThemAndTheService) {
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    fwd::CStreamSocket idle, logged_on;
    ASSERT_GE(idle.Connect("127.0.0.1", admin_port), 0);
    ASSERT_GE(logged_on.Connect("127.0.0.1", admin_port), 0);
    ASSERT_EQ(logged_on.SendFrame(fwd::BuildAdminHello(0, 0, "admin", "s3cret")), 0);
    ASSERT_TRUE(logged_on.ReceiveFrame());
    EXPECT_EQ(0, server.Stop());
    EXPECT_FALSE(logged_on.ReceiveFrame());
    EXPECT_FALSE(idle.ReceiveFrame());
    idle.Close();
    logged_on.Close();
}

TEST_F(TessaroAdmin, WithSecurityOnAClerksSessionIsCheckedAgainstItsGroup) {
    fwd::CServerConfiguration config;
    config.SetSecurity(1);
    const long group = config.AddGroup();
    config.SetGroupText(group, "GroupName", "tills");
    config.SetGroupText(group, "GroupStores", "0:");
    config.SetGroupNumber(group, "Supported Transactions", 0x3FF);
    config.SetGroupNumber(group, "Amount Limit", 100);
    config.SetGroupNumber(group, "Amount Limit Enabled", 1);
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    EXPECT_NE(Client({"11000", "SessionUsername=clerk", "SessionPassword=bad"})
                  .find("ReturnStatus=1001\n"),
              std::string::npos);
    const std::string begun =
        Client({"11000", "SessionUsername=clerk", "SessionPassword=c1erk-secret"});
    ASSERT_NE(begun.find("ReturnStatus=0\n"), std::string::npos) << begun;
    const auto at = begun.find("SessionId=");
    ASSERT_NE(at, std::string::npos);
    const std::string id = begun.substr(at + 10, begun.find('\n', at) - at - 10);
    EXPECT_NE(Purchase("10001", id).find("ReturnStatus=1008\n"), std::string::npos);
    EXPECT_NE(Purchase("10000", id).find("ResponseCode=00\n"), std::string::npos);
    EXPECT_NE(Purchase("100", "-1").find("ReturnStatus=1002\n"), std::string::npos);
    EXPECT_NE(Client({"--session", id, "11001"}).find("ReturnStatus=0\n"), std::string::npos);
    EXPECT_NE(Purchase("100", id).find("ReturnStatus=1002\n"), std::string::npos);
    // The clerk's password reached no log.
    EXPECT_EQ(server.Output().find("c1erk-secret"), std::string::npos);
    EXPECT_EQ(server.Events().find("c1erk-secret"), std::string::npos);
    EXPECT_EQ(0, server.Stop());
}

TEST_F(TessaroAdmin, TheReportedStateShowsTheDatabaseGoneOnceAStatementFoundIt) {
    // A data source name of its own: the driver manager keeps what it read of SQLite's.
    pgsql::PgServer database;
    ASSERT_TRUE(database.Start("tessaro", "wendaro", "TessaroPG")) << database.Error();
    fwd::CServerConfiguration().SetDatasourceName("TessaroPG");
    {
        fwd::CODBCConnection connection(fwd::WrapperVariant::kUtility);
        ASSERT_EQ(0, connection.Connect("TessaroPG", "tessaro", "wendaro"));
        ASSERT_TRUE(fwd::CreateTessaroTables(connection));
    }
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    EXPECT_EQ(State(), kProcessing);
    database.Stop();
    EXPECT_EQ(State(), kProcessing);  // nothing has asked the database yet
    Purchase("1234");
    EXPECT_EQ(State(), "00 00 00 00 28 00 00 00 07 00");
    server.Kill();
}

}  // namespace
