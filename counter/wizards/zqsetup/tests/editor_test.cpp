// The advanced editor: rows, commits, the card list's "ALL", saving and closing.
#include "setup_app.h"
#include "setup_editor.h"
#include "setup_fixture.h"
#include "setup_strings.h"
#include "win32/message_box.h"

namespace zqsetup::testing {
namespace {

struct NoWindows : SetupWindows {
    bool RunWizard(CSetupApp&, std::unique_ptr<SetupData>&) override { return false; }
    void RunEditor(CSetupApp&) override {}
};

struct EditorTest : SetupTest {
    NoWindows windows;
    std::unique_ptr<CSetupApp> app;
    std::unique_ptr<SetupEditor> editor;
    std::vector<std::string> boxes;
    win32::MessageBoxHandler previous;
    int answer = win32::kIdNo;
    std::string path;

    void SetUp() override {
        SetupTest::SetUp();
        previous = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
        path = (dir / "VANDRELL.SET").string();
        for (int c = 3; c <= 7; ++c) {
            data.SetFieldText(c, 15, "V", true);
            data.SetFieldText(c, 16, "V", true);
        }
        data.SetFieldText(1, 11, "V", true);
        WriteFile(path, data.WriteSetFile());
        app = std::make_unique<CSetupApp>(dir.string(), windows, nullptr);
        editor = std::make_unique<SetupEditor>(*app);
        ASSERT_TRUE(editor->Open(path));
    }
    void TearDown() override {
        editor.reset();
        app.reset();
        win32::set_message_box_handler(previous);
        SetupTest::TearDown();
    }
    SetupData Saved() const {
        SetupData d = Fresh();
        d.ReadSetFile(ReadFile(path));
        return d;
    }
};

TEST_F(EditorTest, TypingThenSavingWithoutLeavingTheFieldSavesTheText) {
    editor->SelectTab(1);  // merchant
    EXPECT_EQ("Merchant Name", editor->Rows()[0].label);
    EXPECT_EQ(0, editor->FirstFocus());
    editor->Type(0, "CORNER SHOP");
    ASSERT_TRUE(editor->Save());
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ("CORNER SHOP", Saved().GetFieldText(2, 0));
}

TEST_F(EditorTest, HiddenFieldsTakeNoRowAndPositionsCountShownFields) {
    editor->SelectTab(5);  // modem and printers: field 14 is hidden
    EXPECT_EQ("Wait Hold", editor->Rows()[14].label);
    EXPECT_FALSE(editor->Rows()[16].shown);
    editor->Type(14, "5 20");
    editor->Commit();
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ("5 20", editor->Data()->GetFieldText(10, 15));
}

TEST_F(EditorTest, AllCardsChangeTogetherUnlessSplit) {
    editor->SelectTab(kCardTab);
    EXPECT_EQ("CHANGE DATA FOR", editor->Rows()[0].label);
    EXPECT_FALSE(editor->Rows()[1].shown);  // the merchant number is per card
    EXPECT_EQ(11u, editor->CardList().size());
    editor->Type(2, "5550000");  // field 1: the authorization phone
    editor->Commit();
    for (int c = 3; c <= 7; ++c) EXPECT_EQ("5550000", editor->Data()->GetFieldText(c, 1)) << c;

    editor->Data()->SetFieldText(4, 15, "N", true);  // MasterCard through another processor
    editor->Type(2, "5551111");
    editor->Commit();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(SetupString(4012), boxes[0]);
    for (int c = 3; c <= 7; ++c) EXPECT_EQ("5550000", editor->Data()->GetFieldText(c, 1)) << c;

    editor->SelectCard(2);  // MasterCard alone
    editor->Type(1, "MC123");
    editor->Commit();
    EXPECT_EQ("MC123", editor->Data()->GetFieldText(4, 0));
    EXPECT_EQ("", editor->Data()->GetFieldText(3, 0));
}

TEST_F(EditorTest, AnUntitledChangedDocumentAsksBeforeClosing) {
    ASSERT_TRUE(editor->New());
    editor->SelectTab(1);
    editor->Type(0, "NEW SHOP");
    answer = win32::kIdNo;
    EXPECT_FALSE(editor->QueryClose());
    EXPECT_EQ(SetupString(4023), boxes.back());
    answer = win32::kIdYes;
    EXPECT_TRUE(editor->QueryClose());
}

TEST_F(EditorTest, ClosingAsksAboutUnsavedChanges) {
    editor->SelectTab(1);
    editor->Type(0, "NEW NAME");
    answer = win32::kIdCancel;
    EXPECT_FALSE(editor->QueryClose());
    answer = win32::kIdNo;
    EXPECT_TRUE(editor->QueryClose());
    EXPECT_EQ("", Saved().GetFieldText(2, 0));
    answer = win32::kIdYes;
    EXPECT_TRUE(editor->QueryClose());
    EXPECT_EQ("NEW NAME", Saved().GetFieldText(2, 0));
}

}  // namespace
}  // namespace zqsetup::testing

#include "recent_files.h"
#include "registry/registry.h"

namespace zqsetup::testing {
namespace {

TEST_F(SetupTest, RecentFilesKeepFourAndDropMissingOnes) {
    registry::set_root((dir / "registry").string());
    RecentFiles recent(registry::Profile("ZOVWIN20", "ZQSETUP"));
    for (const char* name : {"A.SET", "B.SET", "C.SET", "D.SET", "E.SET", "Untitled.SET"}) {
        WriteFile(dir / name, "x");
        recent.Add((dir / name).string());
    }
    recent.Add((dir / "C.SET").string());
    const auto list = recent.List();
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ((dir / "C.SET").string(), list[0]);
    EXPECT_EQ((dir / "E.SET").string(), list[1]);
    EXPECT_EQ((dir / "B.SET").string(), list[3]);
    std::filesystem::remove(dir / "E.SET");
    EXPECT_FALSE(recent.Check((dir / "E.SET").string()));
    EXPECT_EQ(3u, RecentFiles(registry::Profile("ZOVWIN20", "ZQSETUP")).List().size());
    registry::set_root("");
}

}  // namespace
}  // namespace zqsetup::testing
