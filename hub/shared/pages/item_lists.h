#pragma once
// A network plug-in's own settings fields: an item list ('DITL') of frames, labels and edit
// fields with their places, and the edit bindings ('Dedt') that tie each edit field to an item
// of the workstation's data. Both are plug-in data: every walk stays inside the resource.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialog_description.h"
#include "ui/field_exchange.h"

namespace orlen {

class CWorkStation;

struct ListItem {
    int top = 0, left = 0, bottom = 0, right = 0;
    int kind = 0;  // low seven bits: 0 frame, 8 label, 16 edit field
    std::string text;
};
inline constexpr int kItemFrame = 0, kItemLabel = 8, kItemEdit = 16;

// The items of a 'DITL' resource: its count word plus one of them, as far as the resource holds
// whole item heads; a text is cut at the resource's end.
std::vector<ListItem> ParseItemList(const std::uint8_t* data, std::size_t size);

struct EditBinding {
    std::uint16_t item = 0;
    std::uint16_t position = 0;
    std::uint8_t kind = 0, maxLength = 0, spare = 0;
};
// The whole 10-byte entry of a 'Dedt' resource whose position word is `position`.
std::optional<EditBinding> FindEditBinding(const std::uint8_t* data, std::size_t size,
                                           int position);

// An edit field that shows an item of a workstation's data and stores it back. Unbound (item 0)
// it shows an empty text and stores nothing.
class CDynEdit {
  public:
    // The engine's current workstation.
    CDynEdit();
    explicit CDynEdit(CWorkStation* station) : station_(station) {}

    // The binding of the plug-ins' 'Dedt' list id whose position matches; the control's typing
    // limit becomes the entry's maximum length.
    void Bind(int listId, int position);
    void Load();
    void Store();

    // The control's text (a field the page's window mirrors).
    ui::CEditText& Control() { return edit_; }
    std::uint16_t item = 0;
    std::uint8_t kind = 0, maxLength = 0, spare = 0;

  private:
    struct Edit : ui::CEditText {
        std::string GetWindowText() const override { return text; }
        void SetWindowText(const std::string& t) override { text = t; }
        void SetLimitText(int n) override { limit = n; }
        std::string text;
        int limit = 0;
    };
    CWorkStation* station_;
    Edit edit_;
};

// The controls made for an item list below an anchor control: frames and labels with ids from
// 1900 on, edit fields (id 0) bound and loaded. The window that shows them makes a widget for
// each of `Controls()` in order; the edits' texts are `Edits()` in order of the edit items.
class CItemListRenderer {
  public:
    // Clears the controls made before, then makes those of 'DITL' `listId` (none when it is
    // absent), placed `anchorHeight` + 6 pixels lower, each with the parent's font.
    void Render(int listId, int anchorHeight, const ui::DialogFont& parentFont,
                CWorkStation* station);
    // Same from the resource's bytes (the plug-ins' 'Dedt' still binds the edits).
    void RenderFrom(const std::uint8_t* data, std::size_t size, int listId, int anchorHeight,
                    const ui::DialogFont& parentFont, CWorkStation* station);
    void Clear();

    const ui::DialogDescription& Controls() const { return controls_; }
    std::vector<std::unique_ptr<CDynEdit>>& Edits() { return edits_; }
    // Stores every edit field (the owner's save).
    void StoreAll();

  private:
    ui::DialogDescription controls_ = PixelDescription();
    static ui::DialogDescription PixelDescription() {
        ui::DialogDescription d;
        d.pixels = true;
        return d;
    }
    std::vector<std::unique_ptr<CDynEdit>> edits_;
};

}  // namespace orlen
