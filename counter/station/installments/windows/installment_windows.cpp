#include "installments/windows/installment_windows.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "shell/station_strings.h"

namespace station {
namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string U(const wxString& text) { return std::string(text.utf8_str()); }

// A text control as the page's data exchange sees it.
class TextEntryEdit : public ui::CEditText {
  public:
    explicit TextEntryEdit(wxTextEntry* entry) : entry_(entry) {}
    std::string GetWindowText() const override { return U(entry_->GetValue()); }
    void SetWindowText(const std::string& text) override { entry_->ChangeValue(W(text)); }

  private:
    wxTextEntry* entry_;
};

struct EditSpec {
    int id;
    const char* label;
    int limit;
};
constexpr EditSpec kEdits[] = {{inst::kComment, "Comment", 32},
                               {inst::kAccount, "Account", 19},
                               {inst::kExpiry, "Expiry (MM/YY)", 6},
                               {inst::kAmount, "Amount", 13},
                               {inst::kZip, "ZIP code", 9},
                               {inst::kAddress, "Street", 20},
                               {inst::kName, "Name", 40},
                               {inst::kStartDate, "Start (mm/dd/yyyy)", 10},
                               {inst::kTax, "Tax", 13},
                               {inst::kPaymentCount, "Payments", 4},
                               {inst::kDays, "Every n days", 3}};
constexpr const char* kFrequencyLabels[] = {"Annual",       "Semi-annual", "Quarterly",   "Monthly",
                                            "Semi-monthly", "Weekly",      "Every n days"};

}  // namespace

InstallmentEntryWindow::InstallmentEntryWindow(wxWindow* parent, CInstallmentPage& page)
    : wxPanel(parent, 5020), page_(page) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    grid->Add(new wxStaticText(this, 6600, "Clerk"), 0, wxALIGN_CENTER_VERTICAL);
    auto* clerk = new wxComboBox(this, inst::kClerk);
    grid->Add(clerk, 1, wxEXPAND);
    edits_[inst::kClerk] = std::make_unique<TextEntryEdit>(clerk);
    for (const EditSpec& e : kEdits) {
        grid->Add(new wxStaticText(this, wxID_ANY, e.label), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new wxTextCtrl(this, e.id, wxEmptyString, wxDefaultPosition, wxSize(150, -1));
        edit->SetMaxLength(static_cast<unsigned long>(e.limit));
        grid->Add(edit, 1, wxEXPAND);
        edits_[e.id] = std::make_unique<TextEntryEdit>(edit);
        edit->Bind(wxEVT_TEXT, [this, id = e.id](wxCommandEvent&) {
            if (showing_) return;
            page_.OnFieldChange(id);
            ShowStates();
        });
    }
    column->Add(grid, 0, wxALL, 4);
    auto* count = new wxBoxSizer(wxHORIZONTAL);
    count->Add(new wxRadioButton(this, inst::kLimited, "Number of payments", wxDefaultPosition,
                                 wxDefaultSize, wxRB_GROUP));
    count->Add(new wxRadioButton(this, inst::kUnlimited, "Until deleted"));
    column->Add(count, 0, wxALL, 4);
    auto* frequencies = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 7; ++i)
        frequencies->Add(new wxRadioButton(this, inst::kYearly + i, kFrequencyLabels[i],
                                           wxDefaultPosition, wxDefaultSize,
                                           i == 0 ? wxRB_GROUP : 0));
    column->Add(frequencies, 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> labels[] = {
        {inst::kAdd, "&Add"},     {inst::kSave, "&Save"},         {inst::kDelete, "&Delete"},
        {inst::kClear, "C&lear"}, {inst::kPrevious, "&Previous"}, {inst::kNext, "&Next"}};
    for (const auto& [id, label] : labels) buttons->Add(new wxButton(this, id, label), 0, wxALL, 2);
    column->Add(buttons);
    SetSizer(column);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { RunCommand(e.GetId()); });
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) { RunCommand(e.GetId()); });
    page_.editOf = [this](int id) -> ui::CEditText* {
        const auto it = edits_.find(id);
        return it == edits_.end() ? nullptr : it->second.get();
    };
    ShowModel();
}

InstallmentEntryWindow::~InstallmentEntryWindow() { page_.editOf = nullptr; }

wxTextCtrl* InstallmentEntryWindow::Edit(int id) const {
    return dynamic_cast<wxTextCtrl*>(FindWindow(id));
}

void InstallmentEntryWindow::RunCommand(int id) {
    page_.m_nFocus = 0;
    page_.OnCommand(id);
    ShowModel();
    if (page_.m_nFocus != 0)
        if (wxWindow* focus = FindWindow(page_.m_nFocus)) focus->SetFocus();
}

void InstallmentEntryWindow::ShowModel() {
    showing_ = true;
    if (auto* clerk = dynamic_cast<wxComboBox*>(FindWindow(inst::kClerk))) {
        const wxString typed = clerk->GetValue();
        clerk->Clear();
        for (const auto& name : page_.clerkChoices) clerk->Append(W(name));
        clerk->ChangeValue(typed);
    }
    page_.UpdateData(false);
    showing_ = false;
    ShowStates();
}

void InstallmentEntryWindow::ShowStates() {
    for (const auto& [id, state] : page_.controls) {
        wxWindow* window = FindWindow(id);
        if (!window) continue;
        window->Enable(state.enabled);
        if (auto* radio = dynamic_cast<wxRadioButton*>(window))
            if (state.checked) radio->SetValue(true);
    }
}

InstallmentTransmitWindow::InstallmentTransmitWindow(wxWindow* parent,
                                                     CInstallmentTransmitPage& page)
    : wxPanel(parent, 5021), page_(page) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxButton(this, inst::kTransmit, "&Transmit"), 0, wxALL, 4);
    progress_ = new wxGauge(this, inst::kProgress, 100);
    column->Add(progress_, 0, wxEXPAND | wxALL, 4);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    const std::pair<int, const char*> fields[] = {{inst::kTotal, "Installments"},
                                                  {inst::kProcessed, "Processed"},
                                                  {inst::kApproved, "Approved"},
                                                  {inst::kNotApproved, "Not approved"},
                                                  {inst::kStatus, "Status"}};
    for (const auto& [id, label] : fields) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition,
                                 wxSize(id == inst::kStatus ? 320 : 80, -1), wxTE_READONLY),
                  1, wxEXPAND);
    }
    column->Add(grid, 0, wxALL, 4);
    SetSizer(column);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { RunCommand(e.GetId()); });
    page_.onShown = [this] {
        ShowModel();
        Update();
    };
    ShowModel();
}

InstallmentTransmitWindow::~InstallmentTransmitWindow() { page_.onShown = nullptr; }

void InstallmentTransmitWindow::RunCommand(int id) {
    if (id == inst::kTransmit) page_.OnTransmit();
    ShowModel();
}

void InstallmentTransmitWindow::ShowModel() {
    const std::pair<int, std::string> values[] = {
        {inst::kTotal, std::to_string(page_.m_nTotal)},
        {inst::kProcessed, std::to_string(page_.m_nProcessed)},
        {inst::kApproved, std::to_string(page_.m_nApproved)},
        {inst::kNotApproved, std::to_string(page_.m_nNotApproved)},
        {inst::kStatus, page_.m_strStatus}};
    for (const auto& [id, text] : values)
        if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id))) edit->ChangeValue(W(text));
    progress_->SetValue(page_.progressPosition);
}

InstallmentsWindow::InstallmentsWindow(wxWindow* parent, CInstallmentsForm& form)
    : wxPanel(parent, wxID_ANY), form_(form) {
    form_.CreatePages();
    auto* column = new wxBoxSizer(wxVERTICAL);
    tabs_ = new wxNotebook(this, 6408);
    entry_ = new InstallmentEntryWindow(tabs_, *form_.entry);
    transmit_ = new InstallmentTransmitWindow(tabs_, *form_.transmit);
    tabs_->AddPage(entry_, W(S(13455)));
    tabs_->AddPage(transmit_, W(S(13456)));
    column->Add(tabs_, 3, wxEXPAND | wxALL, 4);
    list_ = new wxListCtrl(this, 6403, wxDefaultPosition, wxSize(-1, 120),
                           wxLC_REPORT | wxLC_SINGLE_SEL);
    const int width = 760 / 8;
    for (int k = 0; k < kInstallmentFields; ++k) {
        const unsigned title = kInstallmentColumnTitles[k];
        list_->InsertColumn(k, title ? W(S(title)) : wxString(), wxLIST_FORMAT_LEFT,
                            title ? width : 0);
    }
    column->Add(list_, 2, wxEXPAND | wxALL, 4);
    SetSizer(column);
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        if (e.GetSelection() != form_.m_nTab) form_.SelectTab(e.GetSelection());
    });
    list_->Bind(wxEVT_LIST_ITEM_SELECTED,
                [this](wxListEvent& e) { form_.OnListClick(static_cast<int>(e.GetIndex())); });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                [this](wxListEvent& e) { form_.OnListDblClk(static_cast<int>(e.GetIndex())); });
    form_.onChanged = [this] { CallAfter([this] { ShowModel(); }); };
    ShowModel();
}

InstallmentsWindow::~InstallmentsWindow() { form_.onChanged = nullptr; }

void InstallmentsWindow::ShowModel() {
    if (tabs_->GetSelection() != form_.m_nTab && form_.m_nTab >= 0 && form_.m_nTab < 2)
        tabs_->ChangeSelection(static_cast<std::size_t>(form_.m_nTab));
    list_->DeleteAllItems();
    const CInstallmentList& rows = form_.m_list;
    for (int r = 0; r < rows.Count(); ++r) {
        const auto& row = rows.rows[static_cast<std::size_t>(r)];
        list_->InsertItem(r, W(row[0]));
        for (int k = 1; k < kInstallmentFields; ++k) {
            // The list shows no track data and no whole card number.
            std::string text = row[static_cast<std::size_t>(k)];
            if (k == plan::kTracks) text.clear();
            if (k == plan::kAccount && text.size() > 4)
                text = text.substr(0, text.size() - 4) + "XXXX";
            list_->SetItem(r, k, W(text));
        }
    }
    if (rows.focused >= 0 && rows.focused < rows.Count())
        list_->SetItemState(rows.focused, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    entry_->ShowModel();
    transmit_->ShowModel();
}

}  // namespace station
