// The server's admin port and user sessions as an administrator and a clerk meet them: the
// server started as a child with a test build's accounts file, the administrator's stand-in
// and the client tool run as programs against it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/admin_message.h"
#include "common/odbc_connection.h"
#include "config/server_configuration.h"
#include "forward_server/server_child.h"
#include "pgsql/pg_server.h"
#include "program_output.h"
#include "txdb/tables.h"

namespace {

constexpr char kReady[] = "Tessaro Server: Processing Transactions";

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
