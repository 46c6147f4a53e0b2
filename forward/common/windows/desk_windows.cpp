#include "common/windows/desk_windows.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/owner_draw_list.h"
#include "win32/message_box.h"
#include "common/windows/owner_draw_list_window.h"

namespace fwd {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

// The Store Information dialog over its model.
class StoreInfoWindow : public wxDialog {
  public:
    StoreInfoWindow(wxWindow* parent, CStoreInfoDlg& model) : wxDialog(parent, 129, "Store Information"), model_(model) {
        model_.OnInitDialog();
        auto* grid = new wxFlexGridSizer(2, 5, 8);
        const struct {
            int id;
            const char* label;
        } rows[] = {{kStoreNameId, "Store Name:"},
                    {model.MerchantNumberId(), "Merchant Number:"},
                    {model.StoreNumberId(), "Store Number:"},
                    {kServerAddressId, "Server IP:"},
                    {kServerPortId, "Server Port:"}};
        for (const auto& row : rows) {
            grid->Add(new wxStaticText(this, wxID_ANY, row.label), 0, wxALIGN_CENTER_VERTICAL);
            auto* edit = new wxTextCtrl(this, row.id, W(model_.Box(row.id).GetWindowText()),
                                        wxDefaultPosition, wxSize(200, -1));
            if (const int limit = model_.Limit(row.id)) edit->SetMaxLength(static_cast<unsigned long>(limit));
            edit->Bind(wxEVT_TEXT, [this, edit, id = row.id](wxCommandEvent&) {
                model_.Box(id).SetWindowText(U(edit->GetValue()));
                model_.OnChange();
            });
            grid->Add(edit, 1, wxEXPAND);
        }
        model_.m_bChanged = false;
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(grid, 1, wxALL | wxEXPAND, 10);
        top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
        SetSizerAndFit(top);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            if (model_.OnOK()) {
                EndModal(win32::kIdOk);
                return;
            }
            if (wxWindow* w = FindWindow(model_.FocusId())) {
                w->SetFocus();
                if (auto* t = dynamic_cast<wxTextCtrl*>(w)) t->SelectAll();
            }
        }, wxID_OK);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(win32::kIdCancel); }, wxID_CANCEL);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(win32::kIdCancel); });
    }

  private:
    CStoreInfoDlg& model_;
};

}  // namespace

bool WxOwner::IsEnabled() const { return window_ && window_->IsEnabled(); }
void WxOwner::Enable(bool enable) {
    if (window_) window_->Enable(enable);
}
bool WxOwner::IsVisible() const { return window_ && window_->IsShown(); }

bool ProgressWindow::CreateWindow() {
    dialog_ = new wxDialog(parent_, 103, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxCAPTION);
    gauge_ = new wxGauge(dialog_, kProgressBarId, 100, wxPoint(24, 21), wxSize(231, 21));
    dialog_->SetClientSize(280, 60);
    dialog_->Show();
    return true;
}

void ProgressWindow::ShowBar() {
    if (!dialog_) return;
    dialog_->SetTitle(W(Caption()));
    gauge_->SetRange(std::max(1, RangeUpper() - RangeLower()));
    gauge_->SetValue(std::clamp(Position() - RangeLower(), 0, gauge_->GetRange()));
}

void ProgressWindow::RemoveWindow() {
    if (dialog_) dialog_->Destroy();
    dialog_ = nullptr;
    gauge_ = nullptr;
}

// Pending events run (the owner stays disabled), so the screen keeps up.
void ProgressWindow::Pump() {
    if (wxTheApp) wxTheApp->Yield(true);
}

StoreListWindow::StoreListWindow(wxWindow* parent, const StoreEditorStyle& style, const std::string& title)
    : wxDialog(parent, 102, W(title), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      style_(style),
      model_(style, [this](CStoreInfoDlg& info) { return RunInfo(info); }),
      rows_(std::make_unique<COwnerDrawListCtrl>()) {
    list_ = new OwnerDrawListWindow(this, 1000, *rows_, wxDefaultPosition, wxSize(470, 220));
    for (int c = 0; c < 5; ++c)
        rows_->AddColumn(CStoreListDlg::kHeadings[c], c == CStoreListDlg::kCentred ? kLvcfmtCenter : kLvcfmtLeft,
                         CStoreListDlg::kWidths[c]);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    const struct {
        int id;
        const char* text;
    } commands[] = {{1001, "Add"}, {1002, "Delete"}, {1003, "Edit"}, {wxID_CLOSE, "Close"}};
    for (const auto& c : commands) buttons->Add(new wxButton(this, c.id, c.text), 0, wxBOTTOM | wxEXPAND, 6);
    if (auto* edit = dynamic_cast<wxButton*>(FindWindow(1003))) edit->SetDefault();
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(list_, 1, wxALL | wxEXPAND, 10);
    top->Add(buttons, 0, wxALL, 10);
    SetSizerAndFit(top);
    model_.onRefill = [this] { Refill(); };
    model_.OnInitDialog();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { model_.OnAdd(); }, 1001);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Select(), model_.OnDelete(); }, 1002);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Select(), model_.OnEdit(); }, 1003);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { Select(), model_.OnEdit(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (model_.OnClose()) EndModal(model_.Result());
    }, wxID_CLOSE);
    // Escape and the close box.
    const auto cancel = [this] {
        if (model_.OnCancel()) EndModal(model_.Result());
    };
    Bind(wxEVT_BUTTON, [cancel](wxCommandEvent&) { cancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [cancel](wxCloseEvent&) { cancel(); });
    SetEscapeId(wxID_CANCEL);
}

StoreListWindow::~StoreListWindow() {
    model_.onRefill = nullptr;
    // The list window refers to the rows this object owns.
    DestroyChildren();
}

void StoreListWindow::Select() { model_.m_nSelected = list_->FirstSelected(); }

void StoreListWindow::Refill() {
    rows_->DeleteAllItems();
    for (const CStoreListDlg::Row& row : model_.Rows()) {
        const int i = rows_->InsertItem(rows_->GetItemCount(), row[0]);
        for (int c = 1; c < 5; ++c) rows_->SetItemText(i, c, row[static_cast<std::size_t>(c)]);
    }
    for (long i = 0; i < list_->GetItemCount(); ++i) list_->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    list_->Refill();
}

int StoreListWindow::RunInfo(CStoreInfoDlg& info) {
    StoreInfoWindow window(this, info);
    return window.ShowModal();
}

int RunStoreEditor(wxWindow* parent, const StoreEditorStyle& style, const std::string& title) {
    StoreListWindow window(parent, style, title);
    return window.ShowModal();
}

}  // namespace fwd
