#pragma once
// Pictures of the batch windows, drawn at start rather than loaded: the list rows' small images
// and the up, down and disabled faces of the command buttons.
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/control.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <string>

namespace orlen::batchimages {

inline constexpr int kSize = 16;
// Transaction status 0-8 (the batch window).
inline constexpr int kStatusImages = 9;
// Batch state 0-5 and the hub's open batch, 6 (the batch list).
inline constexpr int kBatchImages = 7;
// Card category 0-9 and the Total row, 10 (the totals window).
inline constexpr int kCategoryImages = 11;
// A hub's workstation or merchant account without and with an open batch (its station lists).
inline constexpr int kStationImages = 2;

enum class Kind { Status, Batch, Category, Station };

// A new image list, owned by the caller (wxListCtrl::AssignImageList).
wxImageList* MakeImageList(Kind kind);
constexpr int ImageCount(Kind kind) {
    return kind == Kind::Status     ? kStatusImages
           : kind == Kind::Batch    ? kBatchImages
           : kind == Kind::Category ? kCategoryImages
                                    : kStationImages;
}
// An image index the list holds: any other value shows picture 0.
constexpr int ImageIndex(Kind kind, int image) { return image >= 0 && image < ImageCount(kind) ? image : 0; }

// A command button: its id, text and bitmap name.
struct ButtonSpec {
    int id;
    const char* text;
    const char* bitmap;
};

// The button's faces from its bitmap name ("IDB_PRINT" ...): up, pressed and disabled.
void SetButtonFaces(wxButton& button, const std::string& name);

// A button that paints its own faces and text. It reports a click as a button event; the second
// press of a double click is not a click, so one double click acts once.
class OwnerDrawnButton : public wxControl {
  public:
    OwnerDrawnButton(wxWindow* parent, int id, const std::string& text, const std::string& bitmap);
    bool Enable(bool enable = true) override;

  private:
    wxSize DoGetBestSize() const override;
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    wxBitmap up_, down_, disabled_;
    bool pressed_ = false;
};

// Rows from texts: the list is rebuilt whole, its selection set from the model.
template <class Rows, class Image>
inline void FillList(wxListCtrl* list, const Rows& rows, int selected, Kind kind, Image image) {
    list->Freeze();
    list->DeleteAllItems();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const long item =
            list->InsertItem(long(r), wxString::FromUTF8(rows[r].texts[0].c_str()), ImageIndex(kind, image(rows[r])));
        for (std::size_t c = 1; c < rows[r].texts.size(); ++c) list->SetItem(item, int(c), wxString::FromUTF8(rows[r].texts[c].c_str()));
    }
    if (selected >= 0) list->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list->Thaw();
}

}  // namespace orlen::batchimages
