#pragma once
// The batch and transmission command dialogs.
class wxWindow;

namespace station {

class CMainFrame;
class CZOVgui32View;

void RunBatchNumberDlg(wxWindow* parent, CMainFrame& frame);
void RunClearBatchDlg(wxWindow* parent, CMainFrame& frame);
void RunDeleteBatchDlg(wxWindow* parent, CMainFrame& frame);
void RunYmodemSendDlg(wxWindow* parent, CMainFrame& frame);
void RunOffLineGroupFilesDlg(wxWindow* parent, CMainFrame& frame);

}  // namespace station
