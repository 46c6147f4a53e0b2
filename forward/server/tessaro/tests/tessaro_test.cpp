// The server program as a client and an operator meet it: started as a child on loopback with
// its own registry and database, spoken to over its transaction port, stopped by signal.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/frame.h"
#include "common/wire_message.h"
#include "config/server_configuration.h"
#include "forward_server/server_child.h"
#include "loopback_client.h"
#include "posportsim.h"

namespace {

using fwd::CTransactionPacket;
using testing_support::LoopbackClient;

constexpr char kReady[] = "Tessaro Server: Processing Transactions";

struct Reply {
    std::int32_t status = -1;
    std::string response_code, approval_code, message, sequence;
};

// One request on a connection of its own, as the client library sends it.
std::optional<Reply> Send(int port, std::int32_t code,
                          const std::vector<std::pair<fwd::WireField, std::string>>& fields,
                          std::int32_t type = fwd::kMessageType25) {
    CTransactionPacket request;
    request.SetMessageType(type);
    request.SetTransactionCode(code);
    for (const auto& [field, value] : fields) request.SetText(field, value);
    request.Serialize();
    LoopbackClient client(static_cast<std::uint16_t>(port));
    if (!client.connected() || !client.Send(fwd::BuildFrame(request.GetBuffer()))) return {};
    const auto body = client.ReceiveFrameBody();
    if (!body) return {};
    CTransactionPacket answer;
    answer.ParseBuffer(fwd::UnscrambleBuffer(*body));
    return Reply{answer.GetReturnStatus(), answer.GetResponseCode(), answer.GetApprovalCode(),
                 answer.GetAuthorizationResponseMessage(), answer.GetSequenceNumber()};
}

std::optional<Reply> Purchase(int port, const std::string& account, const std::string& amount,
                              const std::string& merchant = "999999999911") {
    using W = fwd::WireField;
    return Send(port, 20,
                {{W::kMerchantNumber, merchant},
                 {W::kStoreNumber, "0011"},
                 {W::kAccountNumber, account},
                 {W::kExpirationDate, "1228"},
                 {W::kPurchaseAmount, amount}});
}

struct Tessaro : ::testing::Test {
    forward_server::ServerChild server{TESSARO_PROGRAM};
};

TEST_F(Tessaro, APurchaseIsAnsweredByTheDemonstrationPosportAndLogged) {
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    const auto declined = Purchase(server.Port(), "4111111111111134", "1234");
    ASSERT_TRUE(declined) << server.Output();
    EXPECT_EQ(0, declined->status);
    EXPECT_EQ("05", declined->response_code);
    EXPECT_EQ("DECLINE", declined->message);
    ASSERT_EQ(12u, declined->sequence.size());
    EXPECT_EQ(0u, declined->sequence.find("001"));
    EXPECT_EQ("20|001|0|12.34|0|05|1001|127.0.0.1|T\n",
              server.Query("select TRANSACTION_CODE, SERVER_ID, POSPORT_ID, PURCHASE_AMOUNT, "
                           "RETURN_STATUS, AUTHORIZATION_RESPONSE_CODE, BATCH_ID, "
                           "SOURCE_IP_ADDRESS, VALID_TRANSACTION from YV_TRANSACTION where "
                           "TESSARO_SEQUENCE_NUMBER = '" +
                           declined->sequence + "'"));

    const auto approved = Purchase(server.Port(), "4111111111111111", "1234");
    ASSERT_TRUE(approved);
    EXPECT_EQ(0, approved->status);
    EXPECT_EQ("PHONEY", approved->approval_code);
    EXPECT_EQ("APPROVAL PHONEY", approved->message);
    EXPECT_NE(declined->sequence, approved->sequence);

    // A merchant the configuration does not know is not taken.
    const auto unknown = Purchase(server.Port(), "4111111111111111", "1234", "999999999999");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(11, unknown->status);
    // The folder's database utility is not there: W1002 first, naming it.
    EXPECT_EQ("W1002|[PROCESS_MANAGER:RunDBTool]\n"
              "W1003|[PosportManager:ChoosePosportDevice:ReturnPtr]\n",
              server.Query("select CODE, LOCATION from MESSAGE"));
    EXPECT_NE(std::string::npos, server.Events().find("W 0xA00003EA Could not create dbtool.exe\\n"
                                                      "Tried: " + server.Folder() + "/DBTOOL\n"))
        << server.Events();
    EXPECT_NE(std::string::npos,
              server.Events().find("W 0xA00003EB A transaction was received with an invalid "
                                   "merchant/store number.\\nMerchant Number: 999999999999"))
        << server.Events();
    EXPECT_EQ("2\n", server.Query("select count(*) from YV_TRANSACTION"));

    // A fixed-layout body of a kind the server does not take comes back with status 10.
    std::vector<std::uint8_t> fixed(236, 0);
    fixed[3] = 0x0B;
    LoopbackClient client(static_cast<std::uint16_t>(server.Port()));
    ASSERT_TRUE(client.Send(fwd::BuildFrame(fixed)));
    const auto body = client.ReceiveFrameBody();
    ASSERT_TRUE(body);
    std::vector<std::uint8_t> expected = fixed;
    expected[7] = 10;
    EXPECT_EQ(expected, fwd::UnscrambleBuffer(*body));

    // The stop closes and settles the store's batch first, and says so as it goes.
    EXPECT_EQ(0, server.Stop()) << server.Output();
    const std::string output = server.Output();
    std::size_t at = 0;
    for (const char* line :
         {"Tessaro Server: stopping: new transactions are refused",
          "Tessaro Server: stopping: the stores' batches are closed and settled: 0 of 1 done\n",
          "Tessaro Server: stopping: the stores' batches are closed and settled: 1 of 1 done\n",
          "Tessaro Server: stopped\n"}) {
        at = output.find(line, at);
        EXPECT_NE(std::string::npos, at) << line << "\n" << output;
    }
    EXPECT_EQ("001|0|1001|00|021|GB|ACCEPTED 00021||NULL\n",
              server.Query("select SERVER_ID, POSPORT_ID, BATCH_ID, RESPONSE_CODE, CDC_BATCH_ID, "
                           "CDC_RESPONSE_CODE, CDC_RESPONSE_MESSAGE, MERCHANT_NUM, SUMMARIZED "
                           "from SETTLEMENT"));
}

// The demonstration posport leaves a reversal and an adjustment unanswered: status 1, which has
// no text of its own in the client's table, and a single row each.
TEST_F(Tessaro, AReversalAndAnAdjustmentAreAnsweredOneAndLoggedOnce) {
    using W = fwd::WireField;
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    const auto purchase = Purchase(server.Port(), "4111111111111111", "1234");
    ASSERT_TRUE(purchase && purchase->status == 0) << server.Output();
    for (const std::int32_t code : {23, 45}) {
        const auto reply = Send(server.Port(), code,
                                {{W::kMerchantNumber, "999999999911"},
                                 {W::kStoreNumber, "0011"},
                                 {W::kParentSequenceNumber, purchase->sequence},
                                 {W::kPurchaseAmount, "1234"}});
        ASSERT_TRUE(reply) << code;
        EXPECT_EQ(1, reply->status) << code;
        EXPECT_EQ(std::to_string(code) + "|1\n",
                  server.Query("select TRANSACTION_CODE, count(*) from YV_TRANSACTION where "
                               "TESSARO_SEQUENCE_NUMBER = '" +
                               reply->sequence + "'"))
            << code;
    }
    EXPECT_EQ("3\n", server.Query("select count(*) from YV_TRANSACTION"));
    EXPECT_EQ(0, server.Stop()) << server.Output();
}

TEST_F(Tessaro, ADatabaseWithoutItsTablesTakesNoTransactionAndSaysWhichAreMissing) {
    ASSERT_TRUE(server.Change("drop table YV_TRANSACTION"));
    ASSERT_TRUE(server.Change("drop table SETTLEMENT"));
    ASSERT_TRUE(server.Start("lacks the tables")) << server.Output();
    EXPECT_NE(std::string::npos, server.Output().find("lacks the tables YV_TRANSACTION, SETTLEMENT"))
        << server.Output();
    EXPECT_NE(std::string::npos,
              server.Events().find("The database lacks the tables YV_TRANSACTION, SETTLEMENT"))
        << server.Events();
    const auto purchase = Purchase(server.Port(), "4111111111111111", "1234");
    EXPECT_TRUE(!purchase || purchase->status != 0) << "approved without a row";
    EXPECT_EQ(std::string::npos, server.Output().find(kReady));
    EXPECT_EQ(0, server.Stop()) << server.Output();
}

// Unset, the utility is the one the build makes; its check rewrites DB_STATUS from the rows.
TEST_F(Tessaro, WithoutASettingTheServerRunsTheBuildsDatabaseUtility) {
    fwd::CServerConfiguration config;
    ASSERT_EQ(1, config.SetServerText("", "DBToolPath", ""));
    ASSERT_TRUE(server.Change("update DB_STATUS set TOTAL_TRANSACTIONS = 7, OLDEST_TRANSACTION = 7"));
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    const auto rewritten = [&] { return server.Query("select * from DB_STATUS") != "7|7\n"; };
    ASSERT_TRUE(server.WaitForFiles(rewritten)) << server.Output();
    EXPECT_EQ("0.0|0.0\n", server.Query("select * from DB_STATUS"));
    EXPECT_EQ("", server.Query("select CODE from MESSAGE where CODE = 'W1002'"));
    EXPECT_EQ(0, server.Stop()) << server.Output();
}

TEST_F(Tessaro, ATakenTransactionPortIsNamedWithItsReasonAndTheServerWaitsInItsErrorState) {
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server.Port()));
    ASSERT_EQ(0, ::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(taken, 1));
    const std::string port = std::to_string(server.Port());
    const std::string line = "cannot listen on the transaction port " + port +
                             ": Address already in use: no transactions are taken";
    EXPECT_TRUE(server.Start(line)) << server.Output();
    EXPECT_NE(std::string::npos,
              server.Events().find("E 0xE0001395 Failure to create server socket\\nPort: " + port +
                                   "\\nReason: Address already in use"))
        << server.Events();
    EXPECT_TRUE(server.Running());
    EXPECT_EQ(std::string::npos, server.Output().find(kReady));
    EXPECT_EQ(0, server.Stop()) << server.Output();
    ::close(taken);
}

// The run targets' session script with no command: the server stays in the foreground, its
// output shown, taking a till's purchases until SIGTERM, and the stop's progress is shown too.
TEST_F(Tessaro, TheSessionScriptWithoutACommandKeepsTheServerInTheForeground) {
    namespace fs = std::filesystem;
    // A build tree of links, its run folder configured before the script lays out the rest.
    const fs::path build = server.Folder() + "/build";
    for (const auto& [link, target] :
         {std::pair<std::string, std::string>{"forward/server/tessaro/Tessaro", TESSARO_PROGRAM},
          {"testing/forward_db/zov-forward-db", FORWARD_DB},
          {"testing/regtool/regtool", REGTOOL}}) {
        fs::create_directories((build / link).parent_path());
        fs::create_symlink(target, build / link);
    }
    fs::create_directories(build / "run-forward/registry");
    const std::string own_registry = server.Folder() + "/registry";
    ::setenv("ZOV_REGISTRY_ROOT", (build / "run-forward/registry").c_str(), 1);
    {
        fwd::CServerConfiguration config;
        config.EnsureDefaults();
        config.SetTransactionPort(server.Port());
        config.SetAdminPort(forward_server::FreeLoopbackPort());
        config.SetServerText("", "DBToolPath", (build / "none").string());
        for (const char* name : {"SettleInquiry", "SettlementStep", "ReleaseSettled",
                                 "ControllerFirstStep", "ControllerStep", "PipeCheckStep",
                                 "StartStep", "Step", "StartDevicesPause"})
            config.SetInterval(name, 200);
    }
    ::setenv("ZOV_REGISTRY_ROOT", own_registry.c_str(), 1);
    forward_server::ServerChild session{"/bin/sh"};
    const std::string port = std::to_string(server.Port());
    ASSERT_TRUE(session.Start("taking transactions on port " + port,
                              {FORWARD_SESSION, build.string(), "Demonstration Store",
                               "run-forward-server", ""}))
        << session.Output();
    const auto purchase = Purchase(server.Port(), "4111111111111111", "1234");
    ASSERT_TRUE(purchase) << session.Output();
    EXPECT_EQ(0, purchase->status);
    EXPECT_TRUE(session.Running());
    EXPECT_EQ(0, session.Stop()) << session.Output();
    const std::string output = session.Output();
    EXPECT_NE(std::string::npos,
              output.find("Tessaro Server: stopping: the stores' batches are closed and settled: "
                          "1 of 1 done\nTessaro Server: stopped\n"))
        << output;
    EXPECT_NE(std::string::npos, output.find("Tessaro -debug ended with exit status 0\n")) << output;
}

// Production mode: the posport's serial line runs to a simulated processor on COM1.
TEST_F(Tessaro, InProductionAPurchaseGoesOverTheSerialLineToTheProcessor) {
    std::vector<int> codes;
    std::vector<std::string> bodies;
    std::mutex mutex;
    posportsim::Simulator processor({}, [&](const posportsim::Request& r) {
        if (r.code == 42 || r.code == 43 || (r.code >= 50 && r.code <= 75)) return;  // batches
        std::lock_guard lock(mutex);
        codes.push_back(r.code);
        bodies.push_back(r.body);
    });
    ::setenv("ZOV_SERIAL_COM1", processor.device_path().c_str(), 1);
    fwd::CServerConfiguration().SetMode(0);
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    const struct {
        const char* account;
        const char* response, *approval, *message;
    } cases[] = {
        {"4111111111111111", "00", "123456", "APPROVED"},
        {"4111111111111134", "05", "", "DECLINED"},
    };
    std::string approved;
    for (const auto& c : cases) {
        const auto reply = Purchase(server.Port(), c.account, "1000");
        if (approved.empty() && reply) approved = reply->sequence;
        ASSERT_TRUE(reply) << server.Output();
        EXPECT_EQ(0, reply->status) << c.account;
        EXPECT_EQ(c.response, reply->response_code) << c.account;
        EXPECT_EQ(c.approval, reply->approval_code) << c.account;
        EXPECT_EQ(c.message, reply->message) << c.account;
        EXPECT_EQ(c.response + std::string("|0|VISA\n"),
                  server.Query("select AUTHORIZATION_RESPONSE_CODE, RETURN_STATUS, CARD_TYPE "
                               "from YV_TRANSACTION where TESSARO_SEQUENCE_NUMBER = '" +
                               reply->sequence + "'"));
    }

    // A reversal naming the approved purchase carries the purchase's card and amount; once the
    // processor takes it the purchase no longer counts.
    using W = fwd::WireField;
    const auto reversal = Send(server.Port(), 13,
                               {{W::kMerchantNumber, "999999999911"},
                                {W::kStoreNumber, "0011"},
                                {W::kPurchaseAmount, "1000"},
                                {W::kParentSequenceNumber, approved}});
    ASSERT_TRUE(reversal) << server.Output();
    EXPECT_EQ(0, reversal->status);
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(3u, bodies.size());
        EXPECT_EQ(13, codes[2]);
        EXPECT_EQ("4111111111111111", posportsim::BodyTag(bodies[2], 30));
        EXPECT_EQ("1228", posportsim::BodyTag(bodies[2], 31));
        EXPECT_EQ("123456", posportsim::BodyTag(bodies[2], 1));
        EXPECT_EQ("1000", posportsim::BodyTag(bodies[2], 44));
        EXPECT_EQ(6u, posportsim::BodyTag(bodies[2], 3).size());
    }
    EXPECT_EQ("F\n", server.Query("select VALID_TRANSACTION from YV_TRANSACTION where "
                                  "TESSARO_SEQUENCE_NUMBER = '" + approved + "'"));
    // A lookup reads the stored row back; a number in two rows is answered 231.
    const auto lookup = Send(server.Port(), 10001, {{W::kMerchantNumber, "999999999911"},
                                                    {W::kParentSequenceNumber, approved}});
    ASSERT_TRUE(lookup);
    EXPECT_EQ(0, lookup->status);
    EXPECT_EQ("123456", lookup->approval_code);
    ASSERT_TRUE(server.Change("update YV_TRANSACTION set TESSARO_SEQUENCE_NUMBER = '" +
                              approved + "' where TRANSACTION_CODE = '13'"));
    const auto twice = Send(server.Port(), 10001, {{W::kMerchantNumber, "999999999911"},
                                                   {W::kParentSequenceNumber, approved}});
    ASSERT_TRUE(twice);
    EXPECT_EQ(231, twice->status);

    // The fixed-layout form is answered in kind; a body shorter than the form has status 10.
    std::vector<std::uint8_t> fixed(236, 0);
    fixed[3] = 20;
    const auto put = [&fixed](std::size_t at, std::string_view text) {
        std::copy(text.begin(), text.end(), fixed.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(8, "4111111111111111");
    put(40, "1228");
    put(48, "1000");
    put(64, "999999999911");
    put(80, "0011");
    const auto text_at = [](const std::vector<std::uint8_t>& reply, std::size_t at) {
        return std::string(reinterpret_cast<const char*>(reply.data() + at));
    };
    for (const std::size_t size : {236, 100}) {
        LoopbackClient client(static_cast<std::uint16_t>(server.Port()));
        ASSERT_TRUE(client.Send(fwd::BuildFrame(std::span(fixed).first(size))));
        const auto body = client.ReceiveFrameBody();
        ASSERT_TRUE(body) << size;
        const std::vector<std::uint8_t> reply = fwd::UnscrambleBuffer(*body);
        ASSERT_EQ(236u, reply.size());
        EXPECT_EQ(size == 236 ? 0 : 10, reply[7]) << size;
        if (size != 236) continue;
        EXPECT_EQ("00", text_at(reply, 120));
        EXPECT_EQ("123456", text_at(reply, 124));
        EXPECT_EQ("VISA", text_at(reply, 168));
        EXPECT_EQ(12u, text_at(reply, 180).size());
    }

    EXPECT_EQ(0, server.Stop()) << server.Output();
    ::unsetenv("ZOV_SERIAL_COM1");
    std::lock_guard lock(mutex);
    EXPECT_EQ((std::vector<int>{20, 20, 13, 80, 80, 20}), codes);
}

TEST_F(Tessaro, WithSecurityOnAnOldClientsRequestIsRefused) {
    fwd::CServerConfiguration().SetSecurity(1);
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    const auto reply = Send(server.Port(), 20, {}, fwd::kMessageType1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(1006, reply->status);
    EXPECT_EQ(0, server.Stop());
}

TEST_F(Tessaro, TheClientPastTheLastSlotIsClosedAndReported) {
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    // Each client is seen to hold its slot (a begin-session answered) before the next comes, as
    // the listener's backlog is the server's 5.
    CTransactionPacket begin;
    begin.SetTransactionCode(11000);
    begin.Serialize();
    const auto frame = fwd::BuildFrame(begin.GetBuffer());
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < 255; ++i) {
        clients.push_back(
            std::make_unique<LoopbackClient>(static_cast<std::uint16_t>(server.Port())));
        ASSERT_TRUE(clients.back()->Send(frame)) << i;
        ASSERT_TRUE(clients.back()->ReceiveFrameBody()) << i;
    }
    LoopbackClient last(static_cast<std::uint16_t>(server.Port()));
    ASSERT_TRUE(last.connected());
    EXPECT_TRUE(last.SeesClose());
    clients.clear();
    // Once the others are gone a new client is served again.
    EXPECT_TRUE(Purchase(server.Port(), "4111111111111111", "100"));
    EXPECT_EQ("E1005|PSource::MakeConnection\n",
              server.Query("select CODE, LOCATION from MESSAGE where CODE = 'E1005'"));
    EXPECT_EQ(0, server.Stop());
}

TEST_F(Tessaro, AfterAKillAndARestartNoSequenceNumberComesTwice) {
    std::set<std::string> seen;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(server.Start(kReady)) << server.Output();
        for (const char* ending : {"11", "34", "02"}) {
            const auto reply =
                Purchase(server.Port(), std::string("41111111111111") + ending, "500");
            ASSERT_TRUE(reply) << run << " " << ending;
            EXPECT_TRUE(seen.insert(reply->sequence).second) << reply->sequence;
        }
        server.Kill();
    }
    EXPECT_EQ("6\n",
              server.Query("select count(distinct TESSARO_SEQUENCE_NUMBER) from YV_TRANSACTION"));
}

TEST_F(Tessaro, TheBatchAKillLeftOpenIsSettledByTheNextStartWithEachApprovedSaleOnce) {
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    std::set<std::string> approved;
    const auto sell = [&](const char* ending) {
        const auto reply = Purchase(server.Port(), std::string("41111111111111") + ending, "700");
        ASSERT_TRUE(reply) << ending;
        ASSERT_EQ(0, reply->status);
        if (reply->response_code == "00") approved.insert(reply->sequence);
    };
    for (const char* ending : {"11", "34", "11", "11"}) sell(ending);
    ASSERT_EQ(3u, approved.size());
    server.Kill();
    const std::string left = server.Query("select distinct BATCH_ID from YV_TRANSACTION");
    ASSERT_EQ("1001\n", left);
    EXPECT_EQ("0\n", server.Query("select count(*) from SETTLEMENT"));

    // The start settles it before any stop, beside the batch it opens for the new sales.
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    EXPECT_TRUE(server.WaitForFiles([&] {
        return server.Query("select count(*) from SETTLEMENT where BATCH_ID = '1001'") == "1\n";
    })) << server.Output();
    for (const char* ending : {"11", "11"}) sell(ending);
    EXPECT_EQ(0, server.Stop()) << server.Output();

    // Each approved sale is in one settled batch, once; the left batch is settled once.
    EXPECT_EQ("1001|1\n1002|1\n",
              server.Query("select BATCH_ID, count(*) from SETTLEMENT group by BATCH_ID "
                           "order by BATCH_ID"));
    std::string rows;
    for (const auto& sequence : approved) rows += sequence + "|1\n";
    EXPECT_EQ(rows, server.Query("select t.TESSARO_SEQUENCE_NUMBER, count(*) from YV_TRANSACTION t "
                                 "join SETTLEMENT s on s.BATCH_ID = t.BATCH_ID and s.POSPORT_ID = "
                                 "t.POSPORT_ID where t.AUTHORIZATION_RESPONSE_CODE = '00' "
                                 "group by 1 order by 1"));
    // Nothing is left to settle at the next start.
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    EXPECT_EQ(0, server.Stop()) << server.Output();
    EXPECT_EQ("2\n", server.Query("select count(*) from SETTLEMENT where BATCH_ID < '1003'"));
}

TEST_F(Tessaro, AnUnknownSwitchShowsTheUsageAndStartsNothing) {
    ASSERT_TRUE(server.Start("", {"-foo"}));
    EXPECT_EQ(2, server.Wait());
    EXPECT_NE(std::string::npos,
              server.Output().find(
                  "Tessaro Server - Usage:\n\tTessaro Server [-install | -remove | -debug ]\n"))
        << server.Output();
}

// Production with "StartupClean": the processor holds the batch the server opens and one it
// does not know; the known one is stepped over, the unknown one closed before transactions.
TEST_F(Tessaro, AtStartUpABatchTheProcessorHoldsUnknownIsClosedFirst) {
    std::vector<std::string> exchange;
    std::mutex mutex;
    posportsim::Script script;
    script.held = {1234};
    posportsim::Simulator processor(script, [&](const posportsim::Request& r) {
        std::lock_guard lock(mutex);
        exchange.push_back(std::to_string(r.code) + posportsim::BodyTag(r.body, 71) + ":" +
                           posportsim::BodyTag(r.body, 50));
    });
    ::setenv("ZOV_SERIAL_COM1", processor.device_path().c_str(), 1);
    fwd::CServerConfiguration config;
    config.SetMode(0);
    config.SetStartupClean(1);
    ASSERT_TRUE(server.Start(kReady, {"-debug"}, 120000)) << server.Output();
    {
        std::lock_guard lock(mutex);
        // The unknown batch: its details, then its close and settlement to the release.
        std::vector<std::string> unknown;
        for (const auto& e : exchange)
            if (e.ends_with(":1234")) unknown.push_back(e);
        ASSERT_LE(5u, unknown.size());
        EXPECT_EQ((std::vector<std::string>{"70F:1234", "61:1234", "63:1234", "72:1234"}),
                  std::vector<std::string>(unknown.begin(), unknown.begin() + 4));
        EXPECT_EQ("65:1234", unknown.back());
        // After its close the inquiry starts again from the first; the known batch is passed.
        const auto close = std::find(exchange.begin(), exchange.end(), "61:1234");
        EXPECT_NE(exchange.end(), std::find(close, exchange.end(), "72F:"));
        EXPECT_NE(exchange.end(), std::find(close, exchange.end(), "72N:"));
    }
    EXPECT_EQ(0, server.Stop()) << server.Output();
    EXPECT_EQ("0|1234|00|021|GB\n",
              server.Query("select POSPORT_ID, BATCH_ID, RESPONSE_CODE, CDC_BATCH_ID, "
                           "CDC_RESPONSE_CODE from SETTLEMENT where BATCH_ID = '1234'"));
}

// The processor's scripted batch answers: a refused open is opened again with the next id, and
// a close answered "O" is asked again, then "FN" ends the batch with no settlement row.
TEST_F(Tessaro, ARefusedOpenTakesTheNextIdAndARefusedCloseEndsWithoutARow) {
    std::vector<std::string> exchange;
    std::mutex mutex;
    posportsim::Script script;
    script.open_refusals = 1;
    script.close_answers = {"O", "FN"};
    posportsim::Simulator processor(script, [&](const posportsim::Request& r) {
        std::lock_guard lock(mutex);
        // The start-up's inquiries for unknown batches (72 with an item) are not this batch's.
        if (r.code >= 60 && posportsim::BodyTag(r.body, 71).empty())
            exchange.push_back(std::to_string(r.code) + ":" + posportsim::BodyTag(r.body, 50));
    });
    ::setenv("ZOV_SERIAL_COM1", processor.device_path().c_str(), 1);
    fwd::CServerConfiguration config;
    config.SetMode(0);
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    EXPECT_EQ(0, server.Stop()) << server.Output();
    std::lock_guard lock(mutex);
    ASSERT_LE(4u, exchange.size());
    const int first = std::atoi(exchange[0].substr(3).c_str());
    const std::string next = std::to_string(first + 1);
    EXPECT_EQ((std::vector<std::string>{"60:" + std::to_string(first), "60:" + next, "61:" + next,
                                        "61:" + next}),
              exchange);
    EXPECT_EQ("0\n", server.Query("select count(*) from SETTLEMENT"));
}

// A close the processor never acknowledges fails its batch; the stop still ends the server.
TEST_F(Tessaro, ABatchCloseNeverAcknowledgedIsLoggedAndTheStopStillEnds) {
    posportsim::Script script;
    script.unacked_code = 61;
    script.unacked = 5;
    posportsim::Simulator processor(script);
    ::setenv("ZOV_SERIAL_COM1", processor.device_path().c_str(), 1);
    fwd::CServerConfiguration config;
    config.SetMode(0);
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    EXPECT_EQ(0, server.Stop()) << server.Output();
    EXPECT_EQ("E5009|Batch management transaction failed. Batch state: 3|[Batch:ReturnTX]\n",
              server.Query("select CODE, MESSAGE, LOCATION from MESSAGE where CODE = 'E5009'"));
    EXPECT_EQ("0\n", server.Query("select count(*) from SETTLEMENT"));
}

// The settlement names a rejected item: the batch's purchases are walked to the fifth line's
// item (the third purchase), which is marked bad and acknowledged, and the batch closed again.
TEST_F(Tessaro, TheRejectedItemOfASettlementIsMarkedBadAndTheBatchClosedAgain) {
    std::vector<int> codes;
    std::mutex mutex;
    posportsim::Script script;
    script.reject_information = "REJECT0005 Q3BAD AMOUNT";
    posportsim::Simulator processor(script, [&](const posportsim::Request& r) {
        std::lock_guard lock(mutex);
        if (r.code == 42 || r.code == 43 || r.code == 61 || r.code == 65) codes.push_back(r.code);
    });
    ::setenv("ZOV_SERIAL_COM1", processor.device_path().c_str(), 1);
    fwd::CServerConfiguration config;
    config.SetMode(0);
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    for (const char* amount : {"100", "200", "300"}) {
        const auto approved = Purchase(server.Port(), "4111111111111111", amount);
        ASSERT_TRUE(approved);
        ASSERT_EQ(0, approved->status);
    }
    EXPECT_EQ(0, server.Stop()) << server.Output();
    EXPECT_EQ("1.0|T|NULL|NULL\n2.0|T|NULL|NULL\n3.0|B|Q3|BAD AMOUNT\n",
              server.Query("select PURCHASE_AMOUNT, VALID_TRANSACTION, BAD_DATA_FIELD_NUMBER, "
                           "BAD_DATA_FIELD from YV_TRANSACTION order by DRAFT_ID"));
    std::lock_guard lock(mutex);
    EXPECT_EQ((std::vector<int>{61, 42, 43, 61, 65}), codes);
    EXPECT_EQ("1\n", server.Query("select count(*) from SETTLEMENT"));
}

// A release the processor refuses is sent again; refused five times, the batch fails and the
// stop still ends, with no settlement row.
TEST(TessaroRelease, ARefusedReleaseIsSentAgainAndFiveRefusalsFailTheBatch) {
    struct Case {
        int refusals;
        int releases;      // 65s sent
        const char* rows;  // SETTLEMENT rows
        const char* failure;
    } cases[] = {
        {1, 2, "1\n", ""},
        {5, 5, "0\n",
         "E5009|Batch management transaction failed. Batch state: 7|[Batch:ReturnTX]\n"},
    };
    for (const Case& c : cases) {
        forward_server::ServerChild server{TESSARO_PROGRAM};
        int releases = 0;
        std::mutex mutex;
        posportsim::Script script;
        script.release_refusals = c.refusals;
        posportsim::Simulator processor(script, [&](const posportsim::Request& r) {
            std::lock_guard lock(mutex);
            if (r.code == 65) ++releases;
        });
        ::setenv("ZOV_SERIAL_COM1", processor.device_path().c_str(), 1);
        fwd::CServerConfiguration config;
        config.SetMode(0);
        ASSERT_TRUE(server.Start(kReady)) << server.Output();
        const auto approved = Purchase(server.Port(), "4111111111111111", "100");
        ASSERT_TRUE(approved);
        EXPECT_EQ(0, approved->status);
        EXPECT_EQ(0, server.Stop()) << server.Output();
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(c.releases, releases) << c.refusals;
        }
        EXPECT_EQ(c.rows, server.Query("select count(*) from SETTLEMENT")) << c.refusals;
        EXPECT_EQ(c.failure, server.Query("select CODE, MESSAGE, LOCATION from MESSAGE where "
                                          "CODE = 'E5009'"))
            << c.refusals;
    }
}

}  // namespace
