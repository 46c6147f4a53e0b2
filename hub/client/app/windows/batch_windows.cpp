#include "batch_windows.h"

#include <wx/accel.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "batch_images.h"
#include "client_app.h"
#include "shared/field_exchange.h"
#include "client_batch.h"
#include "client_windows.h"
#include "client_strings.h"
#include "entry/auth_doc.h"
#include "win32/message_box.h"
#include "ui/print_dialog.h"
#include "window_placement.h"

namespace orlen {

using namespace batchwin;

namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// A placement kept from an earlier run is applied when it is valid.
void PlaceFrame(wxWindow& frame, const registry::Profile& profile, const std::string& section) {
    const WindowPlacement p = LoadWindowPlacement(profile, section);
    if (p.IsValid()) frame.SetSize(p.left, p.top, p.right - p.left, p.bottom - p.top);
}

void KeepPlacement(wxWindow& frame, registry::Profile& profile, const std::string& section) {
    WindowPlacement p;
    const wxRect r = frame.GetRect();
    p.left = r.x;
    p.top = r.y;
    p.right = r.x + r.width;
    p.bottom = r.y + r.height;
    SaveWindowPlacement(profile, section, p);
}

// Rows from texts: the list is rebuilt whole, its selection set from the model.
template <class Rows, class Image>
void FillList(wxListCtrl* list, const Rows& rows, int selected, batchimages::Kind kind, Image image) {
    list->Freeze();
    list->DeleteAllItems();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const long item =
            list->InsertItem(long(r), W(rows[r].texts[0]), batchimages::ImageIndex(kind, image(rows[r])));
        for (std::size_t c = 1; c < rows[r].texts.size(); ++c) list->SetItem(item, int(c), W(rows[r].texts[c]));
    }
    if (selected >= 0) list->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list->Thaw();
}

// The field exchange over a dialog's text controls, by control id.
class TextControlExchange : public FieldExchange {
  public:
    TextControlExchange(std::map<int, wxTextCtrl*>& controls, bool saving) : controls_(controls), saving_(saving) {}
    bool Saving() const override { return saving_; }
    std::string ControlText(int control) override { return controls_.at(control)->GetValue().utf8_string(); }
    void SetControlText(int control, const std::string& text) override { controls_.at(control)->SetValue(W(text)); }
    void Fail(int control) override { controls_.at(control)->SetFocus(); }

  private:
    std::map<int, wxTextCtrl*>& controls_;
    bool saving_;
};

bool RunSelectBatches(wxWindow* parent, BatchSelectCriteria& criteria) {
    using D = CSelectBatchesDlg;
    D model;
    model.values = criteria;
    wxDialog dialog(parent, D::kIdd, "Select Batches");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 4, 8);
    std::map<int, wxTextCtrl*> controls;
    auto field = [&](int id, int limit) {
        auto* edit = new wxTextCtrl(&dialog, id, "", wxDefaultPosition, wxSize(110, -1));
        if (limit > 0) edit->SetMaxLength(limit);
        controls[id] = edit;
        return edit;
    };
    auto pair = [&](const char* label, int low, int high) {
        grid->Add(new wxStaticText(&dialog, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(field(low, 0));
        grid->Add(field(high, 0));
    };
    grid->Add(new wxStaticText(&dialog, wxID_ANY, ""));
    grid->Add(new wxStaticText(&dialog, wxID_ANY, "From"));
    grid->Add(new wxStaticText(&dialog, wxID_ANY, "To"));
    pair("Batch number:", D::kLowNumber, D::kHighNumber);
    pair("Open date:", D::kEarliest, D::kLatest);
    pair("Total amount:", D::kLowTotal, D::kHighTotal);
    pair("Settle value:", D::kLowSettle, D::kHighSettle);
    grid->Add(new wxStaticText(&dialog, wxID_ANY, "Who:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(field(D::kWho, 3));
    grid->Add(new wxStaticText(&dialog, wxID_ANY, ""));
    sizer->Add(grid, 0, wxALL, 8);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL, 8);
    dialog.SetSizerAndFit(sizer);
    TextControlExchange load(controls, false);
    model.DoDataExchange(load);
    // A malformed field keeps the dialog open, as OK does in any dialog with an exchange.
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        if (e.GetId() != wxID_OK) {
            e.Skip();
            return;
        }
        TextControlExchange save(controls, true);
        if (model.DoDataExchange(save)) dialog.EndModal(wxID_OK);
    });
    if (dialog.ShowModal() != wxID_OK) return false;
    criteria = model.values;
    return true;
}

struct ButtonSpec {
    int id;
    const char* text;
    const char* bitmap;
};

}  // namespace

CBatchListFrame::CBatchListFrame(wxMDIParentFrame* parent)
    : wxMDIChildFrame(parent, wxID_ANY, "Batch List"), form_(source_, false) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    const ButtonSpec buttons[] = {{kListButtonPrint, "Print", "IDB_PRINT"},
                                  {kListButtonOpen, "Open Batch", "IDB_OPENBATCH"},
                                  {kListButtonDelete, "Delete", "IDB_DELETE"},
                                  {kListButtonSelect, "Select", "IDB_SELECT"},
                                  {kListButtonSettle, "Settle", "IDB_SETTLE"}};
    for (const auto& [id, text, bitmap] : buttons) {
        auto* button = new wxButton(this, id, text);
        batchimages::SetButtonFaces(*button, bitmap);
        buttons_[id] = button;
        bar->Add(button, 0, wxALL, 2);
    }
    bar->Add(new wxStaticText(this, 1045, "Select:"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    combo_ = new wxChoice(this, 1007);
    for (const std::string& entry : form_.ComboEntries()) combo_->Append(W(entry));
    bar->Add(combo_, 0, wxALL, 2);
    sizer->Add(bar);
    count_ = new wxStaticText(this, 1182, "");
    sizer->Add(count_, 0, wxEXPAND | wxALL, 2);
    list_ = new wxListCtrl(this, 1000, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->AssignImageList(batchimages::MakeImageList(batchimages::Kind::Batch), wxIMAGE_LIST_SMALL);
    sizer->Add(list_, 1, wxEXPAND);
    SetSizer(sizer);
    form_.InitColumns([this](const std::string& text) { return list_->GetTextExtent(W(text)).GetWidth(); });
    for (int c = 0; c < kBatchListColumns; ++c)
        list_->InsertColumn(c, W(CBatchListDialog::ColumnTitle(c)),
                            c == 0 ? wxLIST_FORMAT_CENTRE : (c == 2 || c == 11) ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT,
                            form_.ColumnWidths()[std::size_t(c)]);
    form_.onChanged = [this] {
        if (syncPending_) return;
        syncPending_ = true;
        CallAfter([this] { Sync(); });
    };
    combo_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { form_.OnComboChanged(e.GetSelection()); });
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        if (!syncPending_) form_.OnRowClick(int(e.GetIndex()));
    });
    list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { form_.OnColumnClick(e.GetColumn()); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        switch (e.GetId()) {
            case kListButtonOpen: form_.OnOpenBatch(); break;
            case kListButtonDelete: form_.OnDelete(); break;
            case kListButtonSettle: form_.OnSettle(); break;
            case kListButtonPrint: form_.OnPrint(); break;
            case kListButtonSelect:
                form_.OnSelect([this](BatchSelectCriteria& criteria) { return RunSelectBatches(this, criteria); });
                break;
            default: break;
        }
    });
    source_.askPrint = [this](ui::PrintSetup& setup) { return ui::RunPrintDialog(this, setup); };
    form_.OnInitDialog();
    combo_->SetSelection(0);
    form_.OnComboChanged(0);
    Sync();
}

CBatchListFrame::~CBatchListFrame() {
    form_.onChanged = nullptr;
    form_.OnDestroy();
}

void CBatchListFrame::Sync() {
    syncPending_ = true;
    FillList(list_, form_.Rows(), form_.Selected(), batchimages::Kind::Batch,
             [](const BatchListRow& row) { return row.image; });
    for (int c = 1; c < kBatchListColumns; ++c)
        if (list_->GetColumnWidth(c) < form_.ColumnWidths()[std::size_t(c)])
            list_->SetColumnWidth(c, form_.ColumnWidths()[std::size_t(c)]);
    count_->SetLabel(W(form_.CountLabel()));
    for (auto& [id, button] : buttons_)
        if (button->IsEnabled() != form_.ButtonEnabled(id)) button->Enable(form_.ButtonEnabled(id));
    syncPending_ = false;
}

CBatchFrame::CBatchFrame(wxMDIParentFrame* parent, CClientApp& app, CAuthDoc* document)
    : wxMDIChildFrame(parent, wxID_ANY, "Batch"), app_(app), view_(document, this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    const ButtonSpec buttons[] = {
        {kButtonPrint, "Print", "IDB_PRINT"},    {kButtonOpen, "Open", "IDB_OPEN"},
        {kButtonTotals, "Totals", "IDB_TOTALS"}, {kButtonSelect, "Select", "IDB_SELECT"},
        {kButtonNew, "New", "IDB_NEW"},          {kButtonDelete, "Delete", "IDB_DELETE"},
        {kButtonSettle, "Settle", "IDB_SETTLE"}};
    for (const auto& [id, text, bitmap] : buttons) {
        wxWindow* button;
        if (id == kButtonDelete) {
            button = new batchimages::OwnerDrawnButton(this, id, text, bitmap);
        } else {
            auto* picture = new wxButton(this, id, text);
            batchimages::SetButtonFaces(*picture, bitmap);
            button = picture;
        }
        buttons_[id] = button;
        bar->Add(button, 0, wxALL, 2);
    }
    bar->Add(new wxStaticText(this, 1045, "Show:"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    combo_ = new wxChoice(this, 1001);
    for (const ShowEntry& entry : kShowEntries) combo_->Append(entry.text);
    bar->Add(combo_, 0, wxALL, 2);
    sizer->Add(bar);
    auto* labels = new wxFlexGridSizer(2, 2, 2, 24);
    for (int id : {kLabelItems, kLabelCounts, kLabelStatus, kLabelSettle}) {
        labels_[id] = new wxStaticText(this, id, "");
        labels->Add(labels_[id]);
    }
    sizer->Add(labels, 0, wxALL, 4);
    list_ = new wxListCtrl(this, 1000, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->AssignImageList(batchimages::MakeImageList(batchimages::Kind::Status), wxIMAGE_LIST_SMALL);
    for (int c = 0; c < kBatchColumns; ++c)
        list_->InsertColumn(c, W(ClientString(kBatchColumnSpecs[c].title)),
                            kBatchColumnSpecs[c].right ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT,
                            kBatchColumnSpecs[c].width);
    sizer->Add(list_, 1, wxEXPAND);
    SetSizer(sizer);
    combo_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { view_.OnShowChanged(e.GetSelection()); });
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        if (!syncPending_) view_.OnRowClick(int(e.GetIndex()));
        Repaint();
    });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { view_.OnRowDoubleClick(int(e.GetIndex())); });
    list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { view_.OnColumnClick(e.GetColumn()); });
    list_->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
        const int c = e.GetUnicodeKey();
        if (c > 0 && c < 256 && Document() != nullptr &&
            const_cast<CAuthDoc*>(Document())->PreTranslateKey(static_cast<unsigned char>(c), nullptr))
            return;
        if (c == '.') {
            view_.OnChar('.');
            Repaint();
            return;
        }
        e.Skip();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        switch (e.GetId()) {
            case kButtonOpen: view_.OnOpen(); break;
            case kButtonTotals: view_.OnTotals(); break;
            case kButtonSelect: view_.OnSelect(); break;
            case kButtonNew: view_.OnNew(); break;
            case kButtonDelete: view_.OnDelete(); break;
            case kButtonSettle: view_.OnSettle(); break;
            case kButtonPrint: view_.OnFilePrint(false); break;
            default: break;
        }
        Repaint();
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_.OnRunQueued(); }, kCmdRunQueued);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_.OnRefresh(); }, kCmdRefresh);
    wxAcceleratorEntry refresh(wxACCEL_NORMAL, WXK_F5, kCmdRefresh);
    SetAcceleratorTable(wxAcceleratorTable(1, &refresh));
    PlaceFrame(*this, app_.Profile(), "TransList");
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        KeepPlacement(*this, app_.Profile(), "TransList");
        e.Skip();
    });
    view_.OnInitialUpdate();
    combo_->SetSelection(0);
    Sync();
}

CBatchFrame::~CBatchFrame() { view_.OnClose(); }

void CBatchFrame::Repaint() {
    if (syncPending_) return;
    syncPending_ = true;
    CallAfter([this] { Sync(); });
}

void CBatchFrame::Sync() {
    syncPending_ = true;
    FillList(list_, view_.Rows(), view_.Selected(), batchimages::Kind::Status,
             [](const BatchRow& row) { return row.image; });
    for (auto& [id, label] : labels_) label->SetLabel(W(view_.Label(id)));
    for (auto& [id, button] : buttons_)
        if (button->IsEnabled() != view_.ButtonEnabled(id)) button->Enable(view_.ButtonEnabled(id));
    syncPending_ = false;
}

void CBatchFrame::SetFrameTitle(const std::string& title) { SetTitle(W(title)); }

void CBatchFrame::MessageBox(const std::string& text, const std::string& caption) {
    win32::message_box(win32::WindowHandle{}, text, caption,
                       caption.empty() ? win32::kMbIconError : win32::kMbOk);
}

// The link reports a hub it cannot reach itself.
bool CBatchFrame::StartTransactionDownload() {
    StartClientDownload(false);
    return true;
}

bool CBatchFrame::AskPrint(ui::PrintSetup& setup) { return ui::RunPrintDialog(this, setup); }

void CBatchFrame::ShowPreview(ui::PrintPreview preview) {
    ui::ShowPrintPreview(GetParent(), "Batch - Print Preview", std::move(preview));
}

bool CBatchFrame::SettleAllowed() { return app_.SettleOk(); }

int CBatchFrame::RunSettleDialog(CSettleBatchDlg& model) {
    wxDialog dialog(this, wxID_ANY, "Settle Batch");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto line = [&](const std::string& text) { sizer->Add(new wxStaticText(&dialog, wxID_ANY, W(text)), 0, wxALL, 4); };
    line(model.title);
    line(model.agencyName);
    line("Orlenta Totals   Items: " + model.items + "   Total: " + model.total);
    if (model.hostShown) line(model.hostLabel + "   Items: " + model.hostItems + "   Total: " + model.hostTotal);
    line(model.outcome);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(&dialog, wxID_OK, W(model.defaultLabel));
    auto* cancel = new wxButton(&dialog, wxID_CANCEL, "Cancel");
    auto* bypass = new wxButton(&dialog, 1152, "Bypass");
    cancel->Enable(model.cancelEnabled);
    bypass->Enable(model.bypassEnabled);
    bypass->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { dialog.EndModal(1152); });
    for (wxButton* b : {ok, cancel, bypass}) bar->Add(b, 0, wxALL, 4);
    sizer->Add(bar);
    dialog.SetSizerAndFit(sizer);
    ok->SetDefault();
    const int end = dialog.ShowModal();
    return end == wxID_OK ? kIdOk : end == 1152 ? kIdBypass : kIdCancel;
}

bool CBatchFrame::RunReportChoice(CReportChoiceDlg& model) {
    wxDialog dialog(this, wxID_ANY, "Report Choice");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, "Report Type"), 0, wxALL, 4);
    auto* type = new wxChoice(&dialog, 1028);
    for (const char* text : CReportChoiceDlg::kTypes) type->Append(text);
    type->SetSelection(model.reportType);
    sizer->Add(type, 0, wxALL, 4);
    auto* totals = new wxCheckBox(&dialog, 1027, "Include card type totals");
    totals->SetValue(model.cardTypeTotals != 0);
    sizer->Add(totals, 0, wxALL, 4);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL, 4);
    dialog.SetSizerAndFit(sizer);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) return false;
    model.reportType = type->GetSelection();
    model.cardTypeTotals = totals->GetValue() ? 1 : 0;
    return true;
}

bool CBatchFrame::RunSelectTransactions(CSelectTransactionsDlg& model) {
    wxDialog dialog(this, wxID_ANY, "Select Transactions");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, "Enter further select criteria:"), 0, wxALL, 4);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, "&Account:"), 0, wxLEFT, 4);
    auto* account = new wxTextCtrl(&dialog, 1177, W(model.account));
    account->SetMaxLength(CSelectTransactionsDlg::kAccountLimit);
    sizer->Add(account, 0, wxEXPAND | wxALL, 4);
    const char* names[6] = {"&Pending", "A&ccepted", "&Declined", "&Referral", "&Error", "&Hold-Call"};
    wxCheckBox* boxes[6];
    for (int i = 0; i < 6; ++i) {
        boxes[i] = new wxCheckBox(&dialog, wxID_ANY, names[i]);
        boxes[i]->SetValue(model.status[i]);
        sizer->Add(boxes[i], 0, wxLEFT, 8);
    }
    auto* bar = dialog.CreateButtonSizer(wxOK | wxCANCEL);
    auto* reset = new wxButton(&dialog, 3, "Reset");
    reset->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        model.Reset();
        account->SetValue(W(model.account));
        for (int i = 0; i < 6; ++i) boxes[i]->SetValue(model.status[i]);
    });
    bar->Add(reset, 0, wxALL, 4);
    sizer->Add(bar, 0, wxALL, 4);
    dialog.SetSizerAndFit(sizer);
    if (dialog.ShowModal() != wxID_OK) return false;
    model.account = account->GetValue().utf8_string();
    for (int i = 0; i < 6; ++i) model.status[i] = boxes[i]->GetValue();
    return true;
}

void CBatchFrame::ShowTotals() {
    auto* parent = dynamic_cast<wxMDIParentFrame*>(GetParent());
    if (parent == nullptr) return;
    for (wxWindow* w : parent->GetChildren())
        if (auto* totals = dynamic_cast<CBatchTotalsFrame*>(w); totals && totals->Document() == Document()) {
            totals->Activate();
            return;
        }
    auto* totals = new CBatchTotalsFrame(parent, const_cast<CAuthDoc*>(Document()));
    totals->Show();
    totals->Activate();
}

CBatchTotalsFrame::CBatchTotalsFrame(wxMDIParentFrame* parent, CAuthDoc* document)
    : wxMDIChildFrame(parent, wxID_ANY, "Totals"), document_(document), view_(document) {
    list_ = new wxListCtrl(this, 1000, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list_->AssignImageList(batchimages::MakeImageList(batchimages::Kind::Category), wxIMAGE_LIST_SMALL);
    view_.OnInitialUpdate();
    SetTitle(W(view_.Title()));
    const auto widths = view_.ColumnWidths([this](const std::string& text) {
        return list_->GetTextExtent(W(text)).GetWidth();
    });
    for (int c = 0; c < 5; ++c)
        list_->InsertColumn(c, W(CBatchTotalsView::ColumnTitle(c)), c == 0 ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT,
                            widths[std::size_t(c)]);
    list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
        view_.OnColumnClick(e.GetColumn());
        Sync();
    });
    view_.onChanged = [this] { CallAfter([this] { Sync(); }); };
    if (CClientApp* app = CClientApp::Get()) PlaceFrame(*this, app->Profile(), "Totals");
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (CClientApp* app = CClientApp::Get()) KeepPlacement(*this, app->Profile(), "Totals");
        e.Skip();
    });
    Sync();
}

CBatchTotalsFrame::~CBatchTotalsFrame() {
    view_.onChanged = nullptr;
    view_.OnClose();
}

void CBatchTotalsFrame::Sync() {
    FillList(list_, view_.Rows(), -1, batchimages::Kind::Category, [](const auto& row) { return row.category; });
}

bool RunChooseMerchant(wxWindow* parent, const HubAddress& hub, std::string& name) {
    CChooseMerchantDlg model(name);
    wxDialog dialog(parent, wxID_ANY, "Choose Merchant");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, "Choose the merchant account you wish to use."), 0, wxALL, 6);
    auto* list = new wxListBox(&dialog, 1000, wxDefaultPosition, wxSize(240, 160));
    sizer->Add(list, 1, wxEXPAND | wxALL, 6);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL, 6);
    dialog.SetSizerAndFit(sizer);
    model.onChanged = [&] {
        list->Set(wxArrayString());
        for (const std::string& n : model.Names()) list->Append(W(n));
        if (model.Selected() >= 0) list->SetSelection(model.Selected());
    };
    list->Bind(wxEVT_LISTBOX, [&](wxCommandEvent& e) { model.OnSelChange(e.GetSelection()); });
    list->Bind(wxEVT_LISTBOX_DCLICK, [&](wxCommandEvent& e) {
        model.OnSelChange(e.GetSelection());
        dialog.EndModal(wxID_OK);
    });
    model.OnInitDialog(hub);
    const bool ok = dialog.ShowModal() == wxID_OK;
    model.onChanged = nullptr;
    if (!ok) return false;
    name = model.chosen;
    return true;
}

}  // namespace orlen

namespace orlen {

void ClientWindows::ShowBatchList() {
    if (frame_ == nullptr || batchList_ != nullptr) return;
    batchList_ = new CBatchListFrame(frame_);
    batchList_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == batchList_) batchList_ = nullptr;
        event.Skip();
    });
    batchList_->Show();
}

void ClientWindows::RestoreBatchList() {
    if (batchList_ == nullptr) return;
    batchList_->Restore();
    batchList_->Activate();
}

void ClientWindows::CloseBatchList() {
    if (batchList_ == nullptr) return;
    CBatchListFrame* list = batchList_;
    batchList_ = nullptr;
    list->Destroy();
}

CBatchListDialog* ClientWindows::BatchListForm() { return batchList_ ? &batchList_->Form() : nullptr; }

bool ClientWindows::HasSelectedBatch() {
    return batchList_ != nullptr && batchList_->Form().GetSelectedBatch() != nullptr;
}

std::string ClientWindows::SelectedBatchName() {
    if (!HasSelectedBatch()) return {};
    ClientBatchSource source;
    return source.Facts(batchList_->Form().GetSelectedBatch()).name;
}

bool ClientWindows::RunExportDialog(CExportBatchDlg& dialog, std::uint8_t& separator, std::uint8_t& quote) {
    return orlen::RunExportDialog(nullptr, dialog, separator, quote);
}

bool ClientWindows::ChooseMerchant(std::string& name) {
    return app_ != nullptr && RunChooseMerchant(frame_, app_->Address(), name);
}

void ClientWindows::ShowBatchWindow(CAuthDoc* document) {
    if (frame_ == nullptr || app_ == nullptr || document == nullptr) return;
    for (wxWindow* w : frame_->GetChildren())
        if (auto* batch = dynamic_cast<CBatchFrame*>(w); batch && batch->Document() == document) {
            batch->Restore();
            batch->Activate();
            return;
        }
    auto* batch = new CBatchFrame(frame_, *app_, document);
    batch->Show();
    batch->Activate();
}

void ClientWindows::CloseBatchWindows(const CAuthDoc* document) {
    if (frame_ == nullptr) return;
    for (wxWindow* w : frame_->GetChildren()) {
        auto* batch = dynamic_cast<CBatchFrame*>(w);
        auto* totals = dynamic_cast<CBatchTotalsFrame*>(w);
        // Deleted at once: the document they show goes right after.
        if ((batch && batch->Document() == document) || (totals && totals->Document() == document)) delete w;
    }
}

bool RunExportDialog(wxWindow* parent, CExportBatchDlg& model, std::uint8_t& separator, std::uint8_t& quote) {
    wxDialog dialog(parent, CExportBatchDlg::kIdd, "Export Batch");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    auto column = [&](const char* label, int id) {
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->Add(new wxStaticText(&dialog, wxID_ANY, label));
        auto* list = new wxListBox(&dialog, id, wxDefaultPosition, wxSize(180, 200));
        box->Add(list, 1, wxEXPAND);
        return std::pair{box, list};
    };
    const auto itemColumn = column("Item List", 1159);
    const auto outputColumn = column("Output Order", 1036);
    wxBoxSizer* itemBox = itemColumn.first;
    wxListBox* items = itemColumn.second;
    wxBoxSizer* outputBox = outputColumn.first;
    wxListBox* output = outputColumn.second;
    auto* moves = new wxBoxSizer(wxVERTICAL);
    const std::pair<int, const char*> buttons[] = {
        {1037, "Move >"}, {1038, "Move All >>"}, {1039, "Remove"}, {1149, "Clear All"}};
    for (const auto& [id, text] : buttons) moves->Add(new wxButton(&dialog, id, text), 0, wxEXPAND | wxALL, 2);
    lists->Add(itemBox, 1, wxEXPAND | wxALL, 4);
    lists->Add(moves, 0, wxALIGN_CENTER_VERTICAL);
    lists->Add(outputBox, 1, wxEXPAND | wxALL, 4);
    sizer->Add(lists, 1, wxEXPAND);
    auto edit = [&](const char* label, int id, const std::string& text) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(&dialog, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        auto* control = new wxTextCtrl(&dialog, id, W(text), wxDefaultPosition, wxSize(40, -1));
        row->Add(control);
        sizer->Add(row, 0, wxALL, 4);
        return control;
    };
    wxTextCtrl* separatorEdit = edit("Separate each item with:", 1004, model.separatorText);
    wxTextCtrl* quoteEdit = edit("Enclose items with:", 1005, model.quoteText);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxButton(&dialog, 1011, "Remember This List"), 0, wxALL, 4);
    auto* exportButton = new wxButton(&dialog, wxID_OK, "Export");
    exportButton->SetDefault();
    bottom->Add(exportButton, 0, wxALL, 4);
    bottom->Add(new wxButton(&dialog, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    sizer->Add(bottom, 0, wxALIGN_RIGHT);
    dialog.SetSizerAndFit(sizer);

    auto fill = [](wxListBox* list, const CItemListBox& box) {
        list->Set(wxArrayString());
        for (const std::string& row : box.rows) list->Append(W(row));
    };
    fill(items, model.itemList);
    fill(output, model.outputOrder);
    auto move = [&] {
        if (model.Move(items->GetSelection())) fill(output, model.outputOrder);
    };
    items->Bind(wxEVT_LISTBOX_DCLICK, [&](wxCommandEvent&) { move(); });
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        switch (e.GetId()) {
            case 1037: move(); return;
            case 1038: model.MoveAll(); break;
            case 1039: model.Remove(output->GetSelection()); break;
            case 1149: model.ClearAll(); break;
            case 1011: model.OnRemember(); return;
            case wxID_OK:
                model.separatorText = separatorEdit->GetValue().ToStdString();
                model.quoteText = quoteEdit->GetValue().ToStdString();
                if (model.OnExport(separator, quote)) dialog.EndModal(wxID_OK);
                return;
            default: e.Skip(); return;
        }
        fill(output, model.outputOrder);
    });
    return dialog.ShowModal() == wxID_OK;
}

}  // namespace orlen
