#pragma once
// The About box and the tip of the day.
class wxWindow;

namespace station {

class CMainFrame;

void RunAboutDlg(wxWindow* parent, CMainFrame& frame);
void RunTipDlg(wxWindow* parent, CMainFrame& frame);

}  // namespace station
