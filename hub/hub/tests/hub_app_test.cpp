// The hub application's start-up, idle loop and shutdown on the test's own loop: which port it
// listens on, what a start without a plug-in does, a settlement that keeps failing, and the
// order of the end.
#include "app/hub_app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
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
#include "plugin_builder/plugin_builder.h"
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

// A sale of 5.00 on the test card.
void FillSale(CTransaction& sale) {
    sale.SetText(txn::kAccount, txn::kAccountSlot, "4111111111111111", 16);
    sale.SetAmount(txn::kTotal, 5.0);
    sale.SetField16(txn::kType, kTypeSale);
}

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
    FillSale(sale);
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
        for (int call = 0; call < 2; ++call) {
            while (!aborted.load()) std::this_thread::yield();
            if (call == 0) aborted = false;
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

// North dials out with script 2, which sends "D" (for each queued transaction when `loops`,
// else once, leaving them queued), and settles with script 3, which sends "S1" and then "S2".
void WriteCallingPlugin(const std::string& path, bool loops) {
    builder::AgencyEntry north;
    north.auth_script = 1;
    north.multi_script = 2;
    north.settle_script = 3;
    builder::Script queue;
    if (loops) queue.Words({builder::kForEach, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    queue.Say("D");
    if (loops) queue.EndFor();
    builder::PluginFile file;
    file.Add("AgcY", builder::kSampleAgency, "North", north.bytes())
        .Add("ScrP", 1, "Single", builder::Script().Exit().bytes())
        .Add("ScrP", 2, "Queue", queue.Exit().bytes())
        .Add("ScrP", 3, "Settle", builder::Script().Say("S1").Say("S2").Exit().bytes());
    ASSERT_TRUE(file.Write(path));
}

// What a worker's line sent, and a hold on its first write until the test lets it go on.
struct LineTrace {
    std::mutex lock;
    std::condition_variable changed;
    bool holdsFirstWrite = false;
    bool held = false;
    bool released = false;
    std::string sent;
    // Per write: the station's lock was the writer's, and the station's transaction the one
    // being sent.
    std::vector<bool> underStationLock;
    std::vector<bool> stationOnItsTransaction;
    CWorkStation* station = nullptr;
    CTransaction* sending = nullptr;

    void WaitUntilHeld() {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [this] { return held; });
    }
    void Release() {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }
};

struct TracedLine : ScriptedLine {
    explicit TracedLine(LineTrace& trace) : trace_(trace) {}
    void Write(const std::uint8_t* data, std::int32_t length, int, bool) override {
        std::unique_lock<std::mutex> hold(trace_.lock);
        trace_.sent.append(reinterpret_cast<const char*>(data), std::size_t(length));
        if (trace_.station != nullptr) {
            trace_.underStationLock.push_back(trace_.station->lock.HeldByCaller());
            trace_.stationOnItsTransaction.push_back(trace_.station->CurrentTransaction() ==
                                                     trace_.sending);
        }
        if (!trace_.holdsFirstWrite || trace_.held) return;
        trace_.held = true;
        trace_.changed.notify_all();
        trace_.changed.wait(hold, [this] { return trace_.released; });
    }
    LineTrace& trace_;
};

CTransaction* NewSale(CWorkStation* station, CBatch* batch) {
    auto* sale = new CTransaction(station, batch);
    FillSale(*sale);
    return sale;
}

TEST_F(HubAppTest, ASettlementRunsOnWhenADialOutOrTheUisProgressWindowEndsBesideIt) {
    WriteCallingPlugin(Path(builder::kSampleFileName), false);
    WriteSetup(FreePort());
    ASSERT_TRUE(Start());
    LineTrace settling;
    settling.holdsFirstWrite = true;
    app->lineFactory = [&settling] { return new TracedLine(settling); };
    CWorkStation* station = FirstWorkStation();
    ASSERT_NE(station, nullptr);
    CBatch* batch = station->TakeBatch();
    ASSERT_NE(batch, nullptr);
    CTransaction settled(station, batch);
    FillSale(settled);
    settled.SetField16(txn::kStatus, kStatusApproved);
    ASSERT_NE(batch->AddTransaction(&settled), nullptr);
    batch->PostHubEvent(0, 0);
    app->OnIdle(0);
    ASSERT_EQ(Hub().status, kHubSettling);
    settling.WaitUntilHeld();

    // Meanwhile a dial-out runs to its end on a line of its own, and a progress window of the
    // UI thread opens and closes.
    AddWaitingTransaction(PrimaryAgency(), NewSale(station, batch));
    LineTrace dialing;
    TracedLine dialLine(dialing);
    EXPECT_TRUE(DialOutHubAgencies(dialLine));
    EXPECT_EQ(dialing.sent, "D");
    const Byte caption[1] = {0};
    ShowProgressWindow(nullptr, caption, 0);
    CloseProgressWindow();

    settling.Release();
    app->WaitForWorker();
    EXPECT_EQ(settling.sent, "S1S2") << "the settle script was stopped by another's end";
}

TEST_F(HubAppTest, TheDialOutWorkerSendsAStationsTransactionUnderTheStationsLock) {
    WriteCallingPlugin(Path(builder::kSampleFileName), true);
    WriteSetup(FreePort());
    ASSERT_TRUE(Start());
    LineTrace dialing;
    app->lineFactory = [&dialing] { return new TracedLine(dialing); };
    CWorkStation* station = FirstWorkStation();
    ASSERT_NE(station, nullptr);
    CBatch* batch = station->TakeBatch();
    ASSERT_NE(batch, nullptr);
    // The UI thread reads another of the station's records just before.
    CTransaction other(station, batch);
    station->SetCurrentTransaction(&other, other.record);
    CTransaction* sale = NewSale(station, batch);
    dialing.station = station;
    dialing.sending = sale;
    AddWaitingTransaction(PrimaryAgency(), sale);
    app->OnIdle(0);
    ASSERT_EQ(Hub().status, kHubAuthorizing);
    app->WaitForWorker();
    EXPECT_EQ(dialing.sent, "D");
    EXPECT_EQ(dialing.underStationLock, std::vector<bool>{true})
        << "the UI thread could change the station's transaction while it was sent";
    EXPECT_EQ(dialing.stationOnItsTransaction, std::vector<bool>{true});
}

}  // namespace
}  // namespace orlen::testing
