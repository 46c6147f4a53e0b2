#include "review/windows/review_windows.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "shell/station_strings.h"
#include "ui/status_trace.h"

namespace station {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
// The card names of the resource library label the card-type boxes (accounts starting 4, 5,
// 37, 38 and 6).
constexpr unsigned kMasterCardName = 11950, kVisaName = 11951, kAmexName = 11952,
                   kDinersName = 11953, kDiscoverName = 11954;
std::string U(const wxString& s) { return std::string(s.utf8_str()); }
// Whether a report list has the columns of a model's result list.
bool SameColumns(wxListCtrl* list, const CListCtrlEx& rows) {
    if (list->GetColumnCount() != rows.GetColumnCount()) return false;
    for (int c = 0; c < rows.GetColumnCount(); ++c) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, column);
        if (column.GetText() != W(rows.GetColumnHeading(c))) return false;
    }
    return true;
}
// The rows of a model's result list into a report list.
void ShowRows(wxListCtrl* list, const CListCtrlEx& rows) {
    if (!SameColumns(list, rows)) {
        list->ClearAll();
        for (int c = 0; c < rows.GetColumnCount(); ++c)
            list->AppendColumn(W(rows.GetColumnHeading(c)), wxLIST_FORMAT_LEFT,
                               rows.GetColumnWidth(c));
    }
    list->DeleteAllItems();
    for (int r = 0; r < rows.GetItemCount(); ++r) {
        list->InsertItem(r, W(rows.GetItemText(r, 0)));
        for (int c = 1; c < rows.GetColumnCount(); ++c)
            list->SetItem(r, c, W(rows.GetItemText(r, c)));
    }
}

}  // namespace

SearchWindow::SearchWindow(int templateId, wxWindow* parent, const wxString& title,
                           CRecordSearch& search)
    : ZQDialog(templateId, parent, false, title), search_(search) {}

void SearchWindow::BuildControls(const Labels& edits, const Labels& checks, int allId, int oneId,
                                 int listId, const Labels& buttons) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* criteria = new wxFlexGridSizer(2, 4, 4);
    for (const auto& [id, label] : edits) {
        criteria->Add(new wxStaticText(this, wxID_ANY, W(label)));
        edits_[id] = new wxTextCtrl(this, id);
        criteria->Add(edits_[id], 1, wxEXPAND);
    }
    top->Add(criteria, 0, wxEXPAND | wxALL, 4);
    auto* flags = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& [id, label] : checks) {
        boxes_[id] = new wxCheckBox(this, id, W(label));
        flags->Add(boxes_[id], 0, wxRIGHT, 4);
    }
    top->Add(flags, 0, wxALL, 4);
    auto* mode = new wxBoxSizer(wxHORIZONTAL);
    allMatches_ =
        new wxRadioButton(this, allId, "All matches", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    oneAtATime_ = new wxRadioButton(this, oneId, "One at a time");
    mode->Add(allMatches_), mode->Add(oneAtATime_);
    top->Add(mode, 0, wxALL, 4);
    list_ = new wxListCtrl(this, listId, wxDefaultPosition, wxSize(600, 200),
                           wxLC_REPORT | wxLC_SINGLE_SEL);
    top->Add(list_, 1, wxEXPAND | wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& [id, label] : buttons) {
        buttons_[id] = new wxButton(this, id, W(label));
        row->Add(buttons_[id], 0, wxRIGHT, 2);
    }
    top->Add(row, 0, wxALL, 4);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { RunCommand(e.GetId()); });
    // The list tells this in the middle of its own click, which goes on with the row it
    // focused: the rows stay as they are, only the buttons follow the row. A row the list had
    // made current without telling (as the header's click does) is told only as selected.
    const auto rowTaken = [this](wxListEvent& e) {
        search_.m_list.SetFocusedItem(static_cast<int>(e.GetIndex()));
        search_.OnListItemChanged(static_cast<int>(e.GetIndex()));
        ShowStates();
    };
    list_->Bind(wxEVT_LIST_ITEM_FOCUSED, rowTaken);
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, rowTaken);
}

void SearchWindow::ShowStates() {
    (search_.m_bShowAll ? allMatches_ : oneAtATime_)->SetValue(true);
    for (auto& [id, w] : edits_) w->Enable(search_.IsEnabled(id));
    for (auto& [id, w] : boxes_) w->Enable(search_.IsEnabled(id));
    std::string enabled;
    for (auto& [id, w] : buttons_) {
        w->Enable(search_.IsEnabled(id));
        if (search_.IsEnabled(id)) enabled += (enabled.empty() ? "" : ", ") + U(w->GetLabel());
    }
    ui::trace_status(U(GetTitle()), "enabled: " + enabled);
}

void SearchWindow::ShowCommon() {
    ShowStates();
    // Rows shown again lose the focus and selection the clerk gave them.
    const CListCtrlEx& rows = search_.m_list;
    if (rowsShown_ && shownRevision_ == rows.Revision() && SameColumns(list_, rows)) return;
    ShowRows(list_, rows);
    rowsShown_ = true;
    shownRevision_ = rows.Revision();
    ui::trace_status(U(GetTitle()), std::to_string(rows.GetItemCount()) + " found");
}

void SearchWindow::RunSearchCommand(int id, int findId, int nextId, int clearId,
                                    int clearResultsId) {
    if (id == findId)
        search_.OnFind();
    else if (id == nextId)
        search_.FindNext();
    else if (id == clearId)
        search_.OnClearCriteria();
    else if (id == clearResultsId)
        search_.ClearResults();
}

BatchReviewWindow::BatchReviewWindow(wxWindow* parent, CBatchReviewDlg& model)
    : SearchWindow(5032, parent, W(model.m_strTitle), model), model_(model) {
    using namespace review_id;
    BuildControls({{kAccount, "Account"},
                   {kClerk, "Clerk"},
                   {kComment, "Comment"},
                   {kAmount, "Amount"},
                   {kExpiry, "Expiry (MM/YY)"},
                   {kName, "Name"}},
                  {{kCard4, S(kVisaName)},
                   {kCard5, S(kMasterCardName)},
                   {kCard37, S(kAmexName)},
                   {kCard38, S(kDinersName)},
                   {kCard6, S(kDiscoverName)},
                   {kCardOther, "Other"},
                   {kApproved, "Approved"},
                   {kDeclined, "Declined"},
                   {kDeleted, "Deleted"},
                   {kVoided, "Voided"}},
                  kAllMatches, kOneAtATime, kList,
                  {{kFind, "Find"},
                   {kNext, "Next"},
                   {kClearCriteria, "Clear"},
                   {kClearResults, "Clear results"},
                   {kOk, "Open"},
                   {kCopy, "Copy"},
                   {kReprint, "Reprint"},
                   {kConvert, "Convert"},
                   {kDelete, "Delete"},
                   {kRestore, "Restore"},
                   {kCancel, "Close"}});
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& e) {
            model_.OnConvertTarget(e.GetId());
            ShowModel();
            if (!model_.m_bVisible) Hide();
        },
        kConvertFirst, kConvertFirst + 2);
    CreateDialogToolTips();
    ShowModel();
}

void BatchReviewWindow::TakeControls() {
    using namespace review_id;
    model_.m_strAccount = U(edits_[kAccount]->GetValue());
    model_.m_strClerk = U(edits_[kClerk]->GetValue());
    model_.m_strComment = U(edits_[kComment]->GetValue());
    model_.m_strAmount = U(edits_[kAmount]->GetValue());
    model_.m_strExpiry = U(edits_[kExpiry]->GetValue());
    model_.m_strName = U(edits_[kName]->GetValue());
    const int cards[] = {kCard4, kCard5, kCard37, kCard6, kCard38, kCardOther};
    for (int i = 0; i < 6; ++i) model_.m_bCard[i] = boxes_[cards[i]]->GetValue();
    model_.m_bApproved = boxes_[kApproved]->GetValue(),
    model_.m_bDeclined = boxes_[kDeclined]->GetValue();
    model_.m_bDeleted = boxes_[kDeleted]->GetValue(),
    model_.m_bVoided = boxes_[kVoided]->GetValue();
    model_.m_bShowAll = allMatches_->GetValue();
}

void BatchReviewWindow::ShowModel() {
    using namespace review_id;
    SetTitle(W(model_.m_strTitle));
    edits_[kAccount]->ChangeValue(W(model_.m_strAccount));
    edits_[kClerk]->ChangeValue(W(model_.m_strClerk));
    edits_[kComment]->ChangeValue(W(model_.m_strComment));
    edits_[kAmount]->ChangeValue(W(model_.m_strAmount));
    edits_[kExpiry]->ChangeValue(W(model_.m_strExpiry));
    edits_[kName]->ChangeValue(W(model_.m_strName));
    const int cards[] = {kCard4, kCard5, kCard37, kCard6, kCard38, kCardOther};
    for (int i = 0; i < 6; ++i) boxes_[cards[i]]->SetValue(model_.m_bCard[i] != 0);
    boxes_[kApproved]->SetValue(model_.m_bApproved),
        boxes_[kDeclined]->SetValue(model_.m_bDeclined);
    boxes_[kDeleted]->SetValue(model_.m_bDeleted), boxes_[kVoided]->SetValue(model_.m_bVoided);
    ShowCommon();
}

void BatchReviewWindow::RunCommand(int id) {
    using namespace review_id;
    TakeControls();
    switch (id) {
        case kOk:
            model_.OnOK();
            break;
        case kCopy:
            model_.OnCopyForEditing();
            break;
        case kReprint:
            model_.OnReprint();
            break;
        case kDelete:
            model_.OnDelete();
            break;
        case kRestore:
            model_.OnRestore();
            break;
        case kConvert: {
            // The follow-ups as a menu at the button's top-right corner.
            const auto targets = model_.ConvertTargets();
            if (targets.empty()) break;
            wxMenu menu;
            for (std::size_t i = 0; i < targets.size(); ++i)
                menu.Append(kConvertFirst + static_cast<int>(i), W(targets[i]));
            wxWindow* button = buttons_[kConvert];
            PopupMenu(&menu, button->GetPosition() + wxPoint(button->GetSize().GetWidth(), 0));
            break;
        }
        case kCancel:
            model_.OnCancel(false);
            break;
        default:
            RunSearchCommand(id, kFind, kNext, kClearCriteria, kClearResults);
            break;
    }
    ShowModel();
    if (!model_.m_bVisible) Hide();
}

LookupWindow::LookupWindow(wxWindow* parent, CTransLookupDlg& model)
    : SearchWindow(5043, parent, "Find Settled Transaction", model), model_(model) {
    using namespace lookup_id;
    BuildControls({{kStartDate, "Start date"},
                   {kEndDate, "End date"},
                   {6976, "Account"},
                   {6972, "Clerk"},
                   {6974, "Comment"},
                   {6980, "Amount"},
                   {6978, "Expiry (MM/YY)"},
                   {6982, "Name"}},
                  {{kCard4, S(kVisaName)},
                   {kCard5, S(kMasterCardName)},
                   {kCard37, S(kAmexName)},
                   {kCard6, S(kDiscoverName)},
                   {kCard38, S(kDinersName)},
                   {kCardOther, "Other"},
                   {6995, "Approved"},
                   {6996, "Declined"},
                   {6997, "Deleted"},
                   {6998, "Voided"}},
                  7001, 7002, kList,
                  {{kFind, "Find"},
                   {kNext, "Next"},
                   {6992, "Clear"},
                   {6993, "Clear results"},
                   {kReprint, "Reprint"},
                   {10230, "Close"}});
    CreateDialogToolTips();
    ShowModel();
}

void LookupWindow::TakeControls() {
    using namespace lookup_id;
    MatchCriteria& c = model_.m_criteria;
    model_.m_strStartDate = U(edits_[kStartDate]->GetValue());
    model_.m_strEndDate = U(edits_[kEndDate]->GetValue());
    c.account = U(edits_[6976]->GetValue()), c.clerk = U(edits_[6972]->GetValue());
    c.comment = U(edits_[6974]->GetValue()), c.amount = U(edits_[6980]->GetValue());
    c.expiry = U(edits_[6978]->GetValue()), c.name = U(edits_[6982]->GetValue());
    c.card4 = boxes_[kCard4]->GetValue(), c.card5 = boxes_[kCard5]->GetValue();
    c.card37 = boxes_[kCard37]->GetValue(), c.card6 = boxes_[kCard6]->GetValue();
    c.card38 = boxes_[kCard38]->GetValue(), c.cardOther = boxes_[kCardOther]->GetValue();
    model_.m_bApproved = boxes_[6995]->GetValue(), model_.m_bDeclined = boxes_[6996]->GetValue();
    model_.m_bDeleted = boxes_[6997]->GetValue(), model_.m_bVoided = boxes_[6998]->GetValue();
    model_.m_bShowAll = allMatches_->GetValue();
}

void LookupWindow::ShowModel() {
    using namespace lookup_id;
    const MatchCriteria& c = model_.m_criteria;
    edits_[kStartDate]->ChangeValue(W(model_.m_strStartDate));
    edits_[kEndDate]->ChangeValue(W(model_.m_strEndDate));
    edits_[6976]->ChangeValue(W(c.account)), edits_[6972]->ChangeValue(W(c.clerk));
    edits_[6974]->ChangeValue(W(c.comment)), edits_[6980]->ChangeValue(W(c.amount));
    edits_[6978]->ChangeValue(W(c.expiry)), edits_[6982]->ChangeValue(W(c.name));
    boxes_[kCard4]->SetValue(c.card4), boxes_[kCard5]->SetValue(c.card5);
    boxes_[kCard37]->SetValue(c.card37), boxes_[kCard6]->SetValue(c.card6);
    boxes_[kCard38]->SetValue(c.card38), boxes_[kCardOther]->SetValue(c.cardOther);
    boxes_[6995]->SetValue(model_.m_bApproved), boxes_[6996]->SetValue(model_.m_bDeclined);
    boxes_[6997]->SetValue(model_.m_bDeleted), boxes_[6998]->SetValue(model_.m_bVoided);
    ShowCommon();
}

void LookupWindow::RunCommand(int id) {
    using namespace lookup_id;
    TakeControls();
    switch (id) {
        case kReprint:
            model_.OnReprint();
            break;
        case 10230:
            model_.OnCancel();
            break;
        default:
            RunSearchCommand(id, kFind, kNext, 6992, 6993);
            break;
    }
    ShowModel();
    if (!model_.m_bVisible) Hide();
}

ImportExportWindow::ImportExportWindow(wxWindow* parent, CImportExportDlg& model, bool exportMode)
    : ZQDialog(5018, parent, true, W(model.m_strTitle)), model_(model), export_(exportMode) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, 5302, W(model_.m_strModeCaption)), 0, wxALL, 4);
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    available_ = new wxListBox(this, 5304, wxDefaultPosition, wxSize(200, 200));
    selected_ = new wxListBox(this, 5306, wxDefaultPosition, wxSize(200, 200));
    auto* moves = new wxBoxSizer(wxVERTICAL);
    const std::pair<int, const char*> buttons[] = {{5307, "Add"},    {5308, "Add all"},
                                                   {5309, "Remove"}, {5312, "Remove all"},
                                                   {5310, "Up"},     {5311, "Down"}};
    for (auto [id, label] : buttons) moves->Add(new wxButton(this, id, label), 0, wxBOTTOM, 2);
    lists->Add(available_, 1, wxEXPAND), lists->Add(moves, 0, wxALL, 4),
        lists->Add(selected_, 1, wxEXPAND);
    top->Add(lists, 1, wxEXPAND | wxALL, 4);
    if (export_) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        separator_ = new wxTextCtrl(this, 5319, W(model_.m_strSeparator));
        surround_ = new wxTextCtrl(this, 5321, W(model_.m_strSurround));
        titles_ = new wxCheckBox(this, 5328, "Column titles");
        row->Add(separator_), row->Add(surround_), row->Add(titles_);
        const char* kinds[] = {"Credit", "Debit", "Check guarantee"};
        for (int kind = 0; kind < 3; ++kind) {
            auto* radio = new wxRadioButton(this, 5325 + kind, kinds[kind], wxDefaultPosition,
                                            wxDefaultSize, kind == 0 ? wxRB_GROUP : 0);
            radio->SetValue(kind == model_.m_nPaymentKind);
            radio->Bind(wxEVT_RADIOBUTTON, [this, kind](wxCommandEvent&) {
                model_.OnPaymentKind(kind);
                ShowModel();
            });
            row->Add(radio);
        }
        top->Add(row, 0, wxALL, 4);
        // The no-data message comes half a second after the dialog opens, by the model's clock.
        noDataTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { model_.OnTimerCheck(); });
        noDataTimer_.Start(100);
    } else {
        top->Add(new wxStaticText(this, 5323, W(model_.m_strTarget)), 0, wxALL, 4);
        report_ = new wxTextCtrl(this, 5301, wxEmptyString, wxDefaultPosition, wxSize(400, 80),
                                 wxTE_MULTILINE | wxTE_READONLY);
        top->Add(report_, 0, wxEXPAND | wxALL, 4);
    }
    auto* end = new wxBoxSizer(wxHORIZONTAL);
    end->Add(new wxButton(this, 10030, "&" + W(model_.m_strTitle.substr(0, 6)) + "..."));
    end->Add(new wxButton(this, 10229, "Cancel"));
    top->Add(end, 0, wxALL, 4);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &ImportExportWindow::OnButton, this);
    CreateDialogToolTips();
    ShowModel();
}

void ImportExportWindow::ShowModel() {
    available_->Clear(), selected_->Clear();
    for (const auto& e : model_.m_arrAvailable) available_->Append(W(e));
    for (const auto& e : model_.m_arrSelected) selected_->Append(W(e));
    if (report_) report_->ChangeValue(W(model_.m_strReport));
}

void ImportExportWindow::OnButton(wxCommandEvent& event) {
    const int picked = selected_->GetSelection();
    switch (event.GetId()) {
        case 5307:
            model_.AddField(available_->GetSelection());
            break;
        case 5308:
            model_.AddAllFields();
            break;
        case 5309:
            model_.RemoveField(picked);
            break;
        case 5312:
            model_.RemoveAllFields();
            break;
        case 5310:
            model_.MoveField(picked, -1);
            break;
        case 5311:
            model_.MoveField(picked, 1);
            break;
        case 10229:
            EndModal(wxID_CANCEL);
            return;
        case 10030: {
            if (export_) {
                model_.m_strSeparator = U(separator_->GetValue()).substr(0, 1);
                model_.m_strSurround = U(surround_->GetValue()).substr(0, 1);
                model_.m_bColumnTitles = titles_->GetValue();
            }
            wxFileDialog file(
                this, W(model_.m_strTitle), wxEmptyString, wxEmptyString, "*.*",
                export_ ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            if (file.ShowModal() != wxID_OK) return;
            if (model_.OnOK(U(file.GetPath()))) {
                EndModal(wxID_OK);
                return;
            }
            break;
        }
        default:
            break;
    }
    ShowModel();
}

}  // namespace station
