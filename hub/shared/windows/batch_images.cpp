#include "shared/windows/batch_images.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/font.h>
#include <wx/settings.h>

#include <algorithm>
#include <map>

namespace orlen::batchimages {

static_assert(ImageIndex(Kind::Status, 8) == 8 && ImageIndex(Kind::Status, 9) == 0);
static_assert(ImageIndex(Kind::Batch, 6) == 6 && ImageIndex(Kind::Batch, -1) == 0);
static_assert(ImageIndex(Kind::Category, 10) == 10 && ImageIndex(Kind::Category, 11) == 0);

namespace {

struct Badge {
    const char* mark;
    wxColour fill;
};

// White is the lists' mask colour, so no badge uses it.
wxColour Rgb(unsigned rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Pending, approved, declined, referral, error, voided, deleted, hold/call, settled.
Badge StatusBadge(int status) {
    static const Badge badges[kStatusImages] = {
        {"P", Rgb(0xC08000)}, {"A", Rgb(0x208020)}, {"D", Rgb(0xC02020)}, {"R", Rgb(0x8040A0)},
        {"E", Rgb(0xE04000)}, {"V", Rgb(0x606060)}, {"X", Rgb(0x404040)}, {"H", Rgb(0x2060C0)},
        {"S", Rgb(0x204080)},
    };
    return badges[status];
}

// None, pending, complete, settled, deleted, any later state, and open at the hub.
Badge BatchBadge(int state) {
    static const Badge badges[kBatchImages] = {
        {"", Rgb(0x909090)},  {"P", Rgb(0xC08000)}, {"C", Rgb(0x008080)}, {"S", Rgb(0x208020)},
        {"X", Rgb(0x606060)}, {"?", Rgb(0x8040A0)}, {"O", Rgb(0x2060C0)},
    };
    return badges[state];
}

// The totals rows' issuers in row order, then Total.
Badge CategoryBadge(int category) {
    static const Badge badges[kCategoryImages] = {
        {"D", Rgb(0x206020)}, {"V", Rgb(0x1A3A8A)}, {"M", Rgb(0xC04000)}, {"A", Rgb(0x2070A0)},
        {"C", Rgb(0x806020)}, {"N", Rgb(0x404080)}, {"I", Rgb(0xD06000)}, {"J", Rgb(0x208040)},
        {"?", Rgb(0x707070)}, {"K", Rgb(0x605030)}, {"T", Rgb(0x000000)},
    };
    return badges[category];
}

// A station without a batch, and with one open.
Badge StationBadge(int image) {
    static const Badge badges[kStationImages] = {{"", Rgb(0x909090)}, {"O", Rgb(0x2060C0)}};
    return badges[image];
}

// A filled disc with its mark, on the white that the mask takes out.
wxBitmap DrawBadge(const Badge& badge, int size, int shift, bool grey) {
    wxBitmap bitmap(size, size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxColour fill = grey ? Rgb(0xA0A0A0) : badge.fill;
    dc.SetBrush(wxBrush(fill));
    dc.SetPen(wxPen(grey ? Rgb(0x808080) : Rgb(0x202020)));
    dc.DrawRoundedRectangle(1 + shift, 1 + shift, size - 3, size - 3, size / 5.0);
    if (*badge.mark != 0) {
        wxFont font(wxFontInfo(wxSize(0, size * 2 / 3)).Bold().Family(wxFONTFAMILY_SWISS));
        dc.SetFont(font);
        dc.SetTextForeground(grey ? Rgb(0xE0E0E0) : Rgb(0xFFFFFE));
        const wxString mark = wxString::FromUTF8(badge.mark);
        const wxSize extent = dc.GetTextExtent(mark);
        dc.DrawText(mark, (size - extent.GetWidth()) / 2 + shift, (size - extent.GetHeight()) / 2 + shift);
    }
    dc.SelectObject(wxNullBitmap);
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
    return bitmap;
}

// Each command button's mark.
Badge ButtonBadge(const std::string& name) {
    static const std::map<std::string, Badge> badges = {
        {"IDB_PRINT", {"\xE2\x8E\x99", Rgb(0x404040)}},  // printer
        {"IDB_OPEN", {"\xE2\x96\xB6", Rgb(0x2060C0)}},
        {"IDB_OPENBATCH", {"\xE2\x96\xB6", Rgb(0x2060C0)}},
        {"IDB_TOTALS", {"\xCE\xA3", Rgb(0x206020)}},
        {"IDB_SELECT", {"\xE2\x9C\x93", Rgb(0x8040A0)}},
        {"IDB_NEW", {"+", Rgb(0x208020)}},
        {"IDB_DELETE", {"\xC3\x97", Rgb(0xC02020)}},
        {"IDB_SETTLE", {"$", Rgb(0xC08000)}},
    };
    if (auto it = badges.find(name); it != badges.end()) return it->second;
    return {"?", Rgb(0x606060)};
}

}  // namespace

wxImageList* MakeImageList(Kind kind) {
    auto* list = new wxImageList(kSize, kSize, true, ImageCount(kind));
    for (int i = 0; i < ImageCount(kind); ++i) {
        const Badge badge = kind == Kind::Status     ? StatusBadge(i)
                            : kind == Kind::Batch    ? BatchBadge(i)
                            : kind == Kind::Category ? CategoryBadge(i)
                                                     : StationBadge(i);
        list->Add(DrawBadge(badge, kSize, 0, false));
    }
    return list;
}

// "U" up, "D" down (the mark moved one pixel, as a pressed face), "X" disabled.
void SetButtonFaces(wxButton& button, const std::string& name) {
    const Badge badge = ButtonBadge(name);
    button.SetBitmap(DrawBadge(badge, kSize, 0, false));
    button.SetBitmapPressed(DrawBadge(badge, kSize, 1, false));
    button.SetBitmapDisabled(DrawBadge(badge, kSize, 0, true));
}

OwnerDrawnButton::OwnerDrawnButton(wxWindow* parent, int id, const std::string& text, const std::string& bitmap)
    : wxControl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
    SetLabel(wxString::FromUTF8(text.c_str()));
    const Badge badge = ButtonBadge(bitmap);
    up_ = DrawBadge(badge, kSize, 0, false);
    down_ = DrawBadge(badge, kSize, 1, false);
    disabled_ = DrawBadge(badge, kSize, 0, true);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetInitialSize();
    Bind(wxEVT_PAINT, &OwnerDrawnButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &OwnerDrawnButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &OwnerDrawnButton::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        pressed_ = false;
        Refresh();
    });
}

bool OwnerDrawnButton::Enable(bool enable) {
    if (!wxControl::Enable(enable)) return false;
    Refresh();
    return true;
}

wxSize OwnerDrawnButton::DoGetBestSize() const {
    const wxSize text = GetTextExtent(GetLabel());
    return wxSize(kSize + text.GetWidth() + 20, std::max(kSize, text.GetHeight()) + 12);
}

void OwnerDrawnButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    const wxRect r = GetClientRect();
    const int flags = !IsEnabled() ? int(wxCONTROL_DISABLED) : pressed_ ? int(wxCONTROL_PRESSED) : 0;
    wxRendererNative::Get().DrawPushButton(this, dc, r, flags);
    const int shift = pressed_ ? 1 : 0;
    const wxBitmap& face = !IsEnabled() ? disabled_ : pressed_ ? down_ : up_;
    dc.DrawBitmap(face, 6 + shift, (r.height - kSize) / 2 + shift, true);
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT));
    const wxSize text = dc.GetTextExtent(GetLabel());
    dc.DrawText(GetLabel(), 10 + kSize + shift, (r.height - text.GetHeight()) / 2 + shift);
}

void OwnerDrawnButton::OnLeftDown(wxMouseEvent&) {
    if (!IsEnabled()) return;
    pressed_ = true;
    CaptureMouse();
    Refresh();
}

void OwnerDrawnButton::OnLeftUp(wxMouseEvent& event) {
    if (!pressed_) return;
    pressed_ = false;
    if (HasCapture()) ReleaseMouse();
    Refresh();
    if (!GetClientRect().Contains(event.GetPosition())) return;
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

}  // namespace orlen::batchimages
