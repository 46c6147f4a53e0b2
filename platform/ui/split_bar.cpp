#include "ui/split_bar.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

namespace ui {

SplitPlace PlaceSplit(int height, int split) {
    height = std::max(height, 0);
    split = std::clamp(split, 0, 100);
    SplitPlace place;
    place.top_height = std::clamp(height * (100 - split) / 100, 0, std::max(height - kSplitBarHeight, 0));
    place.bottom_y = place.top_height + kSplitBarHeight;
    place.bottom_height = std::max(height - place.bottom_y, 0);
    return place;
}

int SplitAfterRelease(int view_bottom, int release_y, int view_height) {
    if (view_height <= 0) return 0;
    return std::clamp((view_bottom - release_y) * 100 / view_height, 0, 100);
}

// The bar: a plain button face with the north-south resize cursor that takes the mouse while
// it is dragged.
class SplitBar : public wxWindow {
  public:
    explicit SplitBar(SplitView* view) : wxWindow(view, wxID_ANY), view_(view) {
        SetCursor(wxCursor(wxCURSOR_SIZENS));
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
            dc.Clear();
            wxRendererNative::Get().DrawPushButton(this, dc, GetClientRect(), 0);
        });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
            if (!HasCapture()) CaptureMouse();
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            if (HasCapture()) view_->Dragged(ClientToScreen(e.GetPosition()).y);
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            if (!HasCapture()) return;
            ReleaseMouse();
            view_->Released(ClientToScreen(e.GetPosition()).y);
        });
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { view_->line_->Hide(); });
    }

  private:
    SplitView* view_;
};

SplitView::SplitView(wxWindow* parent, wxWindowID id, int split)
    : wxWindow(parent, id), split_(std::clamp(split, 0, 100)), bar_(new SplitBar(this)) {
    // The inverse of the window colour, so the line shows over the panes.
    line_ = new wxWindow(this, wxID_ANY);
    const wxColour under = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    line_->SetBackgroundColour(wxColour(static_cast<unsigned char>(255 - under.Red()),
                                        static_cast<unsigned char>(255 - under.Green()),
                                        static_cast<unsigned char>(255 - under.Blue())));
    line_->Hide();
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Place(); });
}

void SplitView::SetPanes(wxWindow* top, wxWindow* bottom) {
    top_ = top;
    bottom_ = bottom;
    Place();
}

void SplitView::SetSplit(int split) {
    split_ = std::clamp(split, 0, 100);
    Place();
}

wxWindow& SplitView::bar() { return *bar_; }

void SplitView::Place() {
    const wxSize size = GetClientSize();
    const SplitPlace place = PlaceSplit(size.y, split_);
    if (top_) top_->SetSize(0, 0, size.x, place.top_height);
    bar_->SetSize(0, place.top_height, size.x, kSplitBarHeight);
    if (bottom_) bottom_->SetSize(0, place.bottom_y, size.x, place.bottom_height);
    bar_->Refresh();
}

void SplitView::Dragged(int screen_y) {
    const int y = ScreenToClient(wxPoint(0, screen_y)).y;
    const wxRect bar = bar_->GetRect();
    // Not over the bar itself, nor outside the view.
    if ((y >= bar.GetTop() && y <= bar.GetBottom()) || y < 0 || y >= GetClientSize().y) {
        line_->Hide();
        return;
    }
    line_->SetSize(0, y, GetClientSize().x, 4);
    line_->Show();
    line_->Raise();
}

void SplitView::Released(int screen_y) {
    line_->Hide();
    const wxRect view = GetScreenRect();
    SetSplit(SplitAfterRelease(view.GetBottom() + 1, screen_y, view.GetHeight()));
}

}  // namespace ui
