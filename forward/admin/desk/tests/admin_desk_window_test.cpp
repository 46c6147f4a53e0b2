// AdminDesk as an administrator works it under a virtual display, against the server started on
// loopback in test mode with a test build's accounts: connect through "Connect To Server", stop
// and start accepting transactions from the toolbar, refresh with F5.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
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
#include "sheet/admin_sheet.h"
#include "table_peer.h"
#include "windows/admin_windows.h"
#include "windows/desk_control_windows.h"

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
// The keys of `text` typed; true once the control shows `shown` (by default the text).
bool TypeInto(wxWindow* control, std::function<std::string()> value, const std::string& text,
              const std::string& shown = {}) {
    control->SetFocus();
    RunUntil([&] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == control || focus->GetParent() == control);
    });
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) edit->SelectAll();
    if (auto* combo = dynamic_cast<wxComboBox*>(control)) combo->SelectAll();
    wxUIActionSimulator sim;
    sim.Text(text.c_str());
    return RunUntil([&] { return value() == (shown.empty() ? text : shown); });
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

// The shown modal dialog of that title, else null.
wxDialog* ShownDialog(const std::string& title) {
    for (wxWindow* top : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(top);
        if (dialog && dialog->IsShown() && dialog->IsModal() && U(dialog->GetTitle()) == title)
            return dialog;
    }
    return nullptr;
}

void ClickOn(wxWindow* w) {
    ASSERT_TRUE(w);
    ClickAt(w->GetScreenRect().GetPosition() + w->GetSize() / 2);
}

wxNotebook* BookOf(wxWindow* dialog) {
    for (wxWindow* child : dialog->GetChildren())
        if (auto* book = dynamic_cast<wxNotebook*>(child)) return book;
    return nullptr;
}

// A click on the tab: found along the tab row by the book's own hit test.
void ClickTab(wxNotebook* book, int index) {
    ASSERT_TRUE(book);
    for (int y = 4; y < 40; y += 6)
        for (int x = 2; x < book->GetClientSize().x; x += 4)
            if (book->HitTest(wxPoint(x, y)) == index) {
                ClickAt(book->ClientToScreen(wxPoint(x + 6, y)));
                return;
            }
    ADD_FAILURE() << "no tab " << index;
}

void Shot(wxWindow* window, const std::string& name) {
    if (!std::filesystem::exists("/work/shots")) return;
    EXPECT_TRUE(ui::SaveWindowPicture(*window, "/work/shots/admindesk-sheet-" + name + ".png"));
}

TEST(AdminDeskWindow, AnAdministratorAddsAStoreMapsItAndGivesAGroupRights) {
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
    const char* const kSheet = "Properties - 127.0.0.1";

    wxGUIEventLoop loop;
    int step = 0;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    wxDialog* sheet = nullptr;
    const auto on_tab = [&](int index) {
        sheet = ShownDialog(kSheet);
        return sheet && BookOf(sheet)->GetSelection() == index &&
               ShownDialog("Store Options") == nullptr && ShownDialog("POS-Port Options") == nullptr;
    };
    const auto type = [](wxWindow* dialog, int id, const std::string& text,
                         const std::string& shown = {}) {
        auto* edit = static_cast<wxTextCtrl*>(dialog->FindWindow(id));
        EXPECT_TRUE(TypeInto(edit, [edit] { return U(edit->GetValue()); }, text, shown)) << id;
    };
    const auto list_of = [](wxWindow* dialog, int id) {
        return static_cast<wxListCtrl*>(dialog->FindWindow(id));
    };
    const auto selected = [](wxListCtrl* list) {
        return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    };
    const auto act = [&](wxIdleEvent& event) {
        event.RequestMore();
        if (step < 0) return;
        if (std::chrono::steady_clock::now() > guard) {
            std::string shown;
            for (wxWindow* top : wxTopLevelWindows)
                if (top->IsShown()) shown += " window " + U(top->GetLabel());
            for (const std::string& box : boxes) shown += " box " + box;
            ADD_FAILURE() << "stopped at step " << step << ": " << shown;
            step = -1;
            loop.Exit();
            return;
        }
        switch (step) {
            case 0:
                if (!frame->IsShown()) return;
                step = 1;
                view.List().ConnectServer("127.0.0.1", admin_port, "admin", "s3cret");
                return;
            case 1: {
                if (view.GetItemCount() != 1 || U(view.GetItemText(0, 1)) != "Processing Transactions")
                    return;
                step = 2;
                wxRect r;
                ASSERT_TRUE(view.GetItemRect(0, r));
                wxUIActionSimulator sim;
                sim.MouseMove(view.ClientToScreen(wxPoint(r.x + 40, r.y + r.height / 2)));
                sim.MouseDblClick();
                return;
            }
            case 2:
                if (!on_tab(0)) return;
                step = 3;
                Shot(sheet, "database");
                ClickTab(BookOf(sheet), 1);
                return;
            case 3:
                if (!on_tab(1)) return;
                step = 4;
                ClickOn(sheet->FindWindow(fwd::CStoresPage::kAddId));
                return;
            case 4: {
                wxDialog* d = ShownDialog("Store Options");
                if (!d) return;
                step = 5;
                type(d, fwd::CStoreOptionsDlg::kNameId, "Shop 2");
                type(d, fwd::CStoreOptionsDlg::kMerchantId, "123456789012");
                type(d, fwd::CStoreOptionsDlg::kStoreNumberId, "0002");
                ClickOn(d->FindWindow(wxID_OK));
                return;
            }
            case 5:
                if (!on_tab(1) || list_of(sheet, fwd::CStoresPage::kListId)->GetItemCount() != 2)
                    return;
                step = 6;
                EXPECT_EQ(U(list_of(sheet, fwd::CStoresPage::kListId)->GetItemText(1, 1)),
                          "123456789012");
                Shot(sheet, "stores");
                ClickTab(BookOf(sheet), 2);
                return;
            case 6: {
                if (!on_tab(2)) return;
                wxListCtrl* list = list_of(sheet, fwd::CPosportsPage::kListId);
                if (list->GetItemCount() != 1) return;
                step = 7;
                EXPECT_EQ(U(list->GetItemText(0)).rfind("Demonstration Posport", 0), 0u);
                EXPECT_EQ(U(list->GetItemText(0, 1)), "COM1");
                wxRect row;
                ASSERT_TRUE(list->GetItemRect(0, row));
                ClickAt(list->ClientToScreen(wxPoint(row.x + 30, row.y + row.height / 2)));
                EXPECT_TRUE(RunUntil([&] { return selected(list) == 0; }));
                ClickOn(sheet->FindWindow(fwd::CPosportsPage::kConfigureId));
                return;
            }
            case 7: {
                wxDialog* d = ShownDialog("POS-Port Options");
                if (!d || ShownDialog("Store Index")) return;
                step = 8;
                ClickOn(d->FindWindow(fwd::CPosportOptionsDlg::kAddId));
                return;
            }
            case 8: {
                wxDialog* d = ShownDialog("Store Index");
                if (!d) return;
                step = 9;
                auto* stores = static_cast<wxChoice*>(d->FindWindow(fwd::CStoreIndexDlg::kStoreId));
                EXPECT_EQ(stores->GetCount(), 1u);
                // A drop-down list's pop-up needs a window manager: the entry is chosen directly.
                stores->SetSelection(stores->FindString("Shop 2"));
                // Letters typed into the index are dropped.
                type(d, fwd::CStoreIndexDlg::kIndexId, "0x01", "001");
                ClickOn(d->FindWindow(wxID_OK));
                return;
            }
            case 9: {
                wxDialog* d = ShownDialog("POS-Port Options");
                if (!d || ShownDialog("Store Index") ||
                    list_of(d, fwd::CPosportOptionsDlg::kStoresId)->GetItemCount() != 2)
                    return;
                step = 10;
                ClickOn(d->FindWindow(wxID_OK));
                return;
            }
            case 10:
                if (!on_tab(2)) return;
                step = 11;
                Shot(sheet, "posports");
                ClickTab(BookOf(sheet), 6);
                return;
            case 11:
                if (!on_tab(6)) return;
                step = 12;
                ClickOn(sheet->FindWindow(fwd::CSecurityPage::kAddId));
                return;
            case 12: {
                wxDialog* d = ShownDialog("Group Options");
                if (!d) return;
                step = 13;
                auto* names = static_cast<wxChoice*>(d->FindWindow(fwd::CGroupOptionsDlg::kNameId));
                EXPECT_GT(names->GetCount(), 0u);
                names->SetSelection(0);
                // A click on a row's mark checks it.
                for (const auto& [id, label] :
                     {std::pair{fwd::CGroupOptionsDlg::kStoresId, "Shop 2"},
                      std::pair{fwd::CGroupOptionsDlg::kTransactionsId, "Authorization"}}) {
                    auto* list = dynamic_cast<fwd::CheckListWindow*>(d->FindWindow(id));
                    ASSERT_TRUE(list) << label;
                    const long at = list->FindItem(-1, label);
                    ASSERT_GE(at, 0) << label;
                    const int row = static_cast<int>(at);
                    EXPECT_FALSE(list->Model().IsChecked(row)) << label;
                    // The mark is the row's 16-pixel image at its left.
                    list->EnsureVisible(at);
                    wxRect line;
                    EXPECT_TRUE(RunUntil([&] {
                        return list->GetItemRect(at, line) && line.y >= 0 &&
                               line.GetBottom() < list->GetClientSize().y;
                    })) << label;
                    ClickAt(list->ClientToScreen(wxPoint(line.x + 9, line.y + line.height / 2)));
                    EXPECT_TRUE(RunUntil([&] { return list->Model().IsChecked(row); })) << label;
                }
                ClickOn(d->FindWindow(wxID_OK));
                return;
            }
            case 13:
                if (!on_tab(6) || ShownDialog("Group Options")) return;
                step = 14;
                Shot(sheet, "security");
                ClickTab(BookOf(sheet), 3);
                return;
            case 14:
                if (!on_tab(3)) return;
                step = 15;
                EXPECT_EQ(U(static_cast<wxTextCtrl*>(sheet->FindWindow(fwd::CServerPage::kServerIdId))
                                ->GetValue()),
                          "001");
                Shot(sheet, "server");
                ClickTab(BookOf(sheet), 4);
                return;
            case 15:
                if (!on_tab(4)) return;
                step = 16;
                Shot(sheet, "storage");
                ClickTab(BookOf(sheet), 5);
                return;
            case 16:
                if (!on_tab(5)) return;
                step = 17;
                Shot(sheet, "payment-pipe");
                ClickOn(sheet->FindWindow(wxID_OK));
                return;
            case 17:
                if (ShownDialog(kSheet)) return;
                step = 18;
                loop.Exit();
                return;
            default:
                return;
        }
    };
    wxTheApp->Bind(wxEVT_IDLE, act);
    loop.Run();
    wxTheApp->Unbind(wxEVT_IDLE, act);
    EXPECT_EQ(step, 18);
    EXPECT_EQ(boxes,
              std::vector<std::string>{
                  "You MUST restart the server for all of these changes to take effect!"});
    frame->Close(true);
    RunUntil([] { return wxTopLevelWindows.IsEmpty(); });
    fwd::CServerConfiguration config;
    EXPECT_EQ(config.GetStoreName(1), "Shop 2");
    EXPECT_EQ(config.GetMerchantNumber(1), "123456789012");
    EXPECT_EQ(config.GetPosportMap(0), "0-000/1-001/");
    EXPECT_EQ(config.GetGroupStores(0), "1:");
    EXPECT_EQ(config.GetGroupNumber(0, "Supported Transactions"), 1);
    win32::set_message_box_handler({});
    EXPECT_EQ(0, server.Stop());
    ::unsetenv("ZOV_AUTH_FILE");
}

TEST(AdminDeskWindow, ALostConnectionWhileAPageFillsClosesTheSheetCancelled) {
    fwd::testing::TablePeer peer;
    peer.dropAfter = 1;
    peer.Start();
    fwd::CStreamSocket socket;
    ASSERT_GE(socket.Connect("127.0.0.1", peer.port()), 0);
    fwd::CAdminConnection connection(&socket);
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdOk;
    });
    // Should the sheet stay up, it is closed after a while and the test fails.
    bool closedByGuard = false;
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (wxDialog* d = ShownDialog("Properties - host1")) {
            closedByGuard = true;
            d->EndModal(wxID_CANCEL);
        }
    });
    guard.Start(20000, wxTIMER_ONE_SHOT);
    fwd::CAdminSheetWindow window;
    const fwd::SheetResult result = window.Show("Properties - host1", connection, {});
    guard.Stop();
    EXPECT_FALSE(closedByGuard);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.connected);
    EXPECT_EQ(boxes, std::vector<std::string>{"You are no longer connected to the server."});
    win32::set_message_box_handler({});
}

}  // namespace

// A check list's marks follow a click on the mark, a double click on the text and the space bar;
// its column fills the list, less the scroll bar's room once the rows no longer fit.
TEST(AdminDeskWindow, ACheckListTogglesItsMarksAndFitsItsColumn) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Check list", wxPoint(20, 20), wxSize(300, 260));
    auto* list = new fwd::CheckListWindow(frame, 1021, "Stores");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxEXPAND);
    frame->SetSizer(sizer);
    std::vector<int> toggled;
    list->toggled = [&](int row) { toggled.push_back(row); };
    for (int row = 0; row < 3; ++row)
        list->Model().InsertItem(row, "Store " + std::to_string(row), row == 1);
    list->Refill();
    frame->Show();
    EXPECT_TRUE(RunUntil([&] {
        return list->IsShownOnScreen() && list->GetColumnWidth(0) == list->GetClientSize().x - 4;
    }));
    wxRect line;
    ASSERT_TRUE(list->GetItemRect(0, line));
    ClickAt(list->ClientToScreen(wxPoint(line.x + 9, line.y + line.height / 2)));
    EXPECT_TRUE(RunUntil([&] { return list->Model().IsChecked(0); }));
    wxUIActionSimulator sim;
    sim.MouseMove(list->ClientToScreen(wxPoint(line.x + 80, line.y + line.height * 3 / 2)));
    sim.MouseDblClick();
    EXPECT_TRUE(RunUntil([&] { return !list->Model().IsChecked(1); }));
    sim.Char(WXK_SPACE);
    EXPECT_TRUE(RunUntil([&] { return list->Model().IsChecked(1); }));
    EXPECT_EQ(toggled, (std::vector<int>{0, 1, 1}));

    for (int row = 3; row < 40; ++row) list->Model().InsertItem(row, "Store " + std::to_string(row));
    list->Refill();
    EXPECT_FALSE(list->Model().AllRowsFit());
    EXPECT_TRUE(RunUntil([&] { return list->GetColumnWidth(0) == list->GetClientSize().x - 20; }))
        << list->GetColumnWidth(0) << " in " << list->GetClientSize().x;
    frame->Destroy();
    RunUntil([] { return wxTopLevelWindows.IsEmpty(); });
}
