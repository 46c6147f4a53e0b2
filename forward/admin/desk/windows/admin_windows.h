#pragma once
// AdminDesk's wx windows over its models: the main frame with its menus, flat toolbar and status
// bar, the server list view, and the connect, options and about dialogs.
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <memory>

#include "admin_dialogs.h"
#include "desk_controls.h"
#include "server_list.h"
#include "windows/sheet_windows.h"

class wxToolBar;

namespace fwd {

// The toolkit's menu ids stop below 32768: the commands are shifted down into its range.
constexpr int AdminMenuId(int command) { return command - 20000; }

// The server list: the model's rows shown whole, one admin session each.
class CAdminClientView : public wxListCtrl, public ServerListWindow {
  public:
    CAdminClientView(wxWindow* parent, CAdminSettings& settings);
    ~CAdminClientView() override;

    ServerList& List() { return list_; }
    // The view's initial update: defaults, timer values, the tick and the start-up servers.
    void Start();
    // Before the window goes: the tick stops and every row is removed.
    void End();
    // The toolkit's selection into the model's rows.
    void SyncSelection();
    void ShowPopupMenu(const wxPoint& at);

    void Post(std::function<void()> call) override;
    bool EditConnect(ConnectParams& values) override;
    void RowChanged(int row) override;
    void RowsChanged() override;

  private:
    void Refit();
    void ShowRow(int row);

    CAdminSettings& settings_;
    CAdminSheetWindow sheet_;
    ServerList list_;
    CListViewEx layout_;
    // Calls posted to the window thread run only while the view lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class CMainFrame : public wxFrame {
  public:
    explicit CMainFrame(CAdminSettings& settings);
    CAdminClientView& View() { return *view_; }
    wxToolBar* ToolBar() const { return toolbar_; }

  private:
    void OnCommand(wxCommandEvent& event);
    void OnUpdate(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);

    CAdminSettings& settings_;
    CAdminClientView* view_ = nullptr;
    // The platform's own flat toolbar: it tracks the hot button itself.
    wxToolBar* toolbar_ = nullptr;
};

// "Connect To Server" on the values: true on OK, the values then the dialog's.
bool RunConnectDialog(wxWindow* parent, CAdminSettings& settings, ConnectValues& values);
// "Options": true on OK, the settings then written.
bool RunOptionsDialog(wxWindow* parent, CAdminSettings& settings);
void ShowAboutDialog(wxWindow* parent);

}  // namespace fwd
