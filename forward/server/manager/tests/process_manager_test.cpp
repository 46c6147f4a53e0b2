#include "manager/process_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "record/transaction_types.h"
#include "registry/registry.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;

struct Parts : fwd::ServerParts {
    int login_result = 0;
    int source_result = 2;
    int logins = 0, sources = 0, destroyed = 0;
    std::vector<std::unique_ptr<fwd::CTransactionRecord>> completed;
    void Create(fwd::PROCESS_MANAGER&) override {}
    int DatabaseLogin() override {
        ++logins;
        return login_result;
    }
    int InitializeSource() override {
        ++sources;
        return source_result;
    }
    void CompleteTransaction(std::unique_ptr<fwd::CTransactionRecord> r) override {
        completed.push_back(std::move(r));
    }
    void Destroy() override { ++destroyed; }
    std::vector<fwd::SettlementValues> settlements;
    std::int32_t age = -1, volume = -1;
    std::int32_t GetDBAgeParam() override { return age; }
    std::int32_t GetDBVolumeParam() override { return volume; }
    void LogSettlement(const fwd::SettlementValues& row) override { settlements.push_back(row); }
    bool pending_replies = false;
    bool HasPendingReplies() const override { return pending_replies; }
    std::vector<fwd::EventReport> events;
    bool ReportEvent(const fwd::EventReport& r) override {
        events.push_back(r);
        return true;
    }
};

// The database utility is a recording script in the test's folder.
struct Server : fwd::PROCESS_MANAGER {
    using PROCESS_MANAGER::PROCESS_MANAGER;
    std::string tool = "/bin/true";
    std::vector<std::string> DBToolPaths() override { return {tool}; }
};

struct ProcessManager : ::testing::Test {
    fs::path dir;
    Parts parts;
    std::unique_ptr<Server> server;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-server-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
        win32::clock::use_manual({2026, 12, 30, 10, 0, 0, 3});
        server = std::make_unique<Server>(parts);
    }
    void TearDown() override {
        server.reset();
        win32::clock::use_real();
        registry::set_root({});
        fs::remove_all(dir);
    }
    void Run(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += fwd::kSchedulerTickMs) {
            win32::clock::advance_ms(fwd::kSchedulerTickMs);
            server->GetScheduler()->Tick();
        }
    }
    fwd::CServerConfiguration config;
};

TEST_F(ProcessManager, AFirstStartWritesTheDemonstrationAndProcesses) {
    ASSERT_TRUE(server->OnStart());
    // Transactions wait until every store has its first batch and group open.
    EXPECT_EQ(fwd::kStateCheckingPipe, server->GetState());
    Run(4950);
    EXPECT_EQ(fwd::kStateCheckingPipe, server->GetState());
    Run(50);
    EXPECT_EQ(fwd::kStateProcessing, server->GetState());
    EXPECT_EQ(fwd::kStateProcessing, server->GetReportedState());
    EXPECT_EQ(1, server->GetMode());
    EXPECT_EQ("000000030", config.GetSequenceNumber());
    EXPECT_EQ("001", config.GetTessaroID());
    ASSERT_EQ(1u, server->GetPosportManager()->GetDeviceCount());

    // A purchase waiting at its device holds the stop until it is answered.
    auto purchase =
        fwd::MakeClientTransaction(fwd::kCodeActivePurchase, server->GetRecordContext());
    EXPECT_EQ("001000000010", purchase->GetSequenceNumber());
    purchase->SetMerchantNumber("999999999911");
    purchase->SetStoreNumber("0011");
    purchase->SetAccountNumber("4111111111111111");
    fwd::POSPORT* device = server->GetPosportManager()->ChoosePosportDevice(*purchase);
    ASSERT_NE(nullptr, device);
    device->QueueTransaction(std::move(purchase));

    server->OnStop();
    EXPECT_EQ(fwd::kStateClosingTransactions, server->GetState());
    EXPECT_EQ(nullptr, server->GetPosportManager()->ChoosePosportDevice(*fwd::MakeClientTransaction(
                           fwd::kCodeActivePurchase, server->GetRecordContext())));
    // Its answer, still owed by the parts (its row not yet written), holds the stop too.
    parts.pending_replies = true;
    Run(1000);
    ASSERT_EQ(1u, parts.completed.size());
    EXPECT_EQ("APPROVAL PHONEY", parts.completed[0]->GetAuthorizationResponseMessage());
    Run(2000);
    EXPECT_EQ(fwd::kStateClosingTransactions, server->GetState());
    parts.pending_replies = false;
    Run(1000);
    // Then the store's batch closes and settles before the server stops.
    EXPECT_EQ(fwd::kStateClosingBatches, server->GetState());
    Run(60000);
    EXPECT_EQ(fwd::kStateShutdown, server->GetState());
    ASSERT_EQ(1u, parts.settlements.size());
    EXPECT_EQ("ACCEPTED 00021", parts.settlements[0].cdc_response_message);
    EXPECT_EQ(1, parts.destroyed);
    EXPECT_EQ(nullptr, server->GetPosportManager());
}

TEST_F(ProcessManager, LoginFailuresIdleOrRetry) {
    parts.login_result = 2;
    server->OnStart();
    EXPECT_EQ(fwd::kStateError, server->GetState());
    EXPECT_EQ(0, parts.sources);
    server->OnStop();
    EXPECT_EQ(fwd::kStateShutdown, server->GetState());

    parts.login_result = 3;
    server = std::make_unique<Server>(parts);
    server->OnStart();
    EXPECT_EQ(fwd::kStateDatabaseLogin, server->GetState());
    Run(59950);
    EXPECT_EQ(2, parts.logins);  // the refused server's, then this one's first
    Run(100);
    EXPECT_EQ(3, parts.logins);
    parts.login_result = 0;
    Run(65000);
    EXPECT_EQ(fwd::kStateProcessing, server->GetState());
}

TEST_F(ProcessManager, ADraftTriggerSettlesTheBatchAnApprovedPurchaseJoined) {
    ASSERT_TRUE(server->OnStart());
    config.SetStoreNumber(0, "SettleTimeEnabled", 0);
    config.SetStoreNumber(0, "TotalDraftsEnabled", 1);
    config.SetStoreNumber(0, "TotalDrafts", 1);
    Run(5000);
    ASSERT_EQ(fwd::kStateProcessing, server->GetState());
    const auto purchase = [this](const char* account) {
        auto r = fwd::MakeClientTransaction(fwd::kCodeActivePurchase, server->GetRecordContext());
        r->SetMerchantNumber("999999999911");
        r->SetStoreNumber("0011");
        r->SetAccountNumber(account);
        r->SetPurchaseAmount("1000");
        server->GetPosportManager()->ChoosePosportDevice(*r)->QueueTransaction(std::move(r));
        Run(60000);
    };
    const std::int32_t first = server->GetStoreManager()->CurrentBatchId(0, 0);
    purchase("4111111111111134");  // "05"
    EXPECT_TRUE(parts.settlements.empty());
    EXPECT_EQ(first, server->GetStoreManager()->CurrentBatchId(0, 0));
    purchase("4111111111111119");  // "85"
    ASSERT_EQ(1u, parts.settlements.size());
    const fwd::SettlementValues& row = parts.settlements[0];
    EXPECT_EQ(first, row.batch_id);
    EXPECT_EQ(0, row.posport_id);
    EXPECT_EQ("00", row.response_code);
    EXPECT_EQ("021", row.cdc_batch_id);
    EXPECT_EQ("GB", row.cdc_response_code);
    EXPECT_EQ("", row.merchant_number);
    EXPECT_NE(first, server->GetStoreManager()->CurrentBatchId(0, 0));
    ASSERT_EQ(2u, parts.completed.size());
    EXPECT_EQ(first, parts.completed[1]->GetBatchID());
}

TEST_F(ProcessManager, ARestartClosesShutsDownAndStartsAgainPastTheStoredNumbers) {
    server->OnStart();
    Run(5000);
    ASSERT_EQ(fwd::kStateProcessing, server->GetState());
    const std::string stored = config.GetSequenceNumber();
    server->RestartServer();
    EXPECT_EQ(fwd::kStateClosingTransactions, server->GetState());
    std::vector<int> states;
    for (int i = 0; i < 120 && server->GetState() != fwd::kStateProcessing; ++i) {
        Run(500);
        if (states.empty() || states.back() != server->GetState())
            states.push_back(server->GetState());
    }
    EXPECT_EQ((std::vector<int>{fwd::kStateClosingTransactions, fwd::kStateClosingBatches, fwd::kStateCheckingPipe,
                                fwd::kStateProcessing}),
              states);
    EXPECT_EQ(1, parts.destroyed);
    EXPECT_EQ(1u, parts.settlements.size());
    auto record = fwd::MakeClientTransaction(fwd::kCodeActivePurchase, server->GetRecordContext());
    EXPECT_EQ("001" + stored, record->GetSequenceNumber());
}

TEST_F(ProcessManager, TheCapacityIsCheckedHourlyAndTheUtilityRunDailyAfterMidnight) {
    config.EnsureDefaults();
    config.SetUtilizeVolume(1);
    config.SetVolumeWarn(40000);
    parts.volume = 45000;
    parts.age = 10;
    server->tool = (dir / "DBTOOL").string();
    {
        std::ofstream script(server->tool);
        script << "#!/bin/sh\nexit 0\n";
    }
    fs::permissions(server->tool, fs::perms::owner_all);
    const std::int64_t start = win32::clock::elapsed_ms();
    server->OnStart();
    const auto warnings = [this] {
        int n = 0;
        for (const auto& e : parts.events) n += e.id == fwd::kEventCapacity;
        return n;
    };
    EXPECT_EQ(1, warnings());
    Run(start + 3600000 - 50 - win32::clock::elapsed_ms());
    EXPECT_EQ(1, warnings());
    Run(50);
    EXPECT_EQ(2, warnings());
    // Readings that failed never warn.
    parts.volume = -1;
    Run(3600000);
    EXPECT_EQ(2, warnings());
    EXPECT_EQ("[PROCESS_MANAGER:CheckDBCapacity]", parts.events[0].location);

    // Started at 10:00:00, next at 00:00:59; without the program a warning.
    server->tool = (dir / "missing").string();
    win32::clock::advance_ms(start + (86459 - 36000) * 1000 - 100 - win32::clock::elapsed_ms());
    server->GetScheduler()->Tick();
    EXPECT_TRUE(std::none_of(parts.events.begin(), parts.events.end(),
                             [](const auto& e) { return e.id == fwd::kEventNoDbTool; }));
    Run(100);
    ASSERT_EQ(fwd::kEventNoDbTool, parts.events.back().id);
    EXPECT_EQ("[PROCESS_MANAGER:RunDBTool]", parts.events.back().location);
    EXPECT_EQ(std::vector<std::string>{server->tool}, parts.events.back().strings);
    EXPECT_EQ(0, win32::clock::local_now().hour);
    EXPECT_EQ(59, win32::clock::local_now().second);
}

TEST_F(ProcessManager, WorkersReportThroughTheParts) {
    config.SetSequenceNumber("999999999");
    config.SetTessaroID("001");
    server->OnStart();
    EXPECT_EQ("001999999999", server->GetSequenceGenerator()->Next());
    EXPECT_EQ("", server->GetSequenceGenerator()->Next());
    ASSERT_EQ(1u, parts.events.size());
    EXPECT_EQ(fwd::kEventSequenceExhausted, parts.events[0].id);
}

TEST_F(ProcessManager, AnIntakeThatCannotListenIdles) {
    parts.source_result = 1;
    server->OnStart();
    EXPECT_EQ(fwd::kStateError, server->GetState());
    server->RequestStop();
    EXPECT_EQ(fwd::kStateShutdown, server->GetState());
}

}  // namespace
