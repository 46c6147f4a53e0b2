// The main window and the line's date edit in this process under a virtual display: keys and
// spin arrows reach the edit's model, and Connect/Disconnect drive the status line.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <filesystem>
#include <functional>

#include "common/windows/date_time_edit_window.h"
#include "dbtool/database_utility.h"
#include "forward_db/data_source.h"
#include "registry/registry.h"
#include "win32/message_box.h"
#include "windows/dbtool_windows.h"

namespace {

void Press(wxWindow& top, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(top.FindWindow(id));
    top.GetEventHandler()->ProcessEvent(click);
}

wxString Label(wxWindow& top, int id) { return top.FindWindow(id)->GetLabel(); }

TEST(DateEditWindow, KeysAndTheSpinArrowsStepTheFieldAtTheCaret) {
    wxDialog parent(nullptr, wxID_ANY, "edits");
    auto* edit = new fwd::DateEditWindow(&parent, 1004);
    auto* spin = new fwd::DateSpinWindow(&parent, 1039);
    spin->SetBuddy(edit);
    // A GTK entry keeps a selection only once shown.
    parent.Show();
    edit->SetFocus();
    wxYield();
    edit->ChangeValue("01/31/1999");
    edit->SetSelection(0, 0);
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = 'm';
    key.m_uniChar = 'm';
    edit->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(edit->GetValue(), "02/28/1999");
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);

    edit->SetSelection(8, 8);
    wxSpinEvent up(wxEVT_SPIN_UP, 1039);
    up.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(edit->GetValue(), "02/28/2000");
    wxSpinEvent down(wxEVT_SPIN_DOWN, 1039);
    down.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(down);
    spin->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(edit->GetValue(), "02/28/1998");
}

TEST(MainWindow, ConnectAndDisconnectShowInTheStatusLine) {
    char pattern[] = "/tmp/dbtool-main-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    registry::set_root(folder + "/registry");
    ASSERT_TRUE(forward_db::WriteDataSource(folder, folder + "/tessaro.db"));
    win32::set_message_box_handler([](const win32::MessageBoxRequest&) { return win32::kIdOk; });
    fwd::CDatabaseUtilityApp app([](fwd::CDatabaseLoginDlg& d) {
        d.OnInitDialog();
        d.user_name = "tess";
        d.password = "secret";
        for (std::size_t i = 0; i < d.data_sources.size(); ++i)
            if (d.data_sources[i] == "TessaroDB") d.selection = static_cast<int>(i);
        return d.OnOk();
    });
    std::vector<wxString> seen;
    wxTheApp->CallAfter([&] {
        wxWindow& top = *wxGetTopLevelParent(wxWindow::FindWindowById(1004));
        seen.push_back(top.GetLabel());
        seen.push_back(Label(top, 1006));
        Press(top, 1004);
        seen.push_back(Label(top, 1006));
        seen.push_back(Label(top, 1004));
        Press(top, 1004);
        seen.push_back(Label(top, 1006));
        seen.push_back(Label(top, 1004));
        dynamic_cast<wxDialog&>(top).EndModal(wxID_CANCEL);
    });
    fwd::ShowMainWindow(app);
    EXPECT_EQ(seen, (std::vector<wxString>{"Tessaro Database Utilities", "Not Connected To Database",
                                           "Connected to TessaroDB", "Disconnect",
                                           "Not Connected To Database", "Connect"}));
    app.DisconnectDatabase();
    win32::set_message_box_handler({});
    registry::set_root("");
    std::filesystem::remove_all(folder);
}

}  // namespace
