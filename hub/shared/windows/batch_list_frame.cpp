#include "shared/windows/batch_list_frame.h"

#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "shared/windows/batch_images.h"
#include "shared/windows/frame_placement.h"
#include "shared/windows/text_exchange.h"
#include "ui/status_trace.h"

namespace orlen {

namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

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

CBatchListFrame::CBatchListFrame(wxMDIParentFrame* parent, std::unique_ptr<BatchListSource> source,
                                 bool hubBuild, registry::Profile* places, const wxPoint& at,
                                 const wxSize& size)
    : wxMDIChildFrame(parent, wxID_ANY, "Batch List", at, size), source_(std::move(source)),
      form_(*source_, hubBuild) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    const batchimages::ButtonSpec buttons[] = {{kListButtonPrint, "Print", "IDB_PRINT"},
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
    if (places != nullptr) {
        PlaceFrame(*this, *places, "BatchList");
        Bind(wxEVT_CLOSE_WINDOW, [this, places](wxCloseEvent& e) {
            KeepPlacement(*this, *places, "BatchList");
            e.Skip();
        });
    }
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
    batchimages::FillList(list_, form_.Rows(), form_.Selected(), batchimages::Kind::Batch,
             [](const BatchListRow& row) { return row.image; });
    for (int c = 1; c < kBatchListColumns; ++c)
        if (list_->GetColumnWidth(c) < form_.ColumnWidths()[std::size_t(c)])
            list_->SetColumnWidth(c, form_.ColumnWidths()[std::size_t(c)]);
    count_->SetLabel(W(form_.CountLabel()));
    ui::trace_status("Batch List", form_.CountLabel());
    for (auto& [id, button] : buttons_)
        if (button->IsEnabled() != form_.ButtonEnabled(id)) button->Enable(form_.ButtonEnabled(id));
    syncPending_ = false;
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
