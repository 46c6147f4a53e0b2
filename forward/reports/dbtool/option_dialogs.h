#pragma once
// The export, purge and table-creation option dialogs as models: what they show on opening,
// what their radios enable, and the checks their OK runs before it lets the dialog close.
#include <string>

#include "common/date_time_edit.h"

namespace fwd {

// Both range dialogs: a start and an end bound, each "Oldest"/"Newest" or a selected date and
// time.
class CRangeOptionsDlg {
  public:
    struct Ids {
        int startOldest, startSelected, startDate, startTime;
        int endNewest, endSelected, endDate, endTime;
    };
    explicit CRangeOptionsDlg(const Ids& ids) : ids(ids) {}
    virtual ~CRangeOptionsDlg() = default;

    void OnInitDialog();
    void OnStartRadio(bool selected);
    void OnEndRadio(bool selected);
    // True when the dialog may close with OK.
    virtual bool OnOK();

    // The bounds as timestamp texts; empty for no bound.
    std::string StartBound() const;
    std::string EndBound() const;

    const Ids ids;
    CDateEdit startDate, endDate;
    CTimeEdit startTime, endTime;
    CDateSpinButton startDateSpin, startTimeSpin, endDateSpin, endTimeSpin;
    bool startSelected = false, endSelected = false;
    bool startEditsEnabled = false, endEditsEnabled = false;
    // The control the dialog gives the focus to; 0 none.
    int focus = 0;
    // The exchanged texts.
    std::string startDateText, startTimeText, endDateText, endTimeText;

  protected:
    bool Exchange();
    bool CheckOrder();
};

class CExportOptionsDlg : public CRangeOptionsDlg {
  public:
    CExportOptionsDlg();
    // The directory the file name starts in.
    void OnInitDialog(const std::string& directory);
    // A file chosen through Browse is not asked about again.
    void OnBrowseChosen(const std::string& path);
    bool OnOK() override;

    bool purge = false;
    std::string fileName;
    bool chosenByBrowse = false;
};

class CPurgeOptionsDlg : public CRangeOptionsDlg {
  public:
    CPurgeOptionsDlg();
};

// Dialog 151: 1 tables straight into the database, 2 their statements into a script file.
struct CCreateTableOptionsDlg {
    bool direct = true;
    int Choice() const { return direct ? 1 : 2; }
};

inline constexpr char kDataFileFilter[] = "Tessaro Data Files (*.yvd)|*.yvd|All Files (*.*)|*.*||";
inline constexpr char kSqlFileFilter[] = "SQL Command Files (*.sql)|*.sql|All Files (*.*)|*.*||";

}  // namespace fwd
