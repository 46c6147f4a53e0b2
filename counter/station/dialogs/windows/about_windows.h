#pragma once
// The About box and the tip of the day.
class wxWindow;

namespace station {

class CMainFrame;

void RunAboutDlg(wxWindow* parent, CMainFrame& frame);
void RunTipDlg(wxWindow* parent, CMainFrame& frame);
// At the end of start-up, when the user wants it: the tip as a window of the frame's that waits
// for nobody (closing the frame closes it), so that start-up ends and the frame takes commands
// and stop requests while it shows.
void ShowTipAtStartup(wxWindow* parent, CMainFrame& frame);

}  // namespace station
