#pragma once
// The banner and animation windows the main view places beside its pages.
#include <wx/bitmap.h>
#include <wx/timer.h>

#include <vector>

#include "common/banner.h"
#include "common/windows/zq_dialog.h"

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
    // frames: a strip of 18 frames of 50 by 50 pixels (red transparent); none: no animation.
    CAnimationDlg(wxWindow* parent, const wxBitmap& strip);
    void OnTimer(wxTimerEvent& event);

  private:
    std::vector<wxBitmap> frames_;
    CAnimationState state_;
};

}  // namespace station
