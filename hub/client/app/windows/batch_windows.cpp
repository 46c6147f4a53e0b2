#include "batch_windows.h"

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "shared/windows/batch_images.h"
#include "client_app.h"
#include "shared/field_exchange.h"
#include "client_batch.h"
#include "client_windows.h"
#include "client_strings.h"
#include "entry/auth_doc.h"
#include "win32/message_box.h"
#include "ui/print_dialog.h"
#include "ui/status_trace.h"
#include "shared/windows/batch_list_frame.h"
#include "shared/windows/frame_placement.h"
#include "shared/windows/text_exchange.h"

namespace orlen {

using namespace batchwin;

namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

CBatchFrame::CBatchFrame(wxMDIParentFrame* parent, CClientApp& app, CAuthDoc* document)
    : wxMDIChildFrame(parent, wxID_ANY, "Batch"), app_(app), view_(document, this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    const batchimages::ButtonSpec buttons[] = {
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

void CBatchFrame::RefreshBatch() {
    view_.OnRefresh();
    Repaint();
}

void CBatchFrame::Repaint() {
    if (syncPending_) return;
    syncPending_ = true;
    CallAfter([this] { Sync(); });
}

void CBatchFrame::Sync() {
    syncPending_ = true;
    batchimages::FillList(list_, view_.Rows(), view_.Selected(), batchimages::Kind::Status,
             [](const BatchRow& row) { return row.image; });
    for (auto& [id, label] : labels_) label->SetLabel(W(view_.Label(id)));
    // Tests outside the process read what the window shows from the trace.
    ui::trace_status(view_.Title(), view_.Label(kLabelItems));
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
    batchimages::FillList(list_, view_.Rows(), -1, batchimages::Kind::Category, [](const auto& row) { return row.category; });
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
    auto source = std::make_unique<ClientBatchSource>();
    ClientBatchSource* printing = source.get();
    batchList_ = new CBatchListFrame(frame_, std::move(source), false);
    printing->askPrint = [list = batchList_](ui::PrintSetup& setup) { return ui::RunPrintDialog(list, setup); };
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

}  // namespace orlen
