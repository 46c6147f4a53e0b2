#include "client_app.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "batch/open_batches.h"
#include "client_batch.h"
#include "client_ui.h"
#include "setup_pages.h"
#include "hub_peer.h"
#include "link/hub_locator.h"
#include "net/ui_loop.h"
#include "setup/batch.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "win32/timers.h"

namespace orlen {
namespace {

// A wait for the peer's exchange, in platform time: each round of the loop moves the clock 50 ms
// and waits a few real ms, so a loaded machine takes many rounds. The limit is generous, and
// short of the ten-minute header timer.
constexpr std::int64_t kWaitMs = 300000;

// The windows as a test sees them: the setup sheet does what the test asks of it.
std::string PStrText(const Byte* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

class RecorderUi : public ClientUi {
  public:
    bool CreateMainFrame() override {
        events.push_back("frame");
        return frame = true;
    }
    bool MainFrameExists() override { return frame; }
    bool RunSetupSheet(ClientSetupSheet& setup) override {
        events.push_back(setup.IsWizard() ? "wizard" : "sheet");
        return sheet ? sheet(setup.locator) : false;
    }
    void ShowPercentWindow(int low, int high) override {
        events.push_back("percent " + std::to_string(low) + "-" + std::to_string(high));
    }
    void ShowBatchList() override { events.push_back("batch list"); }
    bool HasProgressWindow() override { return progress; }
    void CreateProgressWindow(const std::string&) override { progress = true; }
    void DestroyProgressWindow() override { progress = false; }

    bool frame = false;
    bool progress = false;
    std::vector<std::string> events;
    std::function<bool(CHubLocator&)> sheet;
};

class ClientAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEngineState();
        char cwd[PATH_MAX];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        start = cwd;
        std::string pattern = (std::filesystem::temp_directory_path() / "orlen-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
        std::filesystem::create_directory(folder + "registry");
        ::setenv("ZOV_REGISTRY_ROOT", (folder + "registry").c_str(), 1);
        std::filesystem::copy_file(CLIENT_PLUGIN, folder + "CLIENT.PLG");
        win32::clock::use_manual({2003, 1, 5, 14, 7, 9, 0});
        // Time goes on while the program waits in the loop (its logoff waits 2000 ms).
        net::UiLoop::Main().SetPumpHook([] { win32::clock::advance_ms(50); });
        previousBoxes = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return win32::default_button_answer(r.style);
        });
    }
    void TearDown() override {
        if (app) app->ExitInstance();
        app.reset();
        peer.reset();
        net::UiLoop::Main().SetPumpHook(nullptr);
        CloseAllOpenBatches();
        SetupFile().Close();
        FreePluginResources();
        ResetEngineState();
        win32::set_message_box_handler(previousBoxes);
        win32::clock::use_real();
        ::unsetenv("ZOV_REGISTRY_ROOT");
        ASSERT_EQ(::chdir(start.c_str()), 0);
        std::filesystem::remove_all(folder);
    }

    void StartPeer(const std::string& rules, std::uint16_t port = 0) {
        hubpeer::Rules parsed;
        ASSERT_TRUE(hubpeer::ParseRules(rules, parsed));
        peer = std::make_unique<hubpeer::HubPeer>(net::UiLoop::Main(), parsed);
        ASSERT_EQ(peer->Listen(port), 0);
    }
    // The profile points at the peer; a Setup.orl is there unless the test wants a first start.
    void Start(bool withSetup = true) {
        registry::Profile profile = ClientProfile();
        profile.write_int("NetworkID", "port", peer->Port());
        profile.write_string("NetworkID", "IPAddr", "127.0.0.1");
        if (withSetup) {
            ASSERT_EQ(SetupFile().Open(folder + "Setup.orl"), 0);
            SetupFile().Close();
        }
        app = std::make_unique<CClientApp>(ui, ClientProfile());
        ASSERT_TRUE(app->InitInstance(folder)) << (boxes.empty() ? "" : boxes.back());
    }
    bool RunUntil(const std::function<bool()>& done) {
        return net::UiLoop::Main().RunUntil(done, kWaitMs);
    }
    bool Arrived(int connection, const std::string& record) {
        return RunUntil([&] {
            for (const std::string& r : peer->Received(connection))
                if (r == record) return true;
            return false;
        });
    }
    // On a connection after the first `after`.
    bool ArrivedAfter(int after, const std::string& record) {
        return RunUntil([&] {
            for (int i = after + 1; i <= peer->Connections(); ++i)
                for (const std::string& r : peer->Received(i))
                    if (r == record) return true;
            return false;
        });
    }
    bool Shown(const std::string& text) {
        return RunUntil([&] {
            for (const std::string& b : boxes)
                if (b == text) return true;
            return false;
        });
    }
    void Tick(int ms) {
        win32::clock::advance_ms(ms);
        win32::timers::run_due();
    }

    std::string start, folder;
    RecorderUi ui;
    std::unique_ptr<hubpeer::HubPeer> peer;
    std::unique_ptr<CClientApp> app;
    std::vector<std::string> boxes;
    win32::MessageBoxHandler previousBoxes;
};

constexpr const char* kLogon = "KifaIA000000\tLOGON\t\x1e";
constexpr const char* kHeader = "KifaID002031\t0\t1\t\x1e";
constexpr const char* kGrant =
    "on KifaIA000000\\tLOGON\n"
    "  send KifaIA000000\\tOPTIONS\\tTRANSOK\\t\\x1e\n"
    "  send KifaRA000000\\tLOGON\\t\\x1e\n";

TEST_F(ClientAppTest, AFirstStartRunsTheWizardBeforeTheLogonAndItsCancelStillLogsOn) {
    StartPeer(kGrant);
    int connectionsAtSheet = -1;
    ui.sheet = [&](CHubLocator&) {
        connectionsAtSheet = peer->Connections();
        return false;
    };
    Start(false);
    EXPECT_EQ(ui.events, (std::vector<std::string>{"frame", "wizard"}));
    EXPECT_EQ(connectionsAtSheet, 0);
    EXPECT_TRUE(Arrived(1, kLogon));
    EXPECT_TRUE(Arrived(2, kHeader)) << "the LOGON reply reloads the batch";
    EXPECT_TRUE(std::filesystem::exists(folder + "Setup.orl"));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "transact"));
    EXPECT_EQ(app->HubSessionState(), kSessionLoggedOn);
    EXPECT_TRUE(app->TransOk());
    EXPECT_FALSE(app->IsShowBatchesEnabled());
    EXPECT_TRUE(app->IsFrameTimerSet(kHeaderTimer));
}

TEST_F(ClientAppTest, SetupLogsOnAgainOnlyWhenTheHubAddressChanged) {
    struct Case {
        const char* what;
        std::function<void(CHubLocator&)> edit;
        bool ok;
        bool again;
    };
    const Case cases[] = {
        {"another address", [](CHubLocator& l) { l.hostText = "localhost"; }, true, true},
        {"another port alone", [](CHubLocator& l) { l.port = std::uint16_t(l.port + 1); }, true,
         false},
        {"cancel", [](CHubLocator& l) { l.hostText = "localhost"; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartPeer(kGrant);
        Start();
        ASSERT_TRUE(Arrived(1, kLogon));
        const HubAddress before = app->Address();
        const std::string savedName = ClientProfile().get_string("NetworkID", "Name");
        const int port = app->Port();
        ui.sheet = [&](CHubLocator& locator) {
            c.edit(locator);
            return c.ok && locator.OnKillActive();
        };
        app->OnSetup();
        const auto logons = [&] {
            int n = 0;
            for (int i = 1; i <= peer->Connections(); ++i)
                for (const std::string& r : peer->Received(i)) n += r == kLogon;
            return n;
        };
        // Long enough for a logon to arrive: the loop's rounds move the clock.
        net::UiLoop::Main().RunUntil([&] { return logons() > 1; }, 2000);
        EXPECT_EQ(logons(), c.again ? 2 : 1) << (boxes.empty() ? "" : boxes.back());
        if (c.again) {
            EXPECT_EQ(app->Address().Name(), "localhost");
        }
        if (!c.ok) {
            EXPECT_TRUE(app->Address() == before);
            EXPECT_EQ(app->Port(), port);
            EXPECT_EQ(ClientProfile().get_string("NetworkID", "Name"), savedName);
        }
        app->ExitInstance();
        app.reset();
        peer.reset();
        CloseAllOpenBatches();
        SetupFile().Close();
        FreePluginResources();
        ResetEngineState();
        ASSERT_EQ(::chdir(start.c_str()), 0);
    }
}

TEST_F(ClientAppTest, ALostSessionIsReportedAndRetriedEveryTenSecondsUntilTheHubReturns) {
    // The first session is closed at once; the next ones stay.
    StartPeer(std::string(kGrant) + "  close\n" + kGrant);
    Start();
    ASSERT_TRUE(Shown("Orlenta*Hub has just shut down."));
    // The reconnection right away finds the peer again, which closes once more.
    ASSERT_TRUE(ArrivedAfter(1, kLogon));
    const std::uint16_t port = peer->Port();
    peer.reset();
    ASSERT_TRUE(RunUntil([&] { return app->IsFrameTimerSet(kReconnectTimer); }));
    Tick(10000);
    EXPECT_EQ(app->SessionSocket(), nullptr) << "refused again: still no session";
    StartPeer(kGrant, port);
    Tick(9000);
    EXPECT_EQ(peer->Connections(), 0) << "not before the tick";
    Tick(1000);
    EXPECT_TRUE(ArrivedAfter(0, kLogon));
    EXPECT_TRUE(RunUntil([&] { return app->HubSessionState() == kSessionLoggedOn; }));
}

TEST_F(ClientAppTest, ClosingACountedBatchIsShownAndTheBatchReloaded) {
    StartPeer(
        std::string(kGrant) +
        "on KifaID002031\\t0\\t1\\t\n"
        "  send KifaRD002031\\tBNUM=12\\tBNAM=Front~12.TRX\\tBSTA=1\\tBCIT=2\\tBCAM=17.34\\t\\x1e\n"
        "on KifaID002011\n"
        "  send KifaRD002011\\tEOF\\x1e\n"
        "push KifaIA000000\\tCLOSE\\x1e after KifaID002031\n");
    Start();
    ASSERT_TRUE(Shown("Orlenta*Hub is closing your batch."));
    // The reload downloads the batch again on a connection of its own.
    bool again = false;
    ASSERT_TRUE(RunUntil([&] {
        int headers = 0;
        for (int i = 2; i <= peer->Connections(); ++i)
            for (const std::string& r : peer->Received(i)) headers += r == kHeader;
        return again = headers >= 2;
    }));
    EXPECT_TRUE(again);
}

TEST_F(ClientAppTest, TheHeaderIsFetchedAgainEveryTenMinutes) {
    StartPeer(kGrant);
    Start();
    ASSERT_TRUE(ArrivedAfter(1, kHeader));
    const int before = peer->Connections();
    Tick(599000);
    EXPECT_EQ(peer->Connections(), before);
    Tick(1000);
    EXPECT_TRUE(ArrivedAfter(before, kHeader));
    const int after = peer->Connections();
    Tick(600000);
    EXPECT_TRUE(ArrivedAfter(after, kHeader)) << "the timer is set again";
}

TEST_F(ClientAppTest, BatchListsNeedTheHubsGrantAndALongIndexShowsTheLoadingWindow) {
    StartPeer(kGrant);
    Start();
    ASSERT_TRUE(Arrived(1, kLogon));
    ASSERT_TRUE(RunUntil([&] { return app->TransOk(); }));
    app->OnFileOpen();
    app->OnShowBatches();
    EXPECT_EQ(std::vector<std::string>(boxes.end() - 2, boxes.end()),
              (std::vector<std::string>{"You are not allowed to see batch lists",
                                        "You are not allowed to view batch lists"}));
    app->SetHubRights(false, true, true);
    struct Case {
        int batches;
        std::vector<std::string> events;
    };
    for (const Case& c : {Case{20, {"batch list"}}, Case{21, {"percent 1-21", "batch list"}}}) {
        SCOPED_TRACE(c.batches);
        {
            std::ofstream index(app->BatchIndexPath(), std::ios::binary | std::ios::trunc);
            index << std::string(std::size_t(c.batches) * 940, '\0');
        }
        ui.events.clear();
        app->OnShowBatches();
        EXPECT_EQ(ui.events, c.events);
    }
}

TEST_F(ClientAppTest, ABatchObjectDownloadsOnceHoweverOftenItIsLoaded) {
    StartPeer(kGrant);
    Start();
    ASSERT_TRUE(ArrivedAfter(1, kHeader));
    app->OnFileNew();
    CBatch* batch = app->Station()->CurrentBatch();
    ASSERT_NE(dynamic_cast<CClientBatch*>(batch), nullptr);
    const int before = peer->Connections();
    EXPECT_TRUE(batch->Load());
    EXPECT_TRUE(batch->Load());
    ASSERT_TRUE(ArrivedAfter(before, kHeader));
    net::UiLoop::Main().RunUntil([] { return false; }, 1000);
    EXPECT_EQ(peer->Connections(), before + 1);
}

TEST_F(ClientAppTest, CancellingTheProgressWindowGivesAnUnansweredLogonUp) {
    StartPeer("on KifaIA000000\\tLOGON\n  pause 100000\n");
    Start();
    ASSERT_TRUE(Arrived(1, kLogon));
    ASSERT_EQ(app->HubSessionState(), kSessionLogonSent);
    CloseProgressWindow();
    app->OnProgressCancelled();
    EXPECT_EQ(app->HubSessionState(), kSessionNone);
    EXPECT_EQ(app->SessionSocket(), nullptr);
    EXPECT_EQ(boxes.back(),
              "Unable to connect with Orlenta *Hub.  Insure the hub is running, all "
              "network hardware is in place, and the correct network identifiers "
              "have been set up.");
    EXPECT_FALSE(app->IsFrameTimerSet(kReconnectTimer)) << "no reconnection";
}

TEST_F(ClientAppTest, TheDownloadedBatchHoldsItsTransactionsOnceThroughThePlugin) {
    StartPeer(
        std::string(kGrant) +
        "on KifaID002031\\t0\\t1\\t\n"
        "  send KifaRD002031\\tBNUM=12\\tBNAM=Front~12.TRX\\tBSTA=1\\tBCIT=2\\tBCAM=17.34\\t\\x1e\n"
        "on KifaID002011\\t1\\t\n"
        "  send "
        "KifaRD002011\\tTYPE=NA\\tPANN=4111111111111111\\tEXPD=1230\\tAMNT=12.34\\tMRCH=Front"
        "\\tSEQN=1\\tAUTH=123456\\tSTAT=1\\tRSPT=APPROVED\\tREFN=000001\\t\\x1e\n"
        "  send KifaRD002011\\tTYPE=NA\\tPANN=4111111111111111\\tEXPD=1230\\tAMNT=5.00\\tMRCH=Front"
        "\\tSEQN=2\\tAUTH=123457\\tSTAT=1\\tRSPT=APPROVED\\tREFN=000002\\t\\x1e\n"
        "  send KifaRD002011\\tEOF\\x1e\n");
    Start();
    const auto headers = [&] {
        int n = 0;
        for (int i = 1; i <= peer->Connections(); ++i)
            for (const std::string& r : peer->Received(i)) n += r == kHeader;
        return n;
    };
    // The header, the transactions, the header again; the connection then goes.
    ASSERT_TRUE(RunUntil([&] { return headers() == 2; }));
    net::UiLoop::Main().RunUntil([] { return false; }, 1000);
    CBatch* batch = app->Station()->CurrentBatch();
    ASSERT_NE(batch, nullptr);
    const auto held = [&] {
        int n = 0;
        for (CTransaction* t = batch->FirstTransaction(); t != nullptr;
             t = batch->NextTransaction(t))
            ++n;
        return n;
    };
    EXPECT_EQ(held(), 2);
    EXPECT_EQ(PairCount(batch->record, kBatchAllItems), 2) << "counted once";
    EXPECT_EQ(PStrText(batch->Name()), "Front~12.TRX");
    // A second download of the same batch adds nothing.
    StartClientDownload(false);
    ASSERT_TRUE(RunUntil([&] { return headers() == 4; }));
    net::UiLoop::Main().RunUntil([] { return false; }, 1000);
    EXPECT_EQ(held(), 2);
    EXPECT_EQ(PairCount(batch->record, kBatchAllItems), 2);
}

TEST_F(ClientAppTest, AnUnknownBatchOpensNoDocument) {
    StartPeer(kGrant);
    Start();
    EXPECT_EQ(app->OpenBatchDocument("Nowhere~1.TRX"), nullptr);
    EXPECT_EQ(boxes.back(),
              "All transaction (*.trx) files must be in  the transactions directory.");
}

}  // namespace
}  // namespace orlen
