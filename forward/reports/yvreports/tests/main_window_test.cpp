// The interactive start in this process under a virtual display: the login window connects, the
// main window shows the connection, and "&Run Report" opens the preview of the seeded rows.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>

#include "common/windows/login_window.h"
#include "windows/report_windows.h"
#include "yvreports/connect_dialogs.h"
#include "yvreports/report_strings.h"
#include "yvreports/reports_app.h"
#include "yvreports/reports_dialog.h"
#include "yvreports_fixture.h"

namespace {

// Runs `act` on the top-level window holding control `id` once the modal loop is idle.
void WhenShown(int id, std::function<void(wxWindow&)> act) {
    wxTheApp->CallAfter([id, act] {
        wxWindow* control = wxWindow::FindWindowById(id);
        ASSERT_NE(nullptr, control);
        act(*wxGetTopLevelParent(control));
    });
}

void Press(wxWindow& window, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(window.FindWindow(id));
    window.GetEventHandler()->ProcessEvent(click);
}

wxFrame* FindFrame(const wxString& title) {
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<wxFrame*>(top); frame && frame->GetTitle() == title) return frame;
    return nullptr;
}

class MainWindowShown : public yvreports_test::ReportsTest {};

TEST_F(MainWindowShown, LoginThenTheTransactionReportToTheScreen) {
    fwd::RegisterReportStrings();
    AddTransactions();
    const std::string program = folder_ + "/program";
    std::filesystem::create_directories(program + "/Custom");
    std::filesystem::create_directory_symlink(REPORTS_DIR, program + "/Reports");
    fwd::PreviewFrames previews;
    printengine::SetPreviewHost(&previews);

    fwd::CReportsApp::Windows windows;
    windows.login = [](fwd::CConnectDlg& login) {
        WhenShown(1098, [](wxWindow& dialog) {
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1100))->SetValue("tess");
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1098))->SetValue("secret");
            Press(dialog, wxID_OK);
        });
        return fwd::ShowLoginWindow(login);
    };
    windows.create_tables = fwd::ShowCreateTablesWindow;
    bool shown = false, previewed = false;
    windows.main_window = [&](fwd::CReportsDlg& model) {
        WhenShown(1066, [&](wxWindow& window) {
            shown = true;
            EXPECT_EQ("Tessaro Reports", window.GetLabel());
            EXPECT_EQ("Connected to TessaroDB", dynamic_cast<wxStaticText*>(window.FindWindow(1071))->GetLabel());
            EXPECT_FALSE(window.FindWindow(1027)->IsEnabled());
            auto* list = dynamic_cast<wxListBox*>(window.FindWindow(1066));
            ASSERT_EQ("Transaction", list->GetString(0));
            list->SetSelection(0);
            wxCommandEvent pick(wxEVT_LISTBOX, 1066);
            pick.SetEventObject(list);
            pick.SetInt(0);
            list->GetEventHandler()->ProcessEvent(pick);
            EXPECT_TRUE(window.FindWindow(1027)->IsEnabled());
            dynamic_cast<wxTextCtrl*>(window.FindWindow(fwd::CReportsDlg::kFromDate))->SetValue("07/01/1998");
            dynamic_cast<wxTextCtrl*>(window.FindWindow(fwd::CReportsDlg::kToDate))->SetValue("07/31/1998");
            Press(window, 1027);
            if (wxFrame* frame = FindFrame("Transaction")) {
                previewed = true;
                wxString shown_text;
                for (auto* child : frame->GetChildren())
                    if (auto* text = dynamic_cast<wxTextCtrl*>(child)) shown_text = text->GetValue();
                const std::string rows = shown_text.ToStdString();
                EXPECT_NE(std::string::npos, rows.find("************1111")) << rows;
                EXPECT_EQ(std::string::npos, rows.find("4111111111111111"));
                frame->Destroy();
                wxTheApp->ProcessIdle();
            }
            Press(window, wxID_CANCEL);
        });
        fwd::ShowReportsWindow(model);
    };
    {
        fwd::CReportsApp app(program);
        app.InitInstance({}, windows);
    }
    printengine::SetPreviewHost(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(previewed) << ::testing::PrintToString(boxes_);
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
}

TEST_F(MainWindowShown, AboutFromTheContextMenusCommand) {
    fwd::RegisterReportStrings();
    const std::string program = folder_ + "/program";
    std::filesystem::create_directories(program + "/Custom");
    std::filesystem::create_directory_symlink(REPORTS_DIR, program + "/Reports");
    fwd::CReportsApp::Windows windows;
    windows.login = [](fwd::CConnectDlg&) { return false; };
    wxString about, line;
    windows.main_window = [&](fwd::CReportsDlg& model) {
        WhenShown(1066, [&](wxWindow& window) {
            wxTheApp->CallAfter([&] {
                wxWindow* dialog = wxWindow::FindWindowById(100);
                ASSERT_NE(nullptr, dialog);
                about = dialog->GetLabel();
                for (auto* child : dialog->GetChildren())
                    if (auto* text = dynamic_cast<wxStaticText*>(child)) line = text->GetLabel();
                Press(*dialog, wxID_OK);
            });
            wxCommandEvent command(wxEVT_MENU, 16);
            window.GetEventHandler()->ProcessEvent(command);
            Press(window, wxID_CANCEL);
        });
        fwd::ShowReportsWindow(model);
    };
    {
        fwd::CReportsApp app(program);
        app.InitInstance({}, windows);
    }
    EXPECT_EQ("About Tessaro Reports", about);
    EXPECT_EQ("Tessaro Reports v2.5.0", line);
}

}  // namespace
