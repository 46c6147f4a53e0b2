#include "windows/admin_windows.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>

#include "ui/window_post.h"
#include "windows/desk_control_windows.h"

namespace fwd {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

constexpr int kConnect = 32771, kDisconnect = 32778, kProperties = 32773, kStart = 32803,
              kStop = 32804, kRestart = 32801, kSettleNow = 32779, kSettleLost = 32780,
              kReconnect = 32815, kRefreshAll = 32782, kOptions = 32799, kPrint = 57607,
              kHelp = 57670;

struct Command {
    int id;
    const char* text;
    const char* prompt;  // status bar text, then the tool tip after "\n"
};
constexpr Command kCommands[] = {
    {kConnect, "&Connect...\tCtrl+O", "Connect to a Tessaro Server\nConnect"},
    {kDisconnect, "&Disconnect\tCtrl+D", "Disconnect from the Tessaro Server\nDisconnect"},
    {kProperties, "&Properties...", "Configure the server properties\nProperties"},
    {kStart, "S&tart Accepting Transactions",
     "Start Accpeting Transactions\nStart Accepting Transactions"},
    {kStop, "St&op Accepting Transactions",
     "Stop Accepting Transactions\nStop Accepting Transactions"},
    {kRestart, "&Restart Server", "Restart Server\nRestart"},
    {kSettleNow, "Settle &Now", "Tell the highlighted server(s) to settle"},
    {kSettleLost, "Settle &Lost Batches", "Tell the highlighted server(s) to settle lost batches."},
    {kReconnect, "Rec&onnect", "Attempt to connect to this server"},
    {kRefreshAll, "&Refresh All\tF5", "Refresh All Servers\nRefresh"},
    {kOptions, "&Options...", "View Options for this application\nOptions"},
};

const Command& CommandOf(int id) {
    for (const Command& c : kCommands)
        if (c.id == id) return c;
    return kCommands[0];
}
std::string Prompt(int id) {
    const std::string p = CommandOf(id).prompt;
    return p.substr(0, p.find('\n'));
}
std::string Tip(int id) {
    const std::string p = CommandOf(id).prompt;
    const auto at = p.find('\n');
    return at == std::string::npos ? p : p.substr(at + 1);
}

void Append(wxMenu* menu, int id) {
    menu->Append(AdminMenuId(id), W(CommandOf(id).text), W(Prompt(id)));
}

// The list's images: a server, marked red when not connected, yellow while connecting.
wxBitmap RowImage(int overlay) {
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    dc.SetBrush(wxBrush(wxColour(170, 180, 200)));
    dc.DrawRectangle(3, 1, 10, 14);
    dc.DrawLine(5, 4, 11, 4);
    dc.DrawLine(5, 7, 11, 7);
    if (overlay != kOverlayNone) {
        const wxColour mark =
            overlay == kOverlayNotConnected ? wxColour(200, 30, 30) : wxColour(230, 190, 20);
        dc.SetBrush(wxBrush(mark));
        dc.SetPen(wxPen(mark.ChangeLightness(60)));
        dc.DrawCircle(11, 11, 4);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap ToolImage(const char* glyph, const wxColour& colour) {
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(240, 240, 240)));
    dc.Clear();
    dc.SetTextForeground(colour);
    dc.SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    dc.DrawLabel(glyph, wxRect(0, 0, 16, 16), wxALIGN_CENTER);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxSizer* Labelled(wxWindow* parent, const char* label, wxWindow* control,
                  const char* after = nullptr) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(control, 1, wxEXPAND);
    if (after)
        row->Add(new wxStaticText(parent, wxID_ANY, after), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    return row;
}

class ConnectWindow : public wxDialog {
  public:
    ConnectWindow(wxWindow* parent, CConnectDlg& model)
        : wxDialog(parent, 130, "Connect To Server"), model_(model) {
        model_.OnInitDialog();
        server_ = new wxComboBox(this, CConnectDlg::kServerId, wxEmptyString, wxDefaultPosition,
                                 wxSize(220, -1), 0, nullptr, wxCB_DROPDOWN);
        for (const AdminServerEntry& entry : model_.recent) server_->Append(W(entry.name));
        server_->ChangeValue(W(model_.values.server));
        if (model_.selection >= 0) server_->SetSelection(model_.selection);
        user_ = new wxTextCtrl(this, CConnectDlg::kUserId, W(model_.values.user));
        password_ = new wxTextCtrl(this, CConnectDlg::kPasswordId, W(model_.values.password),
                                   wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        port_ = new wxTextCtrl(this, CConnectDlg::kPortId, W(model_.port_text));
        DigitsOnly(port_);
        ok_ = new wxButton(this, wxID_OK, "OK");
        ok_->SetDefault();
        auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");

        auto* fields = new wxBoxSizer(wxVERTICAL);
        fields->Add(Labelled(this, "Server:", server_), 0, wxEXPAND | wxALL, 4);
        fields->Add(Labelled(this, "Username:", user_), 0, wxEXPAND | wxALL, 4);
        fields->Add(Labelled(this, "Password:", password_), 0, wxEXPAND | wxALL, 4);
        fields->Add(Labelled(this, "Port:", port_), 0, wxEXPAND | wxALL, 4);
        auto* buttons = new wxBoxSizer(wxVERTICAL);
        buttons->Add(ok_, 0, wxALL, 4);
        buttons->Add(cancel, 0, wxALL, 4);
        auto* all = new wxBoxSizer(wxHORIZONTAL);
        all->Add(fields, 1, wxEXPAND | wxALL, 6);
        all->Add(buttons, 0, wxALL, 6);
        SetSizerAndFit(all);
        ok_->Enable(model_.ok_enabled);

        server_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
            model_.OnSelChange(server_->GetSelection());
            port_->ChangeValue(W(model_.port_text));
            ok_->Enable(model_.ok_enabled);
        });
        server_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            model_.OnEditChange(U(server_->GetValue()));
            ok_->Enable(model_.ok_enabled);
        });
        ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            if (model_.OnOK(U(server_->GetValue()), U(port_->GetValue()), U(user_->GetValue()),
                            U(password_->GetValue())))
                EndModal(wxID_OK);
        });
    }

  private:
    CConnectDlg& model_;
    wxComboBox* server_;
    wxTextCtrl *user_, *password_, *port_;
    wxButton* ok_;
};

class OptionsWindow : public wxDialog {
  public:
    OptionsWindow(wxWindow* parent, COptionsDlg& model)
        : wxDialog(parent, 151, "Options"), model_(model) {
        list_ = new wxListCtrl(this, COptionsDlg::kListId, wxDefaultPosition, wxSize(300, 140),
                               wxLC_REPORT);
        model_.list.m_nWindowWidth = list_->GetClientSize().x;
        model_.OnInitDialog();
        for (int c = 0; c < model_.list.GetColumnCount(); ++c)
            list_->AppendColumn(W(model_.list.GetColumn(c).heading), wxLIST_FORMAT_LEFT,
                                model_.list.GetColumnWidth(c));
        Refill();
        auto* add = new wxButton(this, 1018, "&Add");
        auto* remove = new wxButton(this, 1020, "&Delete");
        auto* configure = new wxButton(this, 1019, "&Configure");
        recent_ = new wxTextCtrl(this, COptionsDlg::kRecentId, W(model_.recent_text));
        refresh_ = new wxTextCtrl(this, COptionsDlg::kRefreshId, W(model_.refresh_text));
        timeout_ = new wxTextCtrl(this, COptionsDlg::kTimeoutId, W(model_.timeout_text));
        for (wxTextCtrl* edit : {recent_, refresh_, timeout_}) DigitsOnly(edit);

        auto* startup = new wxBoxSizer(wxVERTICAL);
        startup->Add(new wxStaticText(this, wxID_ANY, "Connect on Startup"), 0, wxALL, 2);
        startup->Add(list_, 1, wxEXPAND | wxALL, 2);
        auto* row_buttons = new wxBoxSizer(wxHORIZONTAL);
        for (wxButton* b : {add, remove, configure}) row_buttons->Add(b, 0, wxALL, 2);
        startup->Add(row_buttons, 0, wxALIGN_RIGHT);
        startup->Add(Labelled(this, "Recent Server List contains", recent_, "servers."), 0,
                     wxEXPAND | wxALL, 2);
        startup->Add(Labelled(this, "Refresh servers every", refresh_, "seconds."), 0,
                     wxEXPAND | wxALL, 2);
        startup->Add(Labelled(this, "Connection timeout:", timeout_, "seconds."), 0,
                     wxEXPAND | wxALL, 2);
        startup->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
        SetSizerAndFit(startup);

        add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Act([this] { model_.OnAdd(); }); });
        remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Act([this] { model_.OnDelete(); }); });
        configure->Bind(wxEVT_BUTTON,
                        [this](wxCommandEvent&) { Act([this] { model_.OnConfigure(); }); });
        list_->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                    [this](wxListEvent&) { Act([this] { model_.OnConfigure(); }); });
        Bind(
            wxEVT_BUTTON,
            [this](wxCommandEvent&) {
                if (model_.OnOK(U(recent_->GetValue()), U(refresh_->GetValue()),
                                U(timeout_->GetValue())))
                    EndModal(wxID_OK);
            },
            wxID_OK);
    }

  private:
    template <class F>
    void Act(F f) {
        for (int row = 0; row < list_->GetItemCount(); ++row)
            model_.list.SetItemSelected(row, list_->GetItemState(row, wxLIST_STATE_SELECTED) != 0);
        f();
        Refill();
    }
    void Refill() {
        list_->DeleteAllItems();
        for (int row = 0; row < model_.list.GetItemCount(); ++row) {
            list_->InsertItem(row, W(model_.list.GetItemText(row, 0)));
            list_->SetItem(row, 1, W(model_.list.GetItemText(row, 1)));
        }
    }
    COptionsDlg& model_;
    wxListCtrl* list_;
    wxTextCtrl *recent_, *refresh_, *timeout_;
};

}  // namespace

bool RunConnectDialog(wxWindow* parent, CAdminSettings& settings, ConnectValues& values) {
    CConnectDlg model(settings, values);
    ConnectWindow window(parent, model);
    if (window.ShowModal() != wxID_OK) return false;
    values = model.values;
    return true;
}

bool RunOptionsDialog(wxWindow* parent, CAdminSettings& settings) {
    COptionsDlg model(settings, [parent, &settings](ConnectValues& values) {
        return RunConnectDialog(parent, settings, values);
    });
    OptionsWindow window(parent, model);
    return window.ShowModal() == wxID_OK;
}

void ShowAboutDialog(wxWindow* parent) {
    wxDialog about(parent, 100, std::string("About ") + kAdminTitle);
    auto* all = new wxBoxSizer(wxVERTICAL);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(new wxStaticBitmap(&about, wxID_ANY, RowImage(kOverlayNone)), 0, wxALL, 8);
    line->Add(new wxStaticText(&about, wxID_ANY, kAboutText), 0, wxALIGN_CENTER_VERTICAL | wxALL,
              8);
    all->Add(line);
    all->Add(about.CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 8);
    about.SetSizerAndFit(all);
    about.ShowModal();
}

CAdminClientView::CAdminClientView(wxWindow* parent, CAdminSettings& settings)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT),
      settings_(settings),
      sheet_(this),
      list_(*this, sheet_) {
    auto* images = new wxImageList(16, 16, true, 3);
    for (int overlay : {kOverlayNone, kOverlayNotConnected, kOverlayConnecting})
        images->Add(RowImage(overlay));
    AssignImageList(images, wxIMAGE_LIST_SMALL);
    // The widths were set for a font 6 pixels a character wide: a wider font widens them alike,
    // so that the state names still fit.
    const double scale = std::max(1.0, GetCharWidth() / 6.0);
    const auto width = [scale](int pixels) { return static_cast<int>(pixels * scale); };
    layout_.columns = {{"Computer", kListAlignLeft, width(180)},
                       {"Status", kListAlignCenter, width(150)},
                       {"Mode", kListAlignCenter, width(100)},
                       {"Comments", kListAlignLeft, width(200)}};
    for (const CListViewEx::Column& c : layout_.columns)
        AppendColumn(W(c.title),
                     c.align == kListAlignCenter ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT,
                     c.width);
    layout_.m_nColumnCount = 4;
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        CallAfter([this] { Refit(); });
    });
    Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& e) {
        e.Skip();
        CallAfter([this] {
            for (int c = 0; c < 4; ++c)
                layout_.columns[static_cast<std::size_t>(c)].width = GetColumnWidth(c);
            for (int row = 0; row < GetItemCount(); ++row) ShowRow(row);
        });
    });
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        SyncSelection();
        list_.ShowProperties();
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        const wxPoint at = e.GetPosition() == wxDefaultPosition ? wxPoint(10, 10)
                                                                : ScreenToClient(e.GetPosition());
        ShowPopupMenu(at);
    });
}

CAdminClientView::~CAdminClientView() { End(); }

void CAdminClientView::Start() {
    Refit();
    settings_.WriteMissingDefaults();
    list_.LoadTimerValues(settings_);
    list_.StartTimerThread();
    list_.ConnectStartupServers(settings_);
}

void CAdminClientView::End() {
    list_.StopTimerThread();
    list_.RemoveAllServers();
    // No thread is left to post: what is still queued finds no view.
    alive_.reset();
}

void CAdminClientView::SyncSelection() {
    const int rows = std::min(GetItemCount(), list_.GetRowCount());
    for (int row = 0; row < rows; ++row)
        list_.SetSelected(row, GetItemState(row, wxLIST_STATE_SELECTED) != 0);
}

void CAdminClientView::ShowPopupMenu(const wxPoint& at) {
    SyncSelection();
    wxMenu menu;
    if (!list_.AnySelected()) {
        for (int id : {kConnect, kRefreshAll, kOptions}) Append(&menu, id);
    } else {
        for (int id : {kDisconnect, kReconnect, kProperties, kStart, kStop, kRestart, kSettleNow,
                       kSettleLost})
            Append(&menu, id);
    }
    PopupMenu(&menu, at);
}

void CAdminClientView::Post(std::function<void()> call) {
    ui::PostToWindowThread([alive = std::weak_ptr<bool>(alive_), call = std::move(call)] {
        if (alive.lock()) call();
    });
}

bool CAdminClientView::EditConnect(ConnectParams& values) {
    ConnectValues v{values.server, values.port, values.user, values.password};
    if (!RunConnectDialog(this, settings_, v)) return false;
    values.server = v.server;
    values.port = v.port;
    values.user = v.user;
    values.password = v.password;
    return true;
}

void CAdminClientView::RowChanged(int row) {
    if (GetItemCount() != list_.GetRowCount()) {
        RowsChanged();
        return;
    }
    ShowRow(row);
    Update();
}

void CAdminClientView::RowsChanged() {
    DeleteAllItems();
    for (int row = 0; row < list_.GetRowCount(); ++row) {
        InsertItem(row, wxEmptyString);
        ShowRow(row);
        SetItemState(row, list_.GetRow(row).selected ? wxLIST_STATE_SELECTED : 0,
                     wxLIST_STATE_SELECTED);
    }
}

void CAdminClientView::ShowRow(int row) {
    const ServerRow& r = list_.GetRow(row);
    const auto measure = [this](std::string_view text) {
        int width = 0, height = 0;
        GetTextExtent(wxString::FromUTF8(text.data(), text.size()), &width, &height);
        return width;
    };
    const auto cells = layout_.PlanRow(measure, {r.name, r.status, r.mode, r.comments});
    for (std::size_t c = 0; c < cells.size(); ++c)
        SetItem(row, static_cast<long>(c), W(cells[c].text));
    SetItemImage(row, r.overlay);
}

void CAdminClientView::Refit() {
    layout_.m_cxClient = GetClientSize().x;
    layout_.FitLastColumn();
    SetColumnWidth(3, layout_.columns[3].width);
    for (int row = 0; row < GetItemCount(); ++row) ShowRow(row);
}

CMainFrame::CMainFrame(CAdminSettings& settings)
    : wxFrame(nullptr, wxID_ANY, kAdminTitle, wxDefaultPosition, wxSize(760, 420)),
      settings_(settings) {
    auto* bar = new wxMenuBar;
    auto* server = new wxMenu;
    Append(server, kConnect);
    Append(server, kDisconnect);
    server->AppendSeparator();
    Append(server, kProperties);
    server->AppendSeparator();
    for (int id : {kStart, kStop, kRestart, kSettleNow, kSettleLost}) Append(server, id);
    server->AppendSeparator();
    server->Append(wxID_EXIT, "E&xit");
    bar->Append(server, "&Server");
    auto* view = new wxMenu;
    Append(view, kRefreshAll);
    view->AppendSeparator();
    Append(view, kOptions);
    bar->Append(view, "&View");
    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, "&About Tessaro Administrator");
    bar->Append(help, "&Help");
    SetMenuBar(bar);

    toolbar_ = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL);
    const struct {
        int id;
        const char* glyph;
        wxColour colour;
    } tools[] = {{kConnect, "C", wxColour(0, 110, 0)},
                 {kDisconnect, "D", wxColour(160, 0, 0)},
                 {kRestart, "R", wxColour(0, 0, 160)},
                 {0, nullptr, {}},
                 {kProperties, "P", wxColour(60, 60, 60)},
                 {kRefreshAll, "F", wxColour(0, 100, 140)},
                 {0, nullptr, {}},
                 {kStop, "S", wxColour(160, 0, 0)},
                 {kStart, "A", wxColour(0, 110, 0)},
                 {0, nullptr, {}},
                 {kPrint, "Pr", wxColour(60, 60, 60)},
                 {wxID_ABOUT, "?", wxColour(0, 0, 160)},
                 {kHelp, "H", wxColour(60, 60, 60)}};
    for (const auto& t : tools) {
        if (t.id == 0) {
            toolbar_->AddSeparator();
            continue;
        }
        const bool own = t.id != wxID_ABOUT && t.id != kPrint && t.id != kHelp;
        const int id = t.id == wxID_ABOUT ? wxID_ABOUT : AdminMenuId(t.id);
        const std::string tip = own                  ? Tip(t.id)
                                : t.id == wxID_ABOUT ? "About"
                                : t.id == kPrint     ? "Print"
                                                     : "Help";
        toolbar_->AddTool(id, W(tip), ToolImage(t.glyph, t.colour), W(tip));
    }
    toolbar_->Realize();
    CreateStatusBar(4);
    const int widths[] = {-1, 40, 40, 40};
    GetStatusBar()->SetStatusWidths(4, widths);

    view_ = new CAdminClientView(this, settings_);
    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdate, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

void CMainFrame::OnCommand(wxCommandEvent& event) {
    ServerList& list = view_->List();
    const int id = event.GetId();
    if (id == wxID_EXIT) {
        Close();
        return;
    }
    if (id == wxID_ABOUT) {
        ShowAboutDialog(this);
        return;
    }
    view_->SyncSelection();
    switch (id + 20000) {
        case kConnect: {
            ConnectValues values;
            if (RunConnectDialog(this, settings_, values))
                list.ConnectServer(values.server, values.port, values.user, values.password);
            break;
        }
        case kDisconnect: {
            wxBusyCursor wait;
            list.Disconnect();
            break;
        }
        case kProperties:
            list.ShowProperties();
            break;
        case kStart:
            list.ServerCommand(kCommandStartAccepting);
            break;
        case kStop:
            list.ServerCommand(kCommandStopAccepting);
            break;
        case kRestart:
            list.ServerCommand(kCommandRestart);
            break;
        case kSettleNow:
            list.ServerCommand(kCommandSettleNow);
            break;
        case kSettleLost:
            list.ServerCommand(kCommandSettleLost);
            break;
        case kReconnect:
            list.ServerCommand(kCommandReconnect);
            break;
        case kRefreshAll: {
            wxBusyCursor wait;
            list.RefreshAll();
            break;
        }
        case kOptions:
            if (RunOptionsDialog(this, settings_)) list.LoadTimerValues(settings_);
            break;
        default:
            event.Skip();
            break;
    }
}

void CMainFrame::OnUpdate(wxUpdateUIEvent& event) {
    ServerList& list = view_->List();
    view_->SyncSelection();
    switch (event.GetId() + 20000) {
        case kDisconnect:
            event.Enable(list.AnySelected());
            break;
        case kProperties:
        case kStart:
        case kStop:
        case kRestart:
        case kSettleNow:
        case kSettleLost:
            event.Enable(list.FirstSelectedIs(kServerConnected));
            break;
        case kReconnect:
            event.Enable(list.FirstSelectedIs(kServerNotConnected));
            break;
        // No command stands behind these two.
        case kPrint:
        case kHelp:
            event.Enable(false);
            break;
        default:
            event.Skip();
            break;
    }
}

void CMainFrame::OnClose(wxCloseEvent&) {
    view_->End();
    const wxRect r = GetScreenRect();
    // A minimised window's place is not kept.
    const int left = IsIconized() ? -1 : r.GetLeft();
    settings_.SetWindowPosition({left, r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1});
    Destroy();
}

}  // namespace fwd
