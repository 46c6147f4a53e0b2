#include "common/windows/banner_windows.h"

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/settings.h>

namespace station {
namespace {

std::vector<wxBitmap> FramesOf(const wxBitmap& strip) {
    std::vector<wxBitmap> frames;
    constexpr int kSide = 50;
    if (!strip.IsOk() || strip.GetWidth() < kSide * CAnimationState::kFrames) return frames;
    for (int i = 0; i < CAnimationState::kFrames; ++i) {
        wxBitmap frame = strip.GetSubBitmap(wxRect(i * kSide, 0, kSide, kSide));
        frame.SetMask(new wxMask(frame, *wxRED));
        frames.push_back(frame);
    }
    return frames;
}

}  // namespace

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

CAnimationDlg::CAnimationDlg(wxWindow* parent, const wxBitmap& strip)
    : ZQDialog(5034, parent, false), frames_(FramesOf(strip)), state_(!frames_.empty()) {
    Bind(wxEVT_TIMER, &CAnimationDlg::OnTimer, this);
}

void CAnimationDlg::OnTimer(wxTimerEvent& event) {
    const int frame = state_.Tick();
    if (frame >= 0) {
        wxClientDC dc(this);
        dc.DrawBitmap(frames_[static_cast<std::size_t>(frame)], 0, 0, true);
    }
    event.Skip();
}

}  // namespace station
