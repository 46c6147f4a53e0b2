#include "windows/client_windows.h"
#include "shared/windows/batch_images.h"
#include "shared/windows/password_window.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/dialog.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/engine_state.h"
#include "client_app.h"
#include "host.h"
#include "setup_pages.h"
#include "shared/window_placement.h"
#include "windows/setup_sheet_window.h"

namespace orlen {
namespace {

class ClientWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEngineState();
        std::string pattern = (std::filesystem::temp_directory_path() / "orlen-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::setenv("ZOV_REGISTRY_ROOT", root.c_str(), 1);
        app = std::make_unique<CClientApp>(windows, ClientProfile());
        windows.SetApp(app.get());
    }
    void TearDown() override {
        if (windows.Frame() != nullptr) windows.Frame()->Destroy();
        wxTheApp->ProcessIdle();
        app.reset();
        SetHost(nullptr);
        ResetEngineState();
        ::unsetenv("ZOV_REGISTRY_ROOT");
        std::filesystem::remove_all(root);
    }

    std::string root;
    ClientWindows windows;
    std::unique_ptr<CClientApp> app;
};

TEST(ProgramPasswordWindow, TheFieldTakesEightCharactersAndTheCaptionIsTheProgramsName) {
    struct Ui : ProgramPasswordUi {
        std::string ProfileValue(const std::string&) override { return MakeProgramPassword("abc"); }
        bool RunPasswordDialog(CProgramPasswordDlg&) override { return false; }
        std::string AppName() override { return "Orlenta"; }
    } ui;
    CProgramPasswordDlg model(ui, "data3");
    std::string typed, caption;
    bool ok = false;
    wxTheApp->CallAfter([&] {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(top);
            if (dialog == nullptr) continue;
            caption = dialog->GetTitle().ToStdString();
            auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CProgramPasswordDlg::kIdcPassword));
            if (field == nullptr) continue;
            EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD));
            for (char c : std::string("aBcdefghi")) field->WriteText(wxString(c));
            typed = field->GetValue().ToStdString();
            field->ChangeValue("aBc");
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            dialog->ProcessWindowEvent(click);
        }
    });
    ok = RunProgramPasswordWindow(nullptr, model);
    EXPECT_EQ(typed, "aBcdefgh");
    EXPECT_EQ(caption, "Orlenta");
    EXPECT_TRUE(ok);
}

TEST_F(ClientWindowsTest, TheMainFrameHasItsTitleAndStatusPanesAndTakesOnlyAValidPlacement) {
    struct Case {
        int bottom;
        wxSize size;
    };
    for (const Case& c : {Case{0, wxSize(800, 600)}, Case{440, wxSize(500, 400)}}) {
        SCOPED_TRACE(c.bottom);
        WindowPlacement placement;
        placement.left = 30, placement.top = 40, placement.right = 530, placement.bottom = c.bottom;
        SaveWindowPlacement(app->Profile(), "Main", placement);
        ASSERT_TRUE(windows.CreateMainFrame());
        CMainFrame* frame = windows.Frame();
        EXPECT_EQ(std::string(frame->GetTitle().utf8_str()), "Orlenta*Client");
        wxStatusBar* status = frame->GetStatusBar();
        ASSERT_NE(status, nullptr);
        ASSERT_EQ(status->GetFieldsCount(), 4);
        EXPECT_EQ(status->GetStatusText(1), "CAP");
        EXPECT_EQ(status->GetStatusText(2), "NUM");
        EXPECT_EQ(status->GetStatusText(3), "SCRL");
        EXPECT_EQ(frame->GetSize(), c.size);
        frame->Destroy();
        wxTheApp->ProcessIdle();
        EXPECT_FALSE(windows.MainFrameExists());
    }
}

// Outside wizard mode the pages are tabs; a tab change goes through the page models, and OK
// leaves the page shown.
TEST_F(ClientWindowsTest, TheSetupSheetsTabsGoThroughThePageModels) {
    ClientSetupSheet setup({}, 54321, nullptr, nullptr, false);
    setup.locator.hostText = "127.0.0.1";
    wxDialog* shown = nullptr;
    int activeAfterTab = -1;
    wxTheApp->CallAfter([&] {
        ASSERT_NE(shown, nullptr);
        wxNotebook* tabs = nullptr;
        for (wxWindow* child : shown->GetChildren())
            if (auto* book = dynamic_cast<wxNotebook*>(child)) tabs = book;
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->GetPageCount(), 5u);
        EXPECT_EQ(tabs->GetPageText(4), "Personal");
        tabs->SetSelection(3);
        activeAfterTab = setup.Sheet().GetActiveIndex();
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        shown->GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_TRUE(RunSetupSheetWindow(nullptr, setup, shown));
    EXPECT_EQ(activeAfterTab, 3);
    EXPECT_EQ(shown, nullptr);
    EXPECT_TRUE(setup.addenda.WasOpened());
    EXPECT_FALSE(setup.personal.WasOpened());
}

TEST_F(ClientWindowsTest, ThePercentWindowShowsTheShareOfItsRange) {
    auto* percent = new CPercentDlg(nullptr, "Loading...");
    EXPECT_EQ(std::string(percent->GetTitle().utf8_str()), "Loading...");
    percent->SetRange(1, 100);
    percent->SetStep(1);
    for (int i = 0; i < 49; ++i) percent->StepIt();
    EXPECT_EQ(percent->StepIt(), 50);
    EXPECT_EQ(percent->PercentText(), "50%");
    for (int i = 0; i < 49; ++i) percent->StepIt();
    EXPECT_EQ(percent->PercentText(), "100%");
    EXPECT_EQ(percent->StepIt(), 100);
    EXPECT_EQ(percent->PercentText(), "1%") << "the bar wraps";
    percent->Destroy();
}

TEST_F(ClientWindowsTest, TheProgressWindowTakesItsTextAndItsCancelEndsTheWait) {
    ASSERT_TRUE(windows.CreateMainFrame());
    const Byte caption[] = {4, 'W', 'a', 'i', 't'};
    SetHost(nullptr);
    ShowProgressWindow(nullptr, caption, 1);
    // Without the client's hooks the engine has no window: the windows are asked directly.
    windows.CreateProgressWindow("Wait");
    ASSERT_TRUE(windows.HasProgressWindow());
    windows.SetProgressText("Logging on to Orlenta*Hub\nServer  127.0.0.1");
    EXPECT_EQ(KeepRunning(), -1);
    windows.DestroyProgressWindow();
    EXPECT_FALSE(windows.HasProgressWindow());
    CloseProgressWindow();
    EXPECT_EQ(KeepRunning(), 0);
}

TEST_F(ClientWindowsTest, TheDrawnDeleteButtonActsOnceForADoubleClickAndNotWhenDisabled) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Buttons");
    auto* button = new batchimages::OwnerDrawnButton(frame, 1008, "Delete", "IDB_DELETE");
    frame->Show();
    int clicks = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks += e.GetId() == 1008; });
    auto mouse = [&](wxEventType type, int x) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, 4));
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    };
    // The toolkit's order for a double click: down, up, double click, up.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP}) mouse(type, 4);
    EXPECT_EQ(clicks, 1);
    mouse(wxEVT_LEFT_DOWN, 4);
    mouse(wxEVT_LEFT_UP, button->GetSize().GetWidth() + 10);
    EXPECT_EQ(clicks, 1) << "released outside";
    button->Enable(false);
    mouse(wxEVT_LEFT_DOWN, 4);
    mouse(wxEVT_LEFT_UP, 4);
    EXPECT_EQ(clicks, 1);
    // Every image a model can choose is in its list.
    for (auto kind : {batchimages::Kind::Status, batchimages::Kind::Batch, batchimages::Kind::Category}) {
        std::unique_ptr<wxImageList> list(batchimages::MakeImageList(kind));
        EXPECT_EQ(list->GetImageCount(), batchimages::ImageCount(kind));
        EXPECT_EQ(list->GetSize(), wxSize(batchimages::kSize, batchimages::kSize));
    }
    frame->Destroy();
}

}  // namespace
}  // namespace orlen
