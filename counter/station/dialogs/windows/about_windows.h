#pragma once
// The About box and the tip of the day.
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "common/banner.h"
#include "common/windows/zq_dialog.h"
#include "win32/timers.h"

class wxWindow;

namespace station {

class CMainFrame;

// The About box: the program's lines beside an animation that runs while it is open.
class CAboutDlg : public ZQDialog {
  public:
    CAboutDlg(wxWindow* parent, CMainFrame& frame);
    ~CAboutDlg() override;
    // Timer 4: the next frame at 13,27.
    void OnTimer();
    const std::vector<wxBitmap>& Frames() const { return frames_; }
    // What the dialog paints beside its controls: the frame of the last tick at 13,27.
    void Draw(wxDC& dc) const;

  private:
    void OnPaint(wxPaintEvent& event);
    std::vector<wxBitmap> frames_;
    CAnimationState state_;
    int shown_ = -1;
    win32::timers::TimerId timer_ = 0;
};

// The tip dialog's heading (control 5233): white, the tip picture at its top-left corner and
// string 11007 beside it, centred on one line.
class CTipHeading : public wxPanel {
  public:
    CTipHeading(wxWindow* parent, const std::string& programDir);
    void Draw(wxDC& dc) const;

  private:
    wxBitmap picture_;
};

void RunAboutDlg(wxWindow* parent, CMainFrame& frame);
void RunTipDlg(wxWindow* parent, CMainFrame& frame);
// At the end of start-up, when the user wants it: the tip as a window of the frame's that waits
// for nobody (closing the frame closes it), so that start-up ends and the frame takes commands
// and stop requests while it shows.
void ShowTipAtStartup(wxWindow* parent, CMainFrame& frame);

}  // namespace station
