#pragma once
// The installments form: the entry page (set up, change and delete plans; the installment file's
// reading and writing), the transmit page (bill the due plans through the engine), and the
// form that holds them with the installments list, the record buffer and the file's path.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui/field_exchange.h"
#include "installments/installment_file.h"

namespace station {

class CMainFrame;
class CZOVgui32View;
class CCardTrackData;
class CDriverLicenseData;
class CInstallmentsForm;

// Control ids of the entry page (template 5020).
namespace inst {
inline constexpr int kClerk = 6626, kComment = 6643, kAccount = 6636, kExpiry = 6637,
                     kAmount = 6641, kZip = 6639, kAddress = 6638, kName = 6635, kStartDate = 6640,
                     kTax = 1516, kPaymentCount = 6642, kDays = 6634, kLimited = 6627,
                     kUnlimited = 6628, kYearly = 6615, kEveryNDays = 6621, kAdd = 6624,
                     kSave = 6630, kDelete = 6625, kClear = 6631, kPrevious = 6632, kNext = 6633;
// Transmit page (template 5021).
inline constexpr int kTransmit = 6700, kTransmitIdle = 6701, kProgress = 6702, kProcessed = 6703,
                     kTotal = 6704, kApproved = 6705, kNotApproved = 6707, kStatus = 6709;
}  // namespace inst

// Whether a control is enabled and checked (the windows show the model's state).
struct PageControlState {
    bool enabled = true, checked = false;
};

class CInstallmentPage {
  public:
    explicit CInstallmentPage(CInstallmentsForm& form) : form_(form) {}

    // Raw card tracks (field 14), last payment (11), payments made (10), the current record.
    std::string m_strTracks, m_strLastPayment, m_strPaymentsMade, m_strRecord;
    std::string m_strFrequency = "M";
    int m_bLimited = 1;
    int m_nMode = 0;  // 0 new plan, 2 a plan of the list picked or loaded
    std::map<int, PageControlState> controls;
    // The exchanged values.
    std::string m_strClerk, m_strAddress, m_strExpiry, m_strAmount, m_strAccount, m_strComment,
        m_strName, m_strStartDate, m_strZip, m_strTax;
    unsigned m_nPaymentCount = 0, m_nDays = 0;
    std::vector<std::string> clerkChoices;
    // The control that got the input focus last (0: none asked for).
    int m_nFocus = 0;

    // The controls' texts: the windows hand them over; without one (tests) the exchanged values
    // stand as they are.
    std::function<ui::CEditText*(int controlId)> editOf;
    // Shows the values in the controls (or takes them, with save), with the controls' own checks.
    bool UpdateData(bool save);

    void OnInitDialog();
    // Commands and field changes of the page by control id.
    void OnCommand(int id);
    void OnFieldChange(int id);

    void ClearForm();
    void SelectRow();
    void EditFocusedRow();
    void LoadRecord(const std::string& recordInColumnOrder);
    // Kind 1 card, 3 driver's licence; any other does nothing.
    void FillFromSwipe(int kind, const CCardTrackData* card, const CDriverLicenseData* licence);
    void RefillClerks();
    const std::string& GetRecord() const { return m_strRecord; }

    void UpdateButtons(int event);
    void SetFrequency(const std::string& code);
    bool CheckRequiredFields();
    bool ValidatePlan();
    bool BuildRecord();
    void DeleteFocusedRow();

    // The installment file of the form's path: read opens (creating it), reads every line into
    // the list and closes; write replaces the file with the list's rows durably. False after
    // message 13021 with the path.
    bool OpenInstallmentFile();
    void ReadInstallmentFile();
    void WriteInstallmentFile();
    bool CloseInstallmentFile();
    // Runs before a written file takes the file's name (tests stop there).
    std::function<bool(int fd)> beforeRename;

  private:
    void Focus(int id) { m_nFocus = id; }
    void Check(int id, bool checked) { controls[id].checked = checked; }
    void Enable(int id, bool enabled) { controls[id].enabled = enabled; }
    void AddOrSave(bool save);
    CInstallmentsForm& form_;
    bool open_ = false, writing_ = false;
    std::string bytes_;
};

class CInstallmentTransmitPage {
  public:
    explicit CInstallmentTransmitPage(CInstallmentsForm& form) : form_(form) {}

    unsigned m_nNotApproved = 0, m_nApproved = 0, m_nProcessed = 0, m_nTotal = 0;
    std::string m_strStatus;
    int progressPosition = 0, progressStep = 10;

    void OnTransmit();
    void ResetCounters();
    void SetTotal(int n);
    void ShowCurrent(const std::string& record);
    void StepResult(bool approved);
    int SendInstallment(const std::string& record, int times);
    // The counters repaint (the window shows them at once).
    std::function<void()> onShown;

  private:
    void Show() {
        if (onShown) onShown();
    }
    bool IsDue(const std::string& record) const;
    CInstallmentsForm& form_;
};

class CInstallmentsForm {
  public:
    // frame and view are not owned and outlive the form; either may be null in tests.
    CInstallmentsForm(CMainFrame* frame, CZOVgui32View* view) : frame_(frame), view_(view) {}

    CInstallmentList m_list;
    std::string m_strRecordBuffer;
    std::string m_strPath;
    bool m_bPathValid = false;
    int m_nTab = 0;  // 0 entry, 1 transmit
    std::unique_ptr<CInstallmentPage> entry;
    std::unique_ptr<CInstallmentTransmitPage> transmit;

    // The main frame given, else the application's.
    CMainFrame* Frame() const;
    CZOVgui32View* View() const { return view_; }

    // The screens were built: the pages are made when missing, and the file name is set right
    // after the entry page was made.
    void CreatePages();
    void SaveInstallmentFile();
    void SetInstallmentFileName();
    void OnInstallmentTabChange(int tab);
    // The clerk picked a tab: the view's tab change when the view asked for it, else the form's.
    void SelectTab(int tab) {
        if (onTabSelected)
            onTabSelected(tab);
        else
            OnInstallmentTabChange(tab);
    }
    std::function<void(int tab)> onTabSelected;
    void OnListClick(int row);
    void OnListDblClk(int row);
    // The list or a page changed: the windows show them again.
    std::function<void()> onChanged;
    void Changed() {
        if (onChanged) onChanged();
    }

  private:
    CMainFrame* frame_;
    CZOVgui32View* view_;
};

// The column titles' string ids of the installments list, in column order (0: no title).
inline constexpr unsigned kInstallmentColumnTitles[kInstallmentFields] = {
    11564, 11566, 11570, 11571, 11575, 11573, 11574, 11578,
    11579, 11580, 11581, 11582, 11572, 15036, 0};

}  // namespace station
