#include "common/store_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "forward_client_folder.h"
#include "registry/registry.h"
#include "win32/message_box.h"

namespace {

using fwd::CStoreInfoDlg;
using fwd::CStoreListDlg;
using registry::Hive;

constexpr char kKey[] = "SOFTWARE\\Tessaro\\Store Information\\";

bool HasKey(const std::string& store) {
    for (const std::string& k : registry::subkeys(Hive::LocalMachine, kKey))
        if (k == store) return true;
    return false;
}

void SeedStore(const std::string& name, const std::string& merchant) {
    fwd::CStoreInformation s;
    s.SetStoreName(name);
    s.SetMerchantNumber(merchant);
    s.SetStoreNumber("0001");
    s.SetServerAddress("127.0.0.1");
    s.SetServerPort(1530);
    s.Save();
}

// A dialog run: the texts the user types (control id -> text), then OK or Cancel. OK is pressed
// until the dialog takes it, each refusal recorded with its focus; a refused OK with nothing
// more to type ends the run with Cancel.
struct InfoRun {
    std::map<int, std::string> typed;
    bool ok = true;
};

struct Editor : ::testing::Test {
    explicit Editor(const fwd::StoreEditorStyle& style = fwd::kTellerStoreEditor)
        : dlg(style, [this](CStoreInfoDlg& info) { return RunInfo(info); }) {
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
    }
    ~Editor() override { win32::set_message_box_handler({}); }

    int RunInfo(CStoreInfoDlg& info) {
        info.OnInitDialog();
        shown.push_back(info.Box(fwd::kStoreNameId).GetWindowText() + "|" +
                        info.Box(fwd::kServerPortId).GetWindowText());
        if (runs.empty()) return win32::kIdCancel;
        InfoRun run = runs.front();
        runs.pop_front();
        for (const auto& [id, text] : run.typed) {
            info.Box(id).SetWindowText(text);
            info.OnChange();
        }
        if (!run.ok) return win32::kIdCancel;
        if (info.OnOK()) return win32::kIdOk;
        focus.push_back(info.FocusId());
        return win32::kIdCancel;
    }

    void Select(const std::string& name) {
        for (std::size_t i = 0; i < dlg.Rows().size(); ++i)
            if (dlg.Rows()[i][0] == name) dlg.m_nSelected = static_cast<int>(i);
    }

    testing_support::ClientFolder folder;
    CStoreListDlg dlg;
    std::deque<InfoRun> runs;
    std::vector<std::string> boxes, shown;
    std::vector<int> focus;
    int answer = win32::kIdYes;
};

InfoRun NewStore(const std::string& name, const std::string& merchant = "123456789012") {
    return {{{fwd::kStoreNameId, name}, {1068, merchant}, {1069, "0002"}, {1007, "10.0.0.9"}}};
}

TEST_F(Editor, ADuplicateNameIsRefusedAndTheDialogReopensWithTheValues) {
    SeedStore("Shop", "111111111111");
    dlg.OnInitDialog();
    runs = {NewStore("Shop"), {{}, true}, {{{fwd::kStoreNameId, "Kiosk"}}, true}};
    dlg.OnAdd();
    EXPECT_EQ(boxes, std::vector<std::string>(2, "Please make sure that Store Name is unique."));
    // A new store shows port 1530; the reopened dialogs show what was entered.
    EXPECT_EQ(shown, (std::vector<std::string>{"|1530", "Shop|1530", "Shop|1530"}));
    ASSERT_EQ(dlg.Rows().size(), 2u);
    EXPECT_EQ(dlg.Map().FindStore("Kiosk")->GetServerAddress(), "10.0.0.9");
    EXPECT_EQ(dlg.Map().FindStore("Shop")->GetMerchantNumber(), "111111111111");
    EXPECT_FALSE(HasKey("Kiosk"));  // nothing before the close
    EXPECT_TRUE(dlg.OnClose());
    EXPECT_TRUE(HasKey("Kiosk"));
}

TEST_F(Editor, RequiredBoxesAndThePortAreCheckedInOrderWithTheFocusThere) {
    struct Case {
        std::map<int, std::string> typed;
        const char* box;
        int focus;
    };
    const Case cases[] = {
        {{{1068, "1"}, {1069, "2"}, {1007, "h"}}, "Must Enter a Store Name.", 1004},
        {{{1004, "A"}, {1069, "2"}, {1007, "h"}}, "Must Enter a Store Number.", 1068},
        {{{1004, "A"}, {1068, "1"}, {1007, "h"}}, "Must Enter a Store Number.", 1069},
        {{{1004, "A"}, {1068, "1"}, {1069, "2"}}, "Must Enter a Server Address.", 1007},
        {{{1004, "A"}, {1008, "70000"}}, "Please enter an integer between 0 and 65535.", 1008},
        {{{1004, "A"}, {1008, "x"}}, "Please enter an integer.", 1008},
    };
    for (const Case& c : cases) {
        boxes.clear(), focus.clear();
        runs = {{c.typed, true}};
        dlg.OnAdd();
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(focus, std::vector<int>{c.focus});
        EXPECT_TRUE(dlg.Rows().empty());
        EXPECT_FALSE(dlg.HasChanges());
    }
}

TEST_F(Editor, ARenameSavesAsOldKeyDeletedAndNewKeyWritten) {
    SeedStore("Shop", "111111111111");
    SeedStore("Kiosk", "222222222222");
    dlg.OnInitDialog();
    Select("Shop");
    // Renaming onto another store is refused; Cancel then leaves both as they were.
    runs = {{{{fwd::kStoreNameId, "Kiosk"}}, true}, {{}, false}};
    dlg.OnEdit();
    EXPECT_EQ(dlg.Map().FindStore("Shop")->GetStoreName(), "Shop");
    EXPECT_EQ(dlg.Map().FindStore("Kiosk")->GetMerchantNumber(), "222222222222");
    EXPECT_FALSE(dlg.HasChanges());
    Select("Shop");
    runs = {{{{fwd::kStoreNameId, "Shop 2"}}, true}};
    dlg.OnEdit();
    EXPECT_EQ(dlg.RemovedNames(), std::vector<std::string>{"Shop"});
    EXPECT_TRUE(dlg.OnClose());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Please make sure that Store Name is unique.",
                                               "Do you want to save changes?"}));
    EXPECT_FALSE(HasKey("Shop"));
    EXPECT_TRUE(HasKey("Shop 2"));
    EXPECT_TRUE(HasKey("Kiosk"));
}

TEST_F(Editor, DeleteThenNoKeepsTheKeyAndCancelKeepsTheDialogOpen) {
    SeedStore("Shop", "111111111111");
    SeedStore("Kiosk", "222222222222");
    dlg.OnInitDialog();
    Select("Shop");
    dlg.OnDelete();
    // An edit that changes nothing leaves the mark set by the delete.
    Select("Kiosk");
    runs = {{{}, true}};
    dlg.OnEdit();
    answer = win32::kIdCancel;
    EXPECT_FALSE(dlg.OnClose());
    answer = win32::kIdNo;
    EXPECT_TRUE(dlg.OnClose());
    EXPECT_EQ(dlg.Result(), win32::kIdOk);
    EXPECT_EQ(boxes, std::vector<std::string>(2, "Do you want to save changes?"));
    EXPECT_TRUE(HasKey("Shop"));
}

TEST_F(Editor, TheTellersEscapeEndsWithoutAsking) {
    SeedStore("Shop", "111111111111");
    dlg.OnInitDialog();
    Select("Shop");
    dlg.OnDelete();
    EXPECT_TRUE(dlg.OnCancel());
    EXPECT_EQ(dlg.Result(), win32::kIdCancel);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(HasKey("Shop"));
}

struct DeskEditor : Editor {
    DeskEditor() : Editor(fwd::kStoreDeskEditor) {}
};

TEST_F(DeskEditor, RowsAreTheMapReversedAndEscapeAsks) {
    for (const char* name : {"A", "B", "C", "D"}) SeedStore(name, "1");
    dlg.OnInitDialog();
    std::vector<std::string> mapOrder, rows;
    auto position = dlg.Map().GetFirstStorePosition();
    while (position) mapOrder.push_back(dlg.Map().GetNextStore(position)->GetStoreName());
    for (const auto& row : dlg.Rows()) rows.push_back(row[0]);
    EXPECT_EQ(rows, std::vector<std::string>(mapOrder.rbegin(), mapOrder.rend()));
    EXPECT_EQ(dlg.Rows()[0][4], "1530");
    // StoreDesk's boxes are 1005 and 1006.
    runs = {{{{1004, "E"}, {1005, "9"}, {1006, "8"}, {1007, "h"}}, true}};
    dlg.OnAdd();
    EXPECT_EQ(dlg.Map().FindStore("E")->GetStoreNumber(), "8");
    answer = win32::kIdYes;
    EXPECT_TRUE(dlg.OnCancel());
    EXPECT_EQ(boxes, std::vector<std::string>{"Do you want to save changes?"});
    EXPECT_TRUE(HasKey("E"));
}

struct WebEditor : Editor {
    WebEditor() : Editor(fwd::kWebStoreEditor) {}
};

TEST_F(WebEditor, AnEmptyMerchantNumberIsNamedAndAnUnchangedEditStillAsks) {
    runs = {{{{1004, "A"}, {1006, "8"}, {1007, "h"}}, true}};
    dlg.OnAdd();
    EXPECT_EQ(boxes, std::vector<std::string>{"Must Enter a Merchant Number."});
    EXPECT_EQ(focus, std::vector<int>{1005});
    boxes.clear();
    runs = {{{{1004, "A"}, {1005, "9"}, {1006, "8"}, {1007, "h"}}, true}, {{}, true}};
    dlg.OnAdd();
    Select("A");
    dlg.OnEdit();
    answer = win32::kIdNo;
    EXPECT_TRUE(dlg.OnClose());
    EXPECT_EQ(boxes, std::vector<std::string>{"Do you want to save changes?"});
    EXPECT_FALSE(HasKey("A"));
}

}  // namespace
