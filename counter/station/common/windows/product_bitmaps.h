#pragma once
// The program's bitmaps: files beside the program named by their use and id
// ("animation-213.bmp"), cut into frames and drawn through masks.
#include <wx/bitmap.h>
#include <wx/dc.h>

#include <string>
#include <vector>

namespace station {

// The file name of a bitmap id; empty for an id the program has no bitmap for.
std::string ProductBitmapName(unsigned id);
// The bitmap from the program folder; not IsOk() when the file is missing or unreadable.
wxBitmap LoadProductBitmap(const std::string& programDir, unsigned id);

// A strip of count frames of width by height, side by side, red where transparent; none when
// the strip is missing or too small for them.
std::vector<wxBitmap> StripFrames(const wxBitmap& strip, int width, int height, int count);

// The image through its mask at (x, y): where the mask is white the window shows through, where
// it is black the image covers it (the image is black under the mask's white).
void DrawTransparentBitmap(wxDC& dc, int x, int y, const wxBitmap& image, const wxBitmap& mask);
void DrawTransparentBitmap(wxDC& dc, int x, int y, int width, int height, const wxBitmap& image,
                           const wxBitmap& mask);

}  // namespace station
