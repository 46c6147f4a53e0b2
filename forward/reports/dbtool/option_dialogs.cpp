#include "dbtool/option_dialogs.h"

#include <unistd.h>

#include "dbtool/utility_dialog.h"
#include "win32/message_box.h"

namespace fwd {

void CRangeOptionsDlg::OnInitDialog() {
    startDateSpin.SetBuddy(&startDate);
    startTimeSpin.SetBuddy(&startTime);
    endDateSpin.SetBuddy(&endDate);
    endTimeSpin.SetBuddy(&endTime);
    startDate.SetToday();
    endDate.SetToday();
    startDate.PreviousDay();
    startTime.SetMidnight();
    endTime.SetMidnight();
    startSelected = endSelected = false;
    startEditsEnabled = endEditsEnabled = false;
}

void CRangeOptionsDlg::OnStartRadio(bool selected) {
    startSelected = startEditsEnabled = selected;
    if (selected) focus = ids.startDate;
}

void CRangeOptionsDlg::OnEndRadio(bool selected) {
    endSelected = endEditsEnabled = selected;
    if (selected) focus = ids.endDate;
}

bool CRangeOptionsDlg::Exchange() {
    ui::CDataExchange dx(true, [this](int id) -> ui::CEditText* {
        if (id == ids.startDate) return &startDate;
        if (id == ids.startTime) return &startTime;
        if (id == ids.endDate) return &endDate;
        if (id == ids.endTime) return &endTime;
        return nullptr;
    });
    DDX_DateEdit(dx, ids.startDate, startDateText);
    if (!dx.Failed()) DDX_TimeEdit(dx, ids.startTime, startTimeText);
    if (!dx.Failed()) DDX_DateEdit(dx, ids.endDate, endDateText);
    if (!dx.Failed()) DDX_TimeEdit(dx, ids.endTime, endTimeText);
    if (dx.Failed()) focus = dx.FailedControl();
    return !dx.Failed();
}

std::string CRangeOptionsDlg::StartBound() const {
    return startSelected ? DateTimeToTimestamp(startDateText, startTimeText) : std::string();
}

std::string CRangeOptionsDlg::EndBound() const {
    return endSelected ? DateTimeToTimestamp(endDateText, endTimeText) : std::string();
}

bool CRangeOptionsDlg::CheckOrder() {
    if (startSelected && endSelected && EndBound() < StartBound()) {
        win32::message_box(0, "Starting time must be before the ending time", "", win32::kMbOk);
        focus = ids.startDate;
        return false;
    }
    return true;
}

bool CRangeOptionsDlg::OnOK() { return Exchange() && CheckOrder(); }

CExportOptionsDlg::CExportOptionsDlg()
    : CRangeOptionsDlg(Ids{1011, 1010, 1004, 1001, 1013, 1012, 1006, 1007}) {}

void CExportOptionsDlg::OnInitDialog(const std::string& directory) {
    CRangeOptionsDlg::OnInitDialog();
    purge = false;
    fileName = directory + "/data.yvd";
    chosenByBrowse = false;
}

void CExportOptionsDlg::OnBrowseChosen(const std::string& path) {
    fileName = path;
    chosenByBrowse = true;
}

bool CExportOptionsDlg::OnOK() {
    if (!CRangeOptionsDlg::OnOK()) return false;
    if (!chosenByBrowse && ::access(fileName.c_str(), R_OK) == 0 &&
        win32::message_box(0,
                           "The selected filename already exists.\nDo you want to replace the file?",
                           "", win32::kMbOkCancel) != win32::kIdOk)
        return false;
    if (purge && win32::message_box(0,
                                    "You are about to permanently  remove data from the "
                                    "database.\nAre you sure you want to do this?",
                                    "", win32::kMbOkCancel) != win32::kIdOk)
        return false;
    return true;
}

CPurgeOptionsDlg::CPurgeOptionsDlg()
    : CRangeOptionsDlg(Ids{1031, 1032, 1035, 1036, 1033, 1034, 1037, 1038}) {}

}  // namespace fwd
