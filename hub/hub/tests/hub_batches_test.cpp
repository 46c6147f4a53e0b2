// The hub's side of the batch list window as models: the rows of the engine's batches with the
// hub's combo, open image and Who column, Choose WorkStation and opening for a workstation,
// exporting through the default workstation, and a changed batch reaching the window.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "routines/station_records.h"
#include "setup/batch.h"
#include "setup/workstation.h"
#include "tests/hub_fixture.h"
#include "win32/message_box.h"
#include "windows/hub_batches.h"

namespace orlen::testing {
namespace {

class HubBatchesTest : public HubTest {
  protected:
    void SetUp() override {
        HubTest::SetUp();
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return win32::default_button_answer(r.style);
        });
        ASSERT_TRUE(OpenBatchIndex());
    }
    void TearDown() override {
        win32::set_message_box_handler({});
        HubTest::TearDown();
    }
    // WS1's batch, opened and closed again: a batch of the list that no workstation has open.
    CBatch* ClosedBatch() {
        CBatch* open = Station("WS1")->TakeBatch();
        EXPECT_NE(open, nullptr);
        if (open == nullptr) return nullptr;
        const std::string name = S(open->Name());
        for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s))
            CloseWorkStationBatch(s);
        Byte pname[32];
        pname[0] = Byte(name.size());
        std::memcpy(pname + 1, name.data(), name.size());
        EXPECT_EQ(FindBatchByName(pname), nullptr);
        return BatchList()->FindByName(pname);
    }
    std::vector<std::string> boxes;
};

TEST_F(HubBatchesTest, TheHubsRowsFilterByOpenNameAndNameTheWorkStation) {
    CBatch* open = Station("WS1")->TakeBatch();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(IndexedBatchCount(), 1);
    HubBatchSource source;
    CBatchListDialog form(source, true);
    form.OnInitDialog();
    EXPECT_EQ(form.ComboEntries(), (std::vector<std::string>{"All", "Closed", "Open"}));
    ASSERT_EQ(form.Rows().size(), 1u);
    const BatchListRow& row = form.Rows()[0];
    EXPECT_EQ(row.image, kBatchListOpenImage);
    EXPECT_EQ(row.texts[0], S(open->Name()));
    EXPECT_EQ(row.texts[2], "M1") << "the merchant account's batch, which its stations share";
    form.OnRowClick(0);
    EXPECT_TRUE(form.ButtonEnabled(kListButtonOpen));
    EXPECT_FALSE(form.ButtonEnabled(kListButtonDelete)) << "an open batch is not deleted";

    form.OnComboChanged(1);
    EXPECT_TRUE(form.Rows().empty());
    form.OnComboChanged(2);
    EXPECT_EQ(form.Rows().size(), 1u);

    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) CloseWorkStationBatch(s);
    form.Refill();
    EXPECT_TRUE(form.Rows().empty()) << "no longer open";
    form.OnComboChanged(1);
    ASSERT_EQ(form.Rows().size(), 1u);
    EXPECT_NE(form.Rows()[0].image, kBatchListOpenImage);
    form.OnRowClick(0);
    EXPECT_TRUE(form.ButtonEnabled(kListButtonDelete));
    form.OnDestroy();
    EXPECT_EQ(BatchList()->inUse, 0);
}

TEST_F(HubBatchesTest, ChooseWorkStationListsOnlyStationsWithoutABatchAndOpensForTheChosen) {
    CBatch* listed = ClosedBatch();
    ASSERT_NE(listed, nullptr);
    CChooseWorkStationDlg choose(listed);
    std::vector<std::string> names;
    for (const auto& row : choose.rows) names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"WS1", "WS2"})) << "the merchant account is not listed";
    EXPECT_EQ(choose.selected, 0);
    EXPECT_TRUE(choose.OkEnabled());

    EXPECT_EQ(OpenBatchForWorkStation(listed, [](CChooseWorkStationDlg&) { return false; }), nullptr);
    EXPECT_EQ(FindBatchByName(listed->Name()), nullptr) << "Cancel opens nothing";

    COpenBatch* opened = OpenBatchForWorkStation(listed, [](CChooseWorkStationDlg& d) {
        d.selected = 1;
        return true;
    });
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Station("WS2")->CurrentBatch(), opened);
    EXPECT_EQ(S(Station("WS2")->batchName), S(listed->Name()));
    EXPECT_NE(opened->closedMark, 0) << "the station's next OPEN closes it first";

    // A workstation with the batch open is no longer eligible; with none left, no OK.
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s))
        if (!s->IsMerchantAccount() && s != LocalWorkStation() && !s->IsBatchOpen()) s->AttachBatch(opened);
    CChooseWorkStationDlg none(listed);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.selected, -1);
    EXPECT_FALSE(none.OkEnabled());
}

// The export's dialog and file name, answered.
struct ExportHost : HubHost {
    bool DoExportBatchDialog(ExportSettings&) override { return true; }
    void AskSaveFileName(const Byte*, SaveFileReply& reply) override {
        reply.chosen = 1;
        reply.name[0] = Byte(path.size());
        std::memcpy(reply.name + 1, path.data(), path.size());
    }
    std::string path;
};

TEST_F(HubBatchesTest, ExportOpensAClosedBatchForTheDefaultStationAndGivesEverythingBack) {
    CBatch* listed = ClosedBatch();
    ASSERT_NE(listed, nullptr);
    ExportHost exporting;
    SetHost(&exporting);
    // With the default station the engine makes for a hub without one, and with a stand-in.
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "default station" : "stand-in");
        CWorkStation own;
        if (local) SetLocalWorkStation(&own);
        exporting.path = Path(local ? "local.txt" : "standin.txt");
        EXPECT_TRUE(ExportHubBatch(listed));
        EXPECT_TRUE(std::filesystem::exists(exporting.path));
        EXPECT_EQ(FindBatchByName(listed->Name()), nullptr) << "closed again";
        EXPECT_EQ(own.MerchantRecord(), nullptr) << "its links are its own again";
        EXPECT_EQ(own.CurrentBatch(), nullptr);
        SetLocalWorkStation(nullptr);
    }
    SetHost(&host);
}

TEST_F(HubBatchesTest, AChangedBatchIsShownAsTheListsBatchAndAGoneOneNotAtAll) {
    CBatch* open = Station("WS1")->TakeBatch();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(IsLiveBatch(open));
    CBatch* listed = ListedBatchFor(open);
    ASSERT_NE(listed, nullptr);
    EXPECT_NE(listed, open) << "the window keeps the list's batch";
    EXPECT_EQ(ListedBatchFor(listed), listed);
    CBatch stray(static_cast<CBatchList*>(nullptr));
    EXPECT_FALSE(IsLiveBatch(&stray));
    EXPECT_FALSE(IsLiveBatch(nullptr));
}

}  // namespace
}  // namespace orlen::testing
