#pragma once
// Report requests: the criteria dialogs of the credit, debit and check-guarantee reports, the
// fixed-code reports, and the report file the engine writes, shown or printed afterwards. The
// settlement preview shares the file and its output.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/field_exchange.h"

namespace station {

class CMainFrame;

// The report file as the station opens it and as the engine must name it.
struct ReportFile {
    std::string dataDir;
    std::string path;
    std::string enginePath;
};

// The report file of this station in the view's data directory, deleted; nothing after message
// 11930 when the directory is not known.
std::optional<ReportFile> PrepareReportFile(CMainFrame& frame);
// Today in the format the report dialogs propose.
std::string ReportDateToday();
// The shell's request text of a list of fields.
std::string ReportRequestText(const std::vector<std::string>& fields);
// After the request: the status line, then the file opened (view) or printed. False when the
// file is missing or empty, or the opener failed.
bool ShowReportOutput(CMainFrame& frame, const ReportFile& file, const std::string& title,
                      bool view);

enum class ReportKind { Credit, Debit, Check };
enum class FieldKind { Text, Date, BirthDate, Account, Amount, Expiry };

struct ReportField {
    int id;
    FieldKind kind;
    int maxLength;  // 0: no limit
    const char* label;
};
struct ReportBox {
    int id;
    bool checked;  // by default
    const char* label;
};

// The controls of one criteria dialog and how its request is made from them.
struct ReportDialogDef {
    unsigned templateId, code, title;
    int viewRadio, printRadio, printerText, printerLabel;
    std::vector<ReportField> fields;
    std::vector<ReportBox> boxes;
    int detailedRadio, summaryRadio, totalsBox;
    // The option letters in their order, each with its box.
    std::vector<std::pair<char, int>> options;
    // After code, path, start, end, options and detail: the fields' ids.
    std::vector<int> requestFields;
    int startDate, endDate;
};
const ReportDialogDef& ReportDialogOf(ReportKind kind);

// One criteria dialog's members.
class ReportCriteria {
  public:
    explicit ReportCriteria(ReportKind kind);
    const ReportDialogDef& Def() const { return *def_; }

    // Today in both dates, the report printer's name when its port is set.
    void Initialize(const CMainFrame& frame);
    // Controls to members with their checks (save) or members to controls; false when a check
    // failed (focus: FailedControl).
    bool Exchange(bool save, const std::function<ui::CEditText*(int)>& control);
    int FailedControl() const { return failedControl_; }

    std::string Options() const;
    std::string Detail() const;
    std::string RequestText(const std::string& enginePath) const;

    // OK: the checks, the file, the request (after endDialog), the output. Returns the control
    // to focus when the dialog stays open (0: none), or -1 once the dialog ended.
    int OnOk(CMainFrame& frame, const std::function<ui::CEditText*(int)>& control,
             const std::function<void()>& endDialog);

    std::map<int, std::string> texts;
    std::map<int, bool> boxes;
    int detail = 0;  // 0 detailed, 1 summary
    bool view = true;
    std::string printerName;

  private:
    const ReportDialogDef* def_;
    int failedControl_ = 0;
};

// The fixed-code reports: settlement result, off-line groups, duplicates, merchant errors.
struct FixedReport {
    std::string title, code;
    bool view = true;
    std::string printerName;
    // False when the title or the code is empty: the dialog has nothing to run.
    bool Initialize(const CMainFrame& frame, unsigned titleId, unsigned codeId);
    std::string RequestText(const std::string& enginePath) const;
    bool OnOk(CMainFrame& frame, const std::function<void()>& endDialog);
};

// The settlement dialog: which payment kind the preview reports on.
struct SettlementState {
    bool credit = false, creditEnabled = true, debit = false, debitEnabled = true,
         previewEnabled = true;
};
SettlementState SettlementStart(const CMainFrame& frame);
void SettlementPreview(CMainFrame& frame, bool credit);

}  // namespace station
