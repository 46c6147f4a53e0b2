#include "client_batch_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "batch/open_batches.h"
#include "client_app.h"
#include "client_ui.h"
#include "setup_pages.h"
#include "host.h"
#include "hub_peer.h"
#include "net/ui_loop.h"
#include "setup/batch.h"
#include "setup/setup_file.h"
#include "shared/batch_list_window.h"
#include "shared/export_dialog.h"
#include "shared/plugin_file.h"
#include "win32/clock.h"
#include "win32/message_box.h"

namespace orlen {
namespace {

// A wait for the peer's exchange, in platform time: each round of the loop moves the clock 50 ms
// and waits a few real ms, so a loaded machine takes many rounds. The limit is generous, and
// short of the ten-minute header timer.
constexpr std::int64_t kWaitMs = 300000;

// The batch list window as the program makes it, without its toolkit window.
class ListUi : public ClientUi {
  public:
    bool CreateMainFrame() override { return true; }
    bool MainFrameExists() override { return true; }
    bool RunSetupSheet(ClientSetupSheet&) override { return false; }
    bool IsBatchListOpen() override { return form != nullptr; }
    void ShowBatchList() override {
        ++shown;
        form = std::make_unique<CBatchListDialog>(source, false);
        form->OnInitDialog();
        form->OnComboChanged(0);
    }
    void RestoreBatchList() override { ++restored; }
    void CloseBatchList() override {
        if (form) form->OnDestroy();
        form.reset();
    }
    CBatchListDialog* BatchListForm() override { return form.get(); }
    bool ChooseMerchant(std::string& name) override {
        if (chosen.empty()) return false;
        name = chosen;
        return true;
    }
    std::string chosen;
    bool RunExportDialog(CExportBatchDlg& dialog, std::uint8_t& separator, std::uint8_t& quote) override {
        return exportDialog && exportDialog(dialog, separator, quote);
    }
    std::function<bool(CExportBatchDlg&, std::uint8_t&, std::uint8_t&)> exportDialog;

    ClientBatchSource source;
    std::unique_ptr<CBatchListDialog> form;
    int shown = 0, restored = 0;
};

std::string BatchRecord(int n) {
    return "  send KifaRD002031\\tBNUM=" + std::to_string(n) + "\\tBNAM=B" + std::to_string(n) +
           "\\tBSTA=1\\tBCIT=0\\tBCAM=0.00\\t\\x1e\n";
}

class ClientBatchListTest : public ::testing::Test {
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
        net::UiLoop::Main().SetPumpHook([] { win32::clock::advance_ms(50); });
        previousBoxes = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return win32::default_button_answer(r.style);
        });
    }
    void TearDown() override {
        ui.CloseBatchList();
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
    // A hub that grants batch lists and settling and answers the rules after.
    void Start(const std::string& rules) {
        hubpeer::Rules parsed;
        ASSERT_TRUE(hubpeer::ParseRules(
            "on KifaIA000000\\tLOGON\n"
            "  send KifaIA000000\\tOPTIONS\\tSETTLEOK\\tBATCHESOK\\tTRANSOK\\t\\x1e\n"
            "  send KifaRA000000\\tLOGON\\t\\x1e\n" + rules,
            parsed));
        peer = std::make_unique<hubpeer::HubPeer>(net::UiLoop::Main(), parsed);
        ASSERT_EQ(peer->Listen(0), 0);
        registry::Profile profile = ClientProfile();
        profile.write_int("NetworkID", "port", peer->Port());
        profile.write_string("NetworkID", "IPAddr", "127.0.0.1");
        ASSERT_EQ(SetupFile().Open(folder + "Setup.orl"), 0);
        SetupFile().Close();
        app = std::make_unique<CClientApp>(ui, ClientProfile());
        ASSERT_TRUE(app->InitInstance(folder)) << (boxes.empty() ? "" : boxes.back());
        ASSERT_TRUE(RunUntil([&] { return app->IsShowBatchesEnabled(); }));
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
    int ConnectionWith(const std::string& record) {
        for (int i = 1; i <= peer->Connections(); ++i)
            for (const std::string& r : peer->Received(i))
                if (r == record) return i;
        return 0;
    }

    std::string start, folder;
    ListUi ui;
    std::unique_ptr<hubpeer::HubPeer> peer;
    std::unique_ptr<CClientApp> app;
    std::vector<std::string> boxes;
    win32::MessageBoxHandler previousBoxes;
};

TEST_F(ClientBatchListTest, ShowBatchesPagesThroughTheHubsBatchesOnOneConnection) {
    std::string rules = "on KifaID002031\\t1\\t5\\t\n";
    for (int n = 1; n <= 4; ++n) rules += BatchRecord(n);
    rules += "  send KifaRD002031\\tNOTAUTH\\t\\x1e\n";
    rules += "on KifaID002031\\t6\\t5\\t\n";
    for (int n = 6; n <= 10; ++n) rules += BatchRecord(n);
    rules += "on KifaID002031\\t11\\t5\\t\n" + BatchRecord(11) + BatchRecord(12) +
             "  send KifaRD002031\\tEOF\\x1e\n";
    Start(rules);
    app->OnShowBatches();
    ASSERT_TRUE(RunUntil([&] { return ui.form->Rows().size() == 11; })) << ui.form->CountLabel();
    const int connection = ConnectionWith("KifaID002031\t1\t5\t\x1e");
    ASSERT_GT(connection, 0);
    EXPECT_EQ(peer->Received(connection),
              (std::vector<std::string>{"KifaID002031\t1\t5\t\x1e", "KifaID002031\t6\t5\t\x1e",
                                        "KifaID002031\t11\t5\t\x1e"}));
    EXPECT_EQ(ui.form->CountLabel(), "Total: 11   Shown: 11");
    EXPECT_EQ(ui.form->Rows()[10].texts[0], "B12");
    const int connections = peer->Connections();
    app->OnShowBatches();
    EXPECT_EQ(ui.restored, 1);
    EXPECT_EQ(ui.shown, 1);
    EXPECT_EQ(peer->Connections(), connections);
}

TEST_F(ClientBatchListTest, DeletingAsksTheHubAndItsAnswerTakesTheRowAway) {
    Start("on KifaID002031\\t1\\t5\\t\n" + BatchRecord(12) + BatchRecord(13) +
          "  send KifaRD002031\\tEOF\\x1e\n"
          "on KifaIB000000\\tDELETE\n"
          "  send KifaRB000000\\tDELETE\\tB12\\t\\x1e\n");
    app->OnShowBatches();
    ASSERT_TRUE(RunUntil([&] { return ui.form->Rows().size() == 2; }));
    ui.form->OnRowClick(0);
    ASSERT_TRUE(ui.form->ButtonEnabled(kListButtonDelete));
    ui.form->OnDelete();
    EXPECT_TRUE(Arrived(1, "KifaIB000000\tDELETE\tB12\x1e"));
    ASSERT_TRUE(RunUntil([&] { return ui.form->Rows().size() == 1; })) << [&] {
        std::string log;
        for (const auto& line : peer->Log()) log += line + "\n";
        return log;
    }();
    EXPECT_EQ(ui.form->Rows()[0].texts[0], "B13");
    EXPECT_EQ(ui.form->CountLabel(), "Total: 1   Shown: 1");
    // Open asks the hub on the session.
    ui.form->OnRowClick(0);
    ui.form->OnOpenBatch();
    EXPECT_TRUE(Arrived(1, "KifaIB000000\tOPEN\tB13\t\t\x1e"));
}

TEST_F(ClientBatchListTest, ADeleteWithoutASessionAsksNothing) {
    CClientBatchList list;
    CBatch batch;
    batch.record[kBatchName] = 3;
    std::memcpy(batch.record + kBatchName + 1, "B12", 3);
    EXPECT_FALSE(list.DeleteBatch(&batch));
    EXPECT_TRUE(list.RewriteBatchRecord(&batch));
    EXPECT_EQ(list.ReadNextBatch(), nullptr);
}

TEST_F(ClientBatchListTest, TheMerchantChooserListsTheHubsMerchantsAndLogsOnAsTheChosenOne) {
    Start("on KifaIA000000\\tMERCHANTS\n"
          "  send KifaRA000000\\tM2\\tX\\x1e\n"
          "  send KifaRA000000\\tM1\\t\\x1e\n");
    app->SetStationName("M2");
    CChooseMerchantDlg dialog(app->StationName());
    dialog.OnInitDialog(app->Address());
    ASSERT_TRUE(RunUntil([&] { return dialog.Names().size() == 2; }));
    EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(dialog.Selected(), 1);  // the current name, selected as it arrived
    dialog.OnSelChange(0);
    EXPECT_EQ(dialog.chosen, "M1");
    dialog.OnSelChange(1);
    EXPECT_EQ(dialog.chosen, "M2");
    EXPECT_GT(ConnectionWith("KifaIA000000\tMERCHANTS\t\x1e"), 1);
    // The chosen merchant logs on anew.
    ui.chosen = "M1";
    app->OnSwitchMerchant();
    EXPECT_TRUE(RunUntil([&] { return ConnectionWith("KifaIA000000\tLOGON\tM1\x1e") > 0; }));
}

TEST_F(ClientBatchListTest, TheExportDialogEditsThisExportsListAndRemembersItOnlyWhenAsked) {
    Start("");
    int fullSize = 0;
    const std::uint8_t* full = GetPluginResource("Eitl", 1, &fullSize);
    ASSERT_NE(full, nullptr);
    ExportSettings settings;
    settings.fullList.assign(full, full + fullSize);
    settings.separator = ',';
    ui.exportDialog = [](CExportBatchDlg& dialog, std::uint8_t& separator, std::uint8_t& quote) {
        dialog.MoveAll();
        dialog.separatorText = "T";
        return dialog.OnExport(separator, quote);
    };
    ASSERT_TRUE(GetHost().DoExportBatchDialog(settings));
    ASSERT_EQ(settings.items.size(), std::size_t(fullSize));
    EXPECT_EQ(settings.items[0], 6);
    EXPECT_EQ(settings.separator, 'T');
    EXPECT_EQ(SetupFile().GetResource("Eitl", 2, nullptr), nullptr);
    // Remember This List after Clear All stores the whole buffer with no entries.
    ui.exportDialog = [](CExportBatchDlg& dialog, std::uint8_t&, std::uint8_t&) {
        dialog.ClearAll();
        dialog.OnRemember();
        return false;
    };
    EXPECT_FALSE(GetHost().DoExportBatchDialog(settings));
    std::int32_t size = 0;
    const Byte* saved = SetupFile().GetResource("Eitl", 2, &size);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(size, fullSize);
    EXPECT_EQ(saved[0] | saved[1] << 8, 0);
}

TEST_F(ClientBatchListTest, NoHubMeansNoMerchantsAndNoBatches) {
    Start("");
    peer.reset();
    CChooseMerchantDlg dialog("M1");
    dialog.OnInitDialog(app->Address());
    EXPECT_TRUE(dialog.Names().empty());
    CBatchListDownload batches(app->Address());
    EXPECT_FALSE(batches.Start());
    EXPECT_EQ(std::vector<std::string>(boxes.end() - 2, boxes.end()),
              (std::vector<std::string>{"Unable to retrieve merchant information.",
                                        "Unable to retrieve batches from Orlenta*Hub.  Insure the hub "
                                        "is running and all network connections are in place."}));
}

}  // namespace
}  // namespace orlen
