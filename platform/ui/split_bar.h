#pragma once
// Two panes stacked in one window with a 6-pixel bar between them. The lower pane's share of
// the height is kept as a percentage; dragging the bar shows an inverted line where the mouse
// is and the release sets the new share.
#include <wx/window.h>

namespace ui {

struct SplitPlace {
    int top_height = 0;  // the upper pane; the bar starts below it
    int bottom_y = 0;    // the lower pane, down to the window's bottom
    int bottom_height = 0;
    bool operator==(const SplitPlace&) const = default;
};

constexpr int kSplitBarHeight = 6;

// The places in a window of the height for a lower share of `split` percent: the upper pane
// never leaves less than the bar's height below it.
SplitPlace PlaceSplit(int height, int split);
// The lower share after the bar is released at `release_y` (all screen coordinates), 0 to 100.
int SplitAfterRelease(int view_bottom, int release_y, int view_height);

class SplitBar;

class SplitView : public wxWindow {
  public:
    SplitView(wxWindow* parent, wxWindowID id, int split);
    // Both panes are children of this window.
    void SetPanes(wxWindow* top, wxWindow* bottom);
    int split() const { return split_; }
    void SetSplit(int split);
    wxWindow& bar();
    // The drag line while the bar is dragged (hidden otherwise).
    wxWindow& drag_line() { return *line_; }

  private:
    friend class SplitBar;
    void Place();
    void Dragged(int screen_y);
    void Released(int screen_y);

    int split_;
    wxWindow* top_ = nullptr;
    wxWindow* bottom_ = nullptr;
    SplitBar* bar_;
    wxWindow* line_;
};

}  // namespace ui
