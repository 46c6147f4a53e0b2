#pragma once
// CERTDESK's windows: the main frame with its toolbar, table selector, list, splitter and log
// pane, and the program's dialogs, thin wx windows over the document and browser models.
#include <wx/frame.h>

#include <array>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "certs/browser.h"
#include "certs/document.h"
#include "certs/registration_form.h"
#include "certs/requests.h"
#include "registry/profile.h"

namespace ui {
class LogEdit;
class ReportList;
class SplitView;
}
class wxChoice;
class wxListCtrl;
class wxListEvent;
class wxTextCtrl;
class wxDialog;

namespace certs {

// Command ids; wx takes ids below 0x7fff only, so those above sit 30000 lower.
inline constexpr int kIdShift = 30000;
enum Command : int {
    kCmdOpen = 57601 - kIdShift, kCmdPrint = 57607 - kIdShift, kCmdPrintSetup = 57606 - kIdShift,
    kCmdPrintPreview = 57609 - kIdShift, kCmdExit = 57665 - kIdShift,
    kCmdToolbar = 59392 - kIdShift, kCmdStatusBar = 59393 - kIdShift, kCmdAbout = 57664 - kIdShift,
    kCmdInstall = 151, kCmdRequest = 154, kCmdLoad = 32809 - kIdShift,
    kCmdAddKeySet = 32804 - kIdShift, kCmdLoadKeySet = 60000 - kIdShift,
    kCmdAddBrand = 60001 - kIdShift, kCmdGatewayCert = 32815 - kIdShift,
    kCmdStop = 32810 - kIdShift, kCmdRefresh = 32808 - kIdShift,
    kCmdConnection = 32814 - kIdShift, kCmdDelete = 32797 - kIdShift, kCmdSave = 32798 - kIdShift,
    kCmdCopy = 32799 - kIdShift, kCmdSelectAll = 32800 - kIdShift, kCmdClear = 32801 - kIdShift,
    kCmdFont = 32802 - kIdShift, kCmdHideText = 32805 - kIdShift,
    kCmdHideColumns = 32806 - kIdShift, kCmdHexView = 32807 - kIdShift,
    kCmdProcessWaiting = 106,
    // 1200 to 1600: the five tables
    kCmdFirstTable = 1200, kCmdLastTable = 1600,
    kSelectorId = 2000
};

class LogPane;

class MainFrame : public wxFrame {
  public:
    MainFrame();
    ~MainFrame() override;

    Document& document() { return document_; }
    registry::Profile& profile() { return profile_; }
    wxListCtrl& list();
    wxTextCtrl& log();
    ui::SplitView& split() { return *split_; }
    wxChoice& selector() { return *selector_; }
    int table() const { return table_; }
    const std::vector<Row>& rows() const { return rows_; }
    const DisplayFlags& flags() const { return flags_; }

    void ShowTable(int table);
    // The outlined cell (row, column; -1 for none) and the outline on the screen.
    std::pair<long, long> outlined_cell() const { return {outline_row_, outline_column_}; }
    wxRect outline() const;

  private:
    bool HasKit();
    void UpdateTitle();
    void ShowRows();
    void StoreWidths();
    void ApplyHiddenColumns();
    std::vector<long> Selected();
    std::vector<std::vector<std::string>> Cells() const;

    void Open();
    int OpenWithDialog(int dialog_id, int role_hint);
    void Install();
    void Load();
    void Delete();
    void Save();
    void ViewCell(long item);
    void ChooseFont(wxWindow& target, const char* face_key, const char* size_key);
    void Print(bool preview);
    void ConnectionSettings();
    void About();
    void ListMenu();
    void OutlineCellAt(const wxPoint& at);
    void EraseOutline();
    void LogMenu();
    // The request commands: the wake-up address form, then (command 101) the role's request
    // dialog.
    void Request(int command);
    void RunRequestDialog(int form);
    void OnRequestCommand(int command);

    registry::Profile profile_;
    Document document_;
    std::unique_ptr<LogPane> log_;
    ui::ReportList* list_;
    ui::LogEdit* log_text_;
    ui::SplitView* split_;
    wxChoice* selector_;
    int table_ = kCertificateTable;
    DisplayFlags flags_;
    bool hide_columns_ = false;
    SortState sort_;
    std::vector<Row> rows_;
    std::vector<std::vector<std::string>> cells_;  // the rows as the list shows them
    bool columns_shown_ = false;
    std::array<wxWindow*, 4> outline_sides_{};
    long outline_row_ = -1, outline_column_ = -1;
    // Last: its worker is joined before the log pane and the document go.
    std::unique_ptr<Requests> requests_;
};

// The registration form (form 145): one label and edit per field; OK takes the texts as
// PrintableStrings. With `spayset` 1 in "Settings" the entries are remembered per role through
// the renumbered ids. False for Cancel or a form without fields.
bool RunRegistrationForm(wxWindow* parent, registry::Profile& profile,
                         std::vector<FormField>& fields, int id_base);

// The dialog-field memory over a dialog's child windows.
void RestoreDialogFields(const registry::Profile& profile, wxDialog& dialog);
void SaveDialogFields(registry::Profile& profile, wxDialog& dialog);

}  // namespace certs
