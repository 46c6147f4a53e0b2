#include "common/windows/banner_windows.h"

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/settings.h>

#include "common/windows/product_bitmaps.h"

namespace station {

CBannerDlg::CBannerDlg(wxWindow* parent) : ZQDialog(5023, parent, false) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_MENU));
    Bind(wxEVT_PAINT, &CBannerDlg::OnPaint, this);
}

void CBannerDlg::SetBannerKind(int kind) {
    if (!state_.SetBannerKind(kind)) return;
    Hide();
    Show();
    Refresh(true);
}

void CBannerDlg::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxFont font(wxFontInfo(state_.FontHeight()).FaceName("ARIAL").Bold());
    dc.SetFont(font);
    dc.SetTextForeground(wxColour(0, 131, 131));
    dc.DrawRotatedText(wxString::FromUTF8(state_.Text().c_str()), 1, 175, 90);
}

CAnimationDlg::CAnimationDlg(wxWindow* parent, const std::string& programDir)
    : ZQDialog(5034, parent, false, {}, wxBORDER_NONE),
      frames_(StripFrames(LoadProductBitmap(programDir, AnimationStripFor(wxDisplayDepth())),
                          kAnimationFrameSide, kAnimationFrameSide, CAnimationState::kFrames)),
      picture_(LoadProductBitmap(programDir, kAnimationPicture)),
      mask_(LoadProductBitmap(programDir, kAnimationPictureMask)),
      state_(frames_.empty() ? 0 : CAnimationState::kFrames) {
    SetClientSize(kAnimationFrameSide, kAnimationFrameSide);
    Bind(wxEVT_PAINT, &CAnimationDlg::OnPaint, this);
}

CAnimationDlg::~CAnimationDlg() { StopTimer(); }

void CAnimationDlg::StartTimer(int periodMs) {
    StopTimer();
    timer_ = win32::timers::set_timer(periodMs, [this] { OnTimer(); });
}

void CAnimationDlg::StopTimer() {
    if (timer_) win32::timers::kill_timer(timer_);
    timer_ = 0;
}

void CAnimationDlg::OnTimer() {
    const int frame = state_.Tick();
    if (frame < 0) return;
    shown_ = frame;
    Refresh(false);
}

void CAnimationDlg::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    Draw(dc);
}

void CAnimationDlg::Draw(wxDC& dc) const {
    DrawTransparentBitmap(dc, 0, 0, picture_, mask_);
    // The toolkit draws windows only when they paint: the frame a tick chose is drawn here.
    if (shown_ >= 0) dc.DrawBitmap(frames_[static_cast<std::size_t>(shown_)], 0, 0, true);
}

}  // namespace station
