#include "common/windows/product_bitmaps.h"

#include <wx/log.h>

#include <algorithm>

#include "shell/path_cleanup.h"

namespace station {

std::string ProductBitmapName(unsigned id) {
    struct Named {
        unsigned id;
        const char* use;
    };
    static constexpr Named kNames[] = {
        {127, "splash"},  {128, "tip"},       {130, "toolbar"}, {131, "animation"},
        {132, "indicator"}, {133, "picture"}, {162, "splash"}, {171, "about"},
        {213, "animation"}, {215, "about"},   {386, "picture"}};
    for (const Named& n : kNames)
        if (n.id == id) return std::string(n.use) + "-" + std::to_string(id) + ".bmp";
    return {};
}

wxBitmap LoadProductBitmap(const std::string& programDir, unsigned id) {
    wxBitmap bitmap;
    const std::string name = ProductBitmapName(id);
    if (name.empty()) return bitmap;
    const std::string path = WithTrailingSeparator(programDir) + name;
    // A missing bitmap only leaves its picture out; the toolkit would report it in a box.
    wxLogNull quiet;
    if (!bitmap.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_BMP)) return wxBitmap();
    return bitmap;
}

std::vector<wxBitmap> StripFrames(const wxBitmap& strip, int width, int height, int count) {
    std::vector<wxBitmap> frames;
    if (!strip.IsOk() || count <= 0 || strip.GetWidth() < width * count ||
        strip.GetHeight() < height)
        return frames;
    for (int i = 0; i < count; ++i) {
        wxBitmap frame = strip.GetSubBitmap(wxRect(i * width, 0, width, height));
        frame.SetMask(new wxMask(frame, *wxRED));
        frames.push_back(frame);
    }
    return frames;
}

void DrawTransparentBitmap(wxDC& dc, int x, int y, const wxBitmap& image, const wxBitmap& mask) {
    if (!image.IsOk()) return;
    DrawTransparentBitmap(dc, x, y, image.GetWidth(), image.GetHeight(), image, mask);
}

void DrawTransparentBitmap(wxDC& dc, int x, int y, int width, int height, const wxBitmap& image,
                           const wxBitmap& mask) {
    // The toolkit draws without bitwise raster operations; a mask of the mask's white gives what
    // ANDing the mask and then XORing the image gives for an image that is black there.
    if (!image.IsOk() || !mask.IsOk()) return;
    width = std::min({width, image.GetWidth(), mask.GetWidth()});
    height = std::min({height, image.GetHeight(), mask.GetHeight()});
    if (width <= 0 || height <= 0) return;
    wxBitmap shown = image.GetSubBitmap(wxRect(0, 0, width, height));
    shown.SetMask(new wxMask(mask.GetSubBitmap(wxRect(0, 0, width, height)), *wxWHITE));
    dc.DrawBitmap(shown, x, y, true);
}

}  // namespace station
