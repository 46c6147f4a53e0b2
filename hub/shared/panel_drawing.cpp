#include "shared/panel_drawing.h"

namespace orlen {

namespace {

void Deflate(ui::Rect& r) {
    ++r.left;
    ++r.top;
    --r.right;
    --r.bottom;
}

}  // namespace

void DrawRaisedPanel(ui::Drawing& drawing, ui::Rect r) {
    drawing.push_back(ui::Rectangle(r, ui::kLightGray));
    for (int edge = 0; edge < 2; ++edge) {
        Deflate(r);
        drawing.push_back(ui::Frame(r, ui::kGray));
        drawing.push_back(ui::Polyline(
            {{r.left, r.bottom - 1}, {r.left, r.top}, {r.right - 1, r.top}}, ui::kWhite));
    }
}

void DrawSunkenPanel(ui::Drawing& drawing, ui::Rect r) {
    drawing.push_back(ui::Rectangle(r, ui::kWhite));
    for (int edge = 0; edge < 2; ++edge) {
        Deflate(r);
        drawing.push_back(ui::Frame(r, ui::kGray));
        drawing.push_back(ui::Polyline(
            {{r.left + 1, r.bottom}, {r.right, r.bottom}, {r.right, r.top - 1}}, ui::kWhite));
    }
}

}  // namespace orlen
