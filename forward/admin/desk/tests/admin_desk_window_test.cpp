// AdminDesk as an administrator works it under a virtual display, against the server started on
// loopback in test mode with a test build's accounts: connect through "Connect To Server", stop
// and start accepting transactions from the toolbar, refresh with F5.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/server_configuration.h"
#include "forward_server/server_child.h"
#include "ui/window_picture.h"
#include "win32/message_box.h"
#include "windows/admin_windows.h"

namespace {

constexpr char kReady[] = "Tessaro Server: Processing Transactions";

std::string U(const wxString& s) { return std::string(s.utf8_str()); }

template <class Done>
bool RunUntil(Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) wxTheApp->Yield(true);
    return done();
}

void ClickAt(const wxPoint& at) {
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    sim.MouseClick();
}

// Typed as keys into the control once it has the focus, over whatever it held.
bool TypeInto(wxWindow* control, std::function<std::string()> value, const std::string& text) {
    control->SetFocus();
    RunUntil([&] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == control || focus->GetParent() == control);
    });
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) edit->SelectAll();
    if (auto* combo = dynamic_cast<wxComboBox*>(control)) combo->SelectAll();
    wxUIActionSimulator sim;
    sim.Text(text.c_str());
    return RunUntil([&] { return value() == text; });
}

TEST(AdminDeskWindow, AnAdministratorConnectsAndStopsAndStartsAcceptingTransactions) {
    forward_server::ServerChild server{TESSARO_PROGRAM};
    const std::string accounts = server.Folder() + "/accounts";
    std::ofstream(accounts) << "admin:s3cret:Administrators\n";
    ::setenv("ZOV_AUTH_FILE", accounts.c_str(), 1);
    ASSERT_TRUE(server.Start(kReady)) << server.Output();
    const int admin_port = fwd::CServerConfiguration().GetAdminPort();

    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdOk;
    });
    fwd::CAdminSettings settings;
    auto* frame = new fwd::CMainFrame(settings);
    frame->SetSize(20, 20, 900, 360);
    frame->Show();
    frame->View().Start();
    fwd::CAdminClientView& view = frame->View();
    const auto row_shows = [&](const char* status) {
        return view.GetItemCount() == 1 && U(view.GetItemText(0, 1)) == status;
    };
    std::vector<int> commands;
    frame->Bind(
        wxEVT_MENU,
        [&](wxCommandEvent& e) {
            commands.push_back(e.GetId());
            e.Skip();
        },
        wxID_ANY);

    wxGUIEventLoop loop;
    int step = 0;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    const auto over_list = [&] { return view.ClientToScreen(wxPoint(200, 150)); };
    // Where each toolbar button lies, found by clicking along the bar while a handler of the
    // test's own takes the clicks, so that no command runs.
    std::map<int, wxPoint> tools;
    const auto find_tools = [&] {
        wxToolBar& bar = *frame->ToolBar();
        int probed = 0;
        const auto probe = [&](wxCommandEvent& e) { probed = e.GetId(); };
        bar.Bind(wxEVT_TOOL, probe);
        const int y = bar.GetClientSize().y / 2;
        for (int x = 2; x < bar.GetClientSize().x; x += 6) {
            probed = 0;
            ClickAt(bar.ClientToScreen(wxPoint(x, y)));
            for (int i = 0; i < 60 && !probed; ++i) wxTheApp->Yield(true);
            if (probed && !tools.count(probed))
                tools[probed] = bar.ClientToScreen(wxPoint(x + 8, y));
        }
        bar.Unbind(wxEVT_TOOL, probe);
    };
    const auto press_tool = [&](int command) {
        const int id = fwd::AdminMenuId(command);
        ASSERT_TRUE(tools.count(id)) << command;
        ClickAt(tools[id]);
        ASSERT_TRUE(RunUntil([&] { return !commands.empty() && commands.back() == id; }))
            << command;
    };
    const auto press_f5 = [&] {
        wxUIActionSimulator sim;
        sim.MouseMove(over_list());
        sim.Char(WXK_F5);
    };
    // One step per idle turn; a step that opens a modal dialog returns to the loop first.
    const auto act = [&](wxIdleEvent& event) {
        event.RequestMore();
        if (step < 0) return;
        if (std::chrono::steady_clock::now() > guard) {
            std::string shown;
            for (int row = 0; row < view.GetItemCount(); ++row)
                for (int c = 0; c < 4; ++c) shown += U(view.GetItemText(row, c)) + "|";
            for (wxWindow* top : wxTopLevelWindows) shown += " window " + U(top->GetLabel());
            for (const std::string& box : boxes) shown += " box " + box;
            ADD_FAILURE() << "stopped at step " << step << ": " << shown;
            step = -1;
            loop.Exit();
            return;
        }
        switch (step) {
            case 0: {
                if (!frame->IsShown()) return;
                // The simulator lets events run as it starts: the step moves on first.
                step = 1;
                wxUIActionSimulator sim;
                sim.MouseMove(over_list());
                sim.Char('o', wxMOD_CONTROL);
                return;
            }
            case 1: {
                for (wxWindow* top : wxTopLevelWindows) {
                    auto* dialog = dynamic_cast<wxDialog*>(top);
                    if (!dialog || dialog->GetId() != 130 || !dialog->IsModal() ||
                        !dialog->IsShown())
                        continue;
                    step = 2;
                    EXPECT_EQ(U(dialog->GetTitle()), "Connect To Server");
                    auto* host = static_cast<wxComboBox*>(dialog->FindWindow(1054));
                    auto* port = static_cast<wxTextCtrl*>(dialog->FindWindow(1059));
                    auto* user = static_cast<wxTextCtrl*>(dialog->FindWindow(1001));
                    auto* password = static_cast<wxTextCtrl*>(dialog->FindWindow(1002));
                    EXPECT_FALSE(dialog->FindWindow(wxID_OK)->IsEnabled());
                    EXPECT_EQ(U(port->GetValue()), "28882");
                    EXPECT_TRUE(TypeInto(
                        host, [&] { return U(host->GetValue()); }, "127.0.0.1"));
                    EXPECT_TRUE(TypeInto(
                        port, [&] { return U(port->GetValue()); }, std::to_string(admin_port)));
                    EXPECT_TRUE(TypeInto(
                        user, [&] { return U(user->GetValue()); }, "admin"));
                    EXPECT_TRUE(TypeInto(
                        password, [&] { return U(password->GetValue()); }, "s3cret"));
                    wxWindow* ok = dialog->FindWindow(wxID_OK);
                    EXPECT_TRUE(ok->IsEnabled());
                    ClickAt(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
                    return;
                }
                return;
            }
            case 2:
                if (!row_shows("Processing Transactions")) return;
                step = 3;
                EXPECT_EQ(U(view.GetItemText(0, 0)), "127.0.0.1");
                EXPECT_EQ(U(view.GetItemText(0, 2)), "Test");
                EXPECT_TRUE(ui::SaveWindowPicture(*frame, "/work/shots/admindesk-connected.png") ||
                            !std::filesystem::exists("/work/shots"));
                {
                    wxRect r;
                    ASSERT_TRUE(view.GetItemRect(0, r));
                    ClickAt(view.ClientToScreen(wxPoint(r.x + 40, r.y + r.height / 2)));
                    ASSERT_TRUE(
                        RunUntil([&] { return view.GetItemState(0, wxLIST_STATE_SELECTED) != 0; }));
                }
                frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                find_tools();
                press_tool(32804);
                press_f5();
                return;
            case 3:
                if (!row_shows("Not Accepting Transactions")) return;
                step = 4;
                press_tool(32803);
                press_f5();
                return;
            case 4:
                if (!row_shows("Processing Transactions")) return;
                step = 5;
                loop.Exit();
                return;
            default:
                return;
        }
    };
    wxTheApp->Bind(wxEVT_IDLE, act);
    loop.Run();
    wxTheApp->Unbind(wxEVT_IDLE, act);
    EXPECT_EQ(step, 5);
    frame->Close(true);
    RunUntil([] { return wxTopLevelWindows.IsEmpty(); });
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The connect dialog put the server on the recent list; the window's place was kept.
    EXPECT_EQ(settings.GetRecentServer(0).name, "127.0.0.1");
    EXPECT_EQ(settings.GetRecentServer(0).port, admin_port);
    fwd::WindowRect place;
    EXPECT_TRUE(settings.GetWindowPosition(place));
    win32::set_message_box_handler({});
    EXPECT_EQ(0, server.Stop());
    ::unsetenv("ZOV_AUTH_FILE");
}

}  // namespace
