// The hub application's start-up, idle loop and shutdown on the test's own loop: which port it
// listens on, what a start without a plug-in does, a settlement that keeps failing, and the
// order of the end.
#include "app/hub_app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "batch/open_batches.h"
#include "dde/dde.h"
#include "net/tcp_socket.h"
#include "pipe/pipe.h"
#include "plugin_builder/sample.h"
#include "plugins/plugin_tables.h"
#include "registry/registry.h"
#include "routines/hub_routines.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/batch_list_window.h"
#include "shared/plugin_file.h"
#include "tests/base_fixture.h"
#include "tests/hub_fixture.h"
#include "tests/script_fixture.h"
#include "transaction/transaction.h"
#include "windows/hub_batches.h"

namespace orlen::testing {
namespace {

struct RecordingUi : HubUi {
    void AppendLogLine(const std::string& line) override { lines.push_back(line.substr(15)); }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
    CBatchListDialog* BatchListForm() override { return form; }
    std::vector<std::string> lines;
    CBatchListDialog* form = nullptr;
};

std::uint16_t FreePort() {
    net::UiLoop loop;
    net::TcpListener probe(loop);
    EXPECT_EQ(probe.Listen(0), 0);
    return probe.LocalPort();
}

class HubAppTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        registry::set_root(Path("registry"));
        npipe::set_root_folder(Path("pipes"));
        dde::set_name_folder(Path("dde"));
        FreePluginResources();
    }
    void TearDown() override {
        if (app) app->ExitInstance();
        app.reset();
        FreePluginResources();
        registry::set_root("");
        npipe::set_root_folder("");
        dde::set_name_folder("");
        EngineTest::TearDown();
    }
    void WritePlugin() {
        std::ofstream(Path(builder::kSampleFileName), std::ios::binary) << builder::SamplePlugin();
    }
    void WriteSetup(std::int32_t port) {
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
        ASSERT_TRUE(LoadGlobalOptions());
        SetWord(GlobalOptions(), 14, builder::kSampleAgency);
        SetLong(GlobalOptions(), kGlobalHubPort, port);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        SetupFile().Close();
    }
    bool Start() {
        app = std::make_unique<CHubApp>(ui, HubProfile(), loop);
        return app->InitInstance(folder);
    }

    net::UiLoop loop;
    RecordingUi ui;
    std::unique_ptr<CHubApp> app;
};

TEST_F(HubAppTest, ThePortOfTheGlobalOptionsWinsElseTheProfilesIsCopiedIn) {
    WritePlugin();
    const std::uint16_t own = FreePort();
    WriteSetup(own);
    HubProfile().write_int("Sockets", "WellKnowPort", FreePort());
    ASSERT_TRUE(Start()) << (boxes.empty() ? std::string() : boxes.back().text);
    EXPECT_EQ(app->ListeningPort(), own);
    EXPECT_EQ(ui.Count("<HUB READY>"), 1);
    app->ExitInstance();
    app.reset();
    ResetEngineState();
    E().programFolder = folder;

    const std::uint16_t profiled = FreePort();
    HubProfile().write_int("Sockets", "WellKnowPort", profiled);
    WriteSetup(0);
    ui.lines.clear();
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->ListeningPort(), profiled);
    EXPECT_EQ(Long(GlobalOptions(), kGlobalHubPort), profiled);
    EXPECT_EQ(ui.Count("<HUB READY>"), 1);
    // The end: statistics, then the last line.
    app->ExitInstance();
    ASSERT_FALSE(ui.lines.empty());
    EXPECT_EQ(ui.lines.back(), "Hub shutdown");
    EXPECT_EQ(ui.Count("Orlenta*Hub Statistics:"), 1);
}

// A batch the engine reports reaches the batch list window as the list's own batch; one
// reported from a worker that is gone by the UI thread's turn is left alone.
TEST_F(HubAppTest, ChangedBatchesReachTheBatchListWindowOnlyWhileTheyStand) {
    WritePlugin();
    WriteSetup(FreePort());
    ASSERT_TRUE(Start());
    HubBatchSource source;
    CBatchListDialog form(source, true);
    form.OnInitDialog();
    ui.form = &form;
    CWorkStation* station = FirstWorkStation();
    ASSERT_NE(station, nullptr);
    CBatch* open = station->TakeBatch();
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(form.Rows().size(), 1u);
    EXPECT_NE(form.Rows()[0].batch, open) << "the list's batch, which outlives the open one";
    EXPECT_EQ(form.Rows()[0].batch, ListedBatchFor(open));
    EXPECT_EQ(form.Rows()[0].image, kBatchListOpenImage);

    auto gone = std::make_unique<CBatch>(static_cast<CBatchList*>(nullptr));
    CBatch* stale = gone.get();
    std::thread([&] { app->ShowBatchInList(stale); }).join();
    gone.reset();
    for (int i = 0; i < 3; ++i) loop.Poll();
    EXPECT_EQ(form.Rows().size(), 1u);
    ui.form = nullptr;
    form.OnDestroy();
}

TEST_F(HubAppTest, WithoutAPlugInTheHubDoesNotStart) {
    WriteSetup(FreePort());
    EXPECT_FALSE(Start());
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("network"), std::string::npos) << boxes.back().text << "/" << boxes.front().text;
    EXPECT_EQ(ui.Count("<HUB READY>"), 0);
}

TEST_F(HubAppTest, AFailingSettlementIsTriedOnceMorePerRetryHalfAMinuteApart) {
    WritePlugin();
    WriteSetup(FreePort());
    ASSERT_TRUE(Start());
    SetWord(ServerSettings(), 104, 3);
    app->lineFactory = [] { return new ScriptedLine; };
    CWorkStation* station = FirstWorkStation();
    ASSERT_NE(station, nullptr);
    CBatch* batch = station->TakeBatch();
    ASSERT_NE(batch, nullptr);
    CTransaction sale(station, batch);
    sale.SetText(txn::kAccount, txn::kAccountSlot, "4111111111111111", 16);
    sale.SetAmount(txn::kTotal, 5.0);
    sale.SetField16(txn::kType, kTypeSale);
    sale.SetField16(txn::kStatus, kStatusApproved);
    ASSERT_NE(batch->AddTransaction(&sale), nullptr);
    batch->PostHubEvent(0, 0);

    std::vector<std::uint32_t> runs;
    for (int step = 0; step < 400 && runs.size() < 5; ++step) {
        const int before = ui.Count(" settlement failed -- ");
        app->OnIdle(0);
        app->WaitForWorker();
        loop.Poll();
        app->OnIdle(0);
        loop.Poll();
        if (ui.Count(" settlement failed -- ") > before) runs.push_back(GetTicks());
        if (HubQueue().Count() == 0 && step > 0) break;
        win32::clock::advance_ms(5000);
    }
    ASSERT_EQ(runs.size(), 4u);
    for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_GE(runs[i] - runs[i - 1], 1800u);
    EXPECT_EQ(ui.Count("Settlement incomplete. Host says: "), 4);
    EXPECT_EQ(ui.Count("Take corrective action with Orlenta*Client"), 4);
    EXPECT_EQ(HubQueue().Count(), 0);
}

TEST_F(HubAppTest, AStationsSettleIsAnsweredWithTheSettledBatch) {
    WritePlugin();
    std::ofstream(Path("HUB.PLG"), std::ios::binary) << HubReplyLayouts();
    WriteSetup(FreePort());
    ASSERT_TRUE(Start());
    auto* station = new CWorkStationLink;
    station->identity[0] = 127;
    station->identity[3] = 1;
    std::memcpy(station->identity + 4, "WS1", 3);
    station->stationNumber = 1001;
    station->context[1] = GetMerchantRecord(kFirstMerchantId);
    station->context[3] = GetServicesSettings(kFirstServicesId);
    AddWorkStation(station);
    station->ServicesRecord()[101] = 1;
    ASSERT_NE(station->TakeBatch(), nullptr);
    std::vector<std::string> replies;
    auto request = std::make_unique<CHubRequest>();
    request->workstation = request->rights = station;
    request->replyFunction = [&](CHubRequest&, const Byte* text, int length) {
        replies.emplace_back(reinterpret_cast<const char*>(text), std::size_t(length));
        return length;
    };
    const std::string settle = "KifaIS002031\t\x1E";
    CHubRequest::Dispatch(std::move(request), reinterpret_cast<const Byte*>(settle.data()),
                          settle.size());
    EXPECT_TRUE(replies.empty()) << "answered once settled";
    for (int i = 0; i < 10 && replies.empty(); ++i) {
        app->OnIdle(0);
        app->WaitForWorker();
        loop.Poll();
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].rfind("KifaRS002031\tNAME=", 0), 0u) << replies[0];
    EXPECT_EQ(ui.Count("Settlement complete."), 1);
    EXPECT_EQ(station->CurrentBatch(), nullptr) << "the settled batch is closed";
}

// A line whose call waits until the hub aborts it, then starts another that waits again.
struct StuckLine : ScriptedLine {
    bool Open() override {
        std::atomic_ref<std::int32_t> keepRunning(E().keepRunning);
        keepRunning = -1;
        for (int call = 0; call < 2; ++call) {
            while (keepRunning.load() != 0) std::this_thread::yield();
            if (call == 0) keepRunning = -1;
        }
        return false;
    }
};

TEST_F(HubAppTest, ShutdownAbortsTheLineAgainUntilTheWorkerHasEnded) {
    WritePlugin();
    WriteSetup(FreePort());
    ASSERT_TRUE(Start());
    app->lineFactory = [] { return new StuckLine; };
    CWorkStation* station = FirstWorkStation();
    ASSERT_NE(station, nullptr);
    CBatch* batch = station->TakeBatch();
    ASSERT_NE(batch, nullptr);
    auto* sale = new CTransaction(station, batch);
    sale->SetText(txn::kAccount, txn::kAccountSlot, "4111111111111111", 16);
    sale->SetAmount(txn::kTotal, 5.0);
    AddWaitingTransaction(PrimaryAgency(), sale);
    app->OnIdle(0);
    ASSERT_EQ(Hub().status, kHubAuthorizing);
    app->ExitInstance();
    EXPECT_GE(app->LinesAborted(), 2) << "once at the start, again after ten seconds";
    EXPECT_EQ(Hub().workers, 0);
    EXPECT_EQ(ui.Count("Connection aborted by administrator"), 1);
    EXPECT_EQ(ui.lines.back(), "Hub shutdown");
}

}  // namespace
}  // namespace orlen::testing
