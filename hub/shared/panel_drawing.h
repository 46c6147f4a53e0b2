#pragma once
// The raised bands and sunken boxes of the transaction forms, as drawing elements.
#include "ui/drawing.h"

namespace orlen {

// Light gray, two white edges top and left, two gray edges bottom and right.
void DrawRaisedPanel(ui::Drawing& drawing, ui::Rect rect);
// White, the white edges bottom and right.
void DrawSunkenPanel(ui::Drawing& drawing, ui::Rect rect);

}  // namespace orlen
