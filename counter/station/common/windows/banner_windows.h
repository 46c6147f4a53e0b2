#pragma once
// The banner and animation windows the main view places beside its pages.
#include <wx/bitmap.h>
#include <wx/dc.h>

#include <string>
#include <vector>

#include "common/banner.h"
#include "common/windows/zq_dialog.h"
#include "win32/timers.h"

namespace station {

class CBannerDlg : public ZQDialog {
  public:
    explicit CBannerDlg(wxWindow* parent);
    void SetBannerKind(int kind);
    const CBannerState& State() const { return state_; }

  private:
    void OnPaint(wxPaintEvent& event);
    CBannerState state_;
};

class CAnimationDlg : public ZQDialog {
  public:
    // The strip for the display's depth and the picture come from the program folder; without
    // the strip there is no animation.
    CAnimationDlg(wxWindow* parent, const std::string& programDir);
    ~CAnimationDlg() override;
    // The view starts and stops the animation; each tick of the platform timer draws a frame.
    void StartTimer(int periodMs);
    void StopTimer();
    void OnTimer();
    const std::vector<wxBitmap>& Frames() const { return frames_; }
    // What the window paints: the picture through its mask, then the frame of the last tick.
    void Draw(wxDC& dc) const;

  private:
    void OnPaint(wxPaintEvent& event);
    std::vector<wxBitmap> frames_;
    wxBitmap picture_, mask_;
    CAnimationState state_;
    int shown_ = -1;
    win32::timers::TimerId timer_ = 0;
};

}  // namespace station
