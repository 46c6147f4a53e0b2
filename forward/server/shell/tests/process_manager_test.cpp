#include "shell/process_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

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
    bool pending_replies = false;
    bool HasPendingReplies() const override { return pending_replies; }
    std::vector<fwd::EventReport> events;
    bool ReportEvent(const fwd::EventReport& r) override {
        events.push_back(r);
        return true;
    }
};

struct ProcessManager : ::testing::Test {
    fs::path dir;
    Parts parts;
    std::unique_ptr<fwd::PROCESS_MANAGER> server;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-server-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
        win32::clock::use_manual({2026, 12, 30, 10, 0, 0, 3});
        server = std::make_unique<fwd::PROCESS_MANAGER>(parts);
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
    EXPECT_EQ(fwd::kStateShutdown, server->GetState());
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
    server = std::make_unique<fwd::PROCESS_MANAGER>(parts);
    server->OnStart();
    EXPECT_EQ(fwd::kStateDatabaseLogin, server->GetState());
    Run(59950);
    EXPECT_EQ(2, parts.logins);  // the refused server's, then this one's first
    Run(100);
    EXPECT_EQ(3, parts.logins);
    parts.login_result = 0;
    Run(60000);
    EXPECT_EQ(fwd::kStateProcessing, server->GetState());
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
