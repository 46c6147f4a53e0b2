#include "purchase/windows/purchase_windows.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/propdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>

#include "common/windows/zq_dialog.h"
#include "purchase/grid_model.h"
#include "purchase/inventory_sheet.h"
#include "purchase/mc_grid.h"
#include "purchase/visa_grid.h"

namespace station {
namespace {

InventoryPageHook& ExtraPage() {
    static InventoryPageHook hook;
    return hook;
}

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string U(const wxString& text) { return std::string(text.utf8_str()); }

class ModelTable : public wxGridTableBase {
  public:
    explicit ModelTable(GridModel& model) : model_(model) {}
    int GetNumberRows() override { return model_.GetRowCount(); }
    int GetNumberCols() override { return model_.GetColCount(); }
    wxString GetValue(int row, int col) override { return W(model_.GetValue(row + 1, col + 1)); }
    // The model took the change through its validation already.
    void SetValue(int, int, const wxString&) override {}
    wxString GetColLabelValue(int col) override { return W(model_.GetHeader(col + 1)); }
    wxString GetRowLabelValue(int row) override { return wxString::Format("%d", row + 1); }
    bool CanHaveAttributes() override { return true; }
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) override {
        const CellStyle style = model_.GetStyle(row + 1, col + 1);
        auto* attr = new wxGridCellAttr;
        attr->SetAlignment(style.leftAligned ? wxALIGN_LEFT : wxALIGN_RIGHT, wxALIGN_CENTRE);
        switch (style.kind) {
            case CellKind::Static:
                attr->SetReadOnly();
                break;
            case CellKind::PushButton:
                attr->SetReadOnly();
                attr->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
                attr->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
                break;
            case CellKind::DropDownList: {
                wxArrayString choices;
                for (const std::string& entry : ChoiceEntries(style.choices)) choices.Add(W(entry));
                attr->SetEditor(new wxGridCellChoiceEditor(choices, false));
                break;
            }
            case CellKind::Edit:
            case CellKind::SpinEdit:
                break;
        }
        return attr;
    }

  private:
    GridModel& model_;
};

}  // namespace

void RegisterLineItemGrids() {
    CVisaGridWnd::RegisterWndClass();
    CMCGridWnd::RegisterWndClass();
}

LineItemGrid::LineItemGrid(wxWindow* parent, int id, GridModel& model)
    : wxGrid(parent, id, wxDefaultPosition, wxSize(760, 220)), model_(model) {
    model_.fontHeight = GetCharHeight();
    SetTable(new ModelTable(model_), true);
    const int charWidth = GetCharWidth();
    SetRowLabelSize(model_.GetColWidth(0) * charWidth);
    SetColLabelSize(model_.GetRowHeight(0) > 0 ? model_.GetRowHeight(0) : GetColLabelSize());
    for (int c = 1; c <= model_.GetColCount(); ++c) {
        const int width = model_.GetColWidth(c) * charWidth;
        if (width == 0)
            HideCol(c - 1);
        else
            SetColSize(c - 1, width);
    }
    DisableDragRowSize();
    DisableDragColMove();
    Bind(wxEVT_GRID_CELL_CHANGING, &LineItemGrid::OnChanging, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &LineItemGrid::OnClick, this);
    Sync();
}

void LineItemGrid::Sync() {
    const int shown = GetNumberRows(), rows = model_.GetRowCount();
    if (rows > shown) {
        wxGridTableMessage added(GetTable(), wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows - shown);
        ProcessTableMessage(added);
    } else if (rows < shown) {
        wxGridTableMessage removed(GetTable(), wxGRIDTABLE_NOTIFY_ROWS_DELETED, rows, shown - rows);
        ProcessTableMessage(removed);
    }
    for (int r = 1; r <= rows; ++r)
        if (model_.GetRowHeight(r) > 0) SetRowSize(r - 1, model_.GetRowHeight(r));
    const auto [row, col] = model_.GetCurrentCell();
    if (row >= 1 && row <= rows && col >= 1) SetGridCursor(row - 1, col - 1);
    ForceRefresh();
}

bool LineItemGrid::StoreEditedCell() {
    refused_ = false;
    if (IsCellEditControlEnabled()) SaveEditControlValue();
    return !refused_;
}

void LineItemGrid::OnChanging(wxGridEvent& event) {
    if (!model_.EnterCell(event.GetRow() + 1, event.GetCol() + 1, U(event.GetString()))) {
        refused_ = true;
        event.Veto();
    }
    CallAfter([this] { Sync(); });
}

void LineItemGrid::OnClick(wxGridEvent& event) {
    if (model_.GetStyle(event.GetRow() + 1, event.GetCol() + 1).kind != CellKind::PushButton) {
        event.Skip();
        return;
    }
    model_.ClickButton(event.GetRow() + 1, event.GetCol() + 1);
    Sync();
}

namespace {

struct LineItemIds {
    int dialog, grid, ok, cancel, inventory, add, clear;
    const char* addLabel;
    const char* clearLabel;
};

class LineItemDialog : public ZQDialog {
  public:
    using ZQDialog::ZQDialog;
    void BindToolTips() { CreateDialogToolTips(); }
};

// One line-item dialog: the grid over the model, the five buttons calling the model.
template <typename Model>
bool RunLineItemDlg(wxWindow* parent, Model& model, const LineItemIds& ids,
                    const std::function<void(wxDialog&)>& onShown) {
    LineItemDialog dialog(ids.dialog, parent, true, "Purchase Card Line Item Details");
    model.runInventorySheet = [&dialog](InventorySheet& sheet) {
        return RunInventorySheet(&dialog, sheet);
    };
    model.OnInitDialog();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new LineItemGrid(&dialog, ids.grid, model.grid);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> labels[] = {{ids.add, ids.addLabel},
                                                  {ids.clear, ids.clearLabel},
                                                  {ids.inventory, "Inventory Control..."},
                                                  {ids.ok, "OK"},
                                                  {ids.cancel, "Cancel"}};
    for (const auto& [id, label] : labels)
        buttons->Add(new wxButton(&dialog, id, label), 0, wxALL, 4);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    dialog.SetSizerAndFit(sizer);
    dialog.BindToolTips();
    dialog.SetEscapeId(ids.cancel);
    dialog.SetAffirmativeId(ids.ok);
    dialog.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent&) {
            grid->StoreEditedCell();
            model.OnAddLineCommand();
            grid->Sync();
        },
        ids.add);
    dialog.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent&) {
            model.OnClearCommand();
            grid->Sync();
        },
        ids.clear);
    dialog.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent&) {
            grid->StoreEditedCell();
            model.OnInventoryControl();
            grid->Sync();
        },
        ids.inventory);
    dialog.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent&) {
            grid->StoreEditedCell();
            if (model.OnOK() && grid->StoreEditedCell())
                dialog.EndModal(wxID_OK);
            else
                grid->Sync();
        },
        ids.ok);
    dialog.Bind(
        wxEVT_BUTTON, [&](wxCommandEvent&) { dialog.EndModal(wxID_CANCEL); }, ids.cancel);
    if (onShown) dialog.CallAfter([&dialog, &onShown] { onShown(dialog); });
    return dialog.ShowModal() == wxID_OK;
}

// The two dialogs' commands under one name each.
struct VisaCommands : CVisaLineItemDlg {
    using CVisaLineItemDlg::CVisaLineItemDlg;
    void OnAddLineCommand() { OnAddLine(); }
    void OnClearCommand() { OnDeleteAll(); }
};
struct McCommands : CMCLineItemDlg {
    using CMCLineItemDlg::CMCLineItemDlg;
    void OnAddLineCommand() { OnAddRow(); }
    void OnClearCommand() { OnClearAll(); }
};

}  // namespace

bool RunVisaLineItemDlg(wxWindow* parent, CZOVgui32View* view,
                        const std::function<void(wxDialog&)>& onShown) {
    VisaCommands model(view);
    return RunLineItemDlg(
        parent, model,
        {CVisaLineItemDlg::kTemplate, CVisaLineItemDlg::kGrid, CVisaLineItemDlg::kOk,
         CVisaLineItemDlg::kCancel, CVisaLineItemDlg::kInventoryControl, CVisaLineItemDlg::kAddLine,
         CVisaLineItemDlg::kDeleteAll, "Add Line", "Delete All"},
        onShown);
}

bool RunMCLineItemDlg(wxWindow* parent, CZOVgui32View* view,
                      const std::function<void(wxDialog&)>& onShown) {
    McCommands model(view);
    return RunLineItemDlg(
        parent, model,
        {CMCLineItemDlg::kTemplate, CMCLineItemDlg::kGrid, CMCLineItemDlg::kOk,
         CMCLineItemDlg::kCancel, CMCLineItemDlg::kInventoryControl, CMCLineItemDlg::kAddRow,
         CMCLineItemDlg::kClearAll, "Add Row", "Clear All"},
        onShown);
}

namespace {

// A combo box shown from its model and read back before each command.
struct BoundCombo {
    wxComboBox* box;
    ComboBox* model;
    void Show() const {
        box->Set(wxArrayString());
        for (const std::string& entry : model->entries) box->Append(W(entry));
        if (model->selection >= 0 && model->selection < static_cast<int>(box->GetCount()))
            box->SetSelection(model->selection);
        box->ChangeValue(W(model->text));
    }
    void Read() const {
        model->text = U(box->GetValue());
        model->selection = box->GetSelection();
    }
};

struct SheetPage {
    wxPanel* panel = nullptr;
    std::vector<BoundCombo> combos;
    std::vector<std::pair<wxTextCtrl*, std::string*>> edits;
    void Show() const {
        for (const auto& c : combos) c.Show();
        for (const auto& [edit, value] : edits) edit->ChangeValue(W(*value));
    }
    void Read() const {
        for (const auto& c : combos) c.Read();
        for (const auto& [edit, value] : edits) *value = U(edit->GetValue());
    }
};

wxComboBox* Combo(wxWindow* parent, wxSizer* sizer, int id, const char* label, int limit,
                  bool readOnly = false) {
    sizer->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* box = new wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(220, -1), 0,
                               nullptr, readOnly ? wxCB_READONLY : 0);
    if (limit > 0 && !readOnly) box->SetMaxLength(static_cast<unsigned long>(limit));
    sizer->Add(box, 1, wxEXPAND);
    return box;
}

wxTextCtrl* Edit(wxWindow* parent, wxSizer* sizer, int id, const char* label, int limit) {
    sizer->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* edit = new wxTextCtrl(parent, id);
    if (limit > 0) edit->SetMaxLength(static_cast<unsigned long>(limit));
    sizer->Add(edit, 1, wxEXPAND);
    return edit;
}

}  // namespace

bool RunInventorySheet(wxWindow* parent, InventorySheet& sheet) {
    wxPropertySheetDialog dialog(parent, wxID_ANY, kInventorySheetCaption);
    dialog.CreateButtons(wxOK | wxCANCEL);
    wxBookCtrlBase* book = dialog.GetBookCtrl();
    std::vector<std::unique_ptr<SheetPage>> pages;
    auto updateCancel = [&dialog, &sheet] {
        if (wxWindow* cancel = dialog.FindWindow(wxID_CANCEL)) cancel->Enable(sheet.cancelEnabled);
    };
    // A command of a page: its controls read, the model's handler, its controls shown again.
    auto command = [&](SheetPage* page, int id, std::function<void()> handler) {
        page->panel->Bind(
            wxEVT_BUTTON,
            [page, handler, &updateCancel](wxCommandEvent&) {
                page->Read();
                handler();
                page->Show();
                updateCancel();
            },
            id);
    };
    auto selection = [](SheetPage* page, int id, std::function<void()> handler) {
        page->panel->Bind(
            wxEVT_COMBOBOX,
            [page, handler](wxCommandEvent&) {
                page->Read();
                handler();
                page->Show();
            },
            id);
    };
    auto buttons = [](wxWindow* parent, wxSizer* sizer,
                      std::initializer_list<std::pair<int, const char*>> list) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (const auto& [id, label] : list) row->Add(new wxButton(parent, id, label), 0, wxALL, 4);
        sizer->Add(row);
    };

    {  // Inventory.
        CVisaInventory& m = sheet.inventory;
        auto page = std::make_unique<SheetPage>();
        page->panel = new wxPanel(book, 5039);
        auto* s = new wxBoxSizer(wxVERTICAL);
        auto* g = new wxFlexGridSizer(2, 4, 8);
        page->combos = {{Combo(page->panel, g, 6935, "Product code", 0), &m.productCodeBox},
                        {Combo(page->panel, g, 6927, "Description", 26), &m.descriptionBox},
                        {Combo(page->panel, g, 6925, "Unit of measure", 12), &m.unitBox},
                        {Combo(page->panel, g, 6926, "Commodity code", 45), &m.commodityBox},
                        {Combo(page->panel, g, 6928, "Item type", 8, true), &m.itemTypeBox}};
        page->edits = {{Edit(page->panel, g, 6929, "Unit cost", 12), &m.unitCost}};
        s->Add(g, 0, wxEXPAND | wxALL, 6);
        buttons(page->panel, s, {{6931, "Save"}, {6932, "Delete"}, {6930, "Clear"}});
        page->panel->SetSizer(s);
        SheetPage* p = page.get();
        wxTextCtrl* cost = page->edits[0].first;
        command(p, 6931, [&m, cost] {
            m.unitCostFocused = false;
            m.OnSave();
            if (m.unitCostFocused) cost->SetFocus();
        });
        command(p, 6932, [&m] { m.OnDelete(); });
        command(p, 6930, [&m] { m.OnClear(); });
        selection(p, 6935, [&m] { m.OnSelectProductCode(); });
        selection(p, 6927, [&m] { m.OnSelectDescription(); });
        m.OnInitDialog();
        p->Show();
        book->AddPage(page->panel, "Inventory");
        pages.push_back(std::move(page));
    }
    {  // Units of measure.
        CUnitOfMeasure& m = sheet.units;
        auto page = std::make_unique<SheetPage>();
        page->panel = new wxPanel(book, 5040);
        auto* s = new wxBoxSizer(wxVERTICAL);
        auto* g = new wxFlexGridSizer(2, 4, 8);
        page->combos = {{Combo(page->panel, g, 6953, "Unit of measure", 12), &m.unitBox}};
        page->edits = {{Edit(page->panel, g, 6954, "Alphabetic code", 3), &m.alphaCode},
                       {Edit(page->panel, g, 6955, "Numeric code", 3), &m.numericCode}};
        s->Add(g, 0, wxEXPAND | wxALL, 6);
        buttons(page->panel, s, {{6956, "Save"}, {6957, "Clear"}, {6958, "Delete"}});
        page->panel->SetSizer(s);
        SheetPage* p = page.get();
        command(p, 6956, [&m] { m.OnSave(); });
        command(p, 6957, [&m] { m.OnClear(); });
        command(p, 6958, [&m] { m.OnDelete(); });
        selection(p, 6953, [&m] { m.OnSelectUnit(); });
        m.OnInitDialog();
        p->Show();
        book->AddPage(page->panel, "Unit of Measure");
        pages.push_back(std::move(page));
    }
    {  // Commodity codes.
        CCommodityCode& m = sheet.codes;
        auto page = std::make_unique<SheetPage>();
        page->panel = new wxPanel(book, 374);
        auto* s = new wxBoxSizer(wxVERTICAL);
        auto* g = new wxFlexGridSizer(2, 4, 8);
        page->combos = {{Combo(page->panel, g, 1478, "Commodity code", 4), &m.codeBox}};
        page->edits = {{Edit(page->panel, g, 1477, "Name", 0), &m.name}};
        s->Add(g, 0, wxEXPAND | wxALL, 6);
        buttons(page->panel, s, {{1473, "Save"}, {1474, "Delete"}, {1472, "Clear"}});
        page->panel->SetSizer(s);
        SheetPage* p = page.get();
        command(p, 1473, [&m] { m.OnSave(); });
        command(p, 1474, [&m] { m.OnDelete(); });
        command(p, 1472, [&m] { m.OnClear(); });
        selection(p, 1478, [&m] { m.OnSelectCode(); });
        m.OnInitDialog();
        p->Show();
        book->AddPage(page->panel, "Commodity Code");
        pages.push_back(std::move(page));
    }
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [&](wxBookCtrlEvent& event) {
        if (event.GetSelection() == 0) {
            sheet.inventory.OnSetActive();
            pages[0]->Show();
        }
        event.Skip();
    });
    const std::function<void()> storeRates = sheet.inventory.view && ExtraPage()
                                                 ? ExtraPage()(book, *sheet.inventory.view)
                                                 : std::function<void()>();
    BindControlToolTips(book);
    dialog.LayoutDialog();
    if (dialog.ShowModal() != wxID_OK) return false;
    if (storeRates) storeRates();
    return true;
}

void SetInventoryExtraPage(InventoryPageHook hook) { ExtraPage() = std::move(hook); }

void RunInventoryControl(wxWindow* parent, CZOVgui32View& view) {
    InventorySheet sheet(&view, "", "", "", 0, 0);
    RunInventorySheet(parent, sheet);
}

}  // namespace station
