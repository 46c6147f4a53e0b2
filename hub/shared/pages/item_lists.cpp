#include "pages/item_lists.h"

#include <cstring>

#include "pages/record_fields.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "ui/window_model.h"

namespace orlen {

using namespace pages;

namespace {
constexpr std::size_t kItemHead = 14, kBindingSize = 10;
constexpr int kFirstLabelId = 1900, kEditHeight = 20, kAnchorGap = 6;
}  // namespace

std::vector<ListItem> ParseItemList(const Byte* data, std::size_t size) {
    std::vector<ListItem> items;
    if (data == nullptr || size < 2) return items;
    const int count = std::uint16_t(RecordWord(data, 0)) + 1;
    std::size_t at = 2;
    for (int n = 0; n < count && at + kItemHead <= size; ++n) {
        ListItem item;
        item.top = RecordWord(data, at + 4);
        item.left = RecordWord(data, at + 6);
        item.bottom = RecordWord(data, at + 8);
        item.right = RecordWord(data, at + 10);
        item.kind = data[at + 12] & 0x7F;
        const std::size_t length = data[at + 13];
        const std::size_t room = size - (at + kItemHead);
        item.text.assign(reinterpret_cast<const char*>(data + at + kItemHead),
                         length < room ? length : room);
        items.push_back(std::move(item));
        at += kItemHead + ((length + 1) & ~std::size_t(1));
    }
    return items;
}

std::optional<EditBinding> FindEditBinding(const Byte* data, std::size_t size, int position) {
    if (data == nullptr) return std::nullopt;
    for (std::size_t at = 0; at + kBindingSize <= size; at += kBindingSize) {
        if (std::uint16_t(RecordWord(data, at + 4)) != position) continue;
        EditBinding b;
        b.item = std::uint16_t(RecordWord(data, at));
        b.position = std::uint16_t(position);
        b.kind = data[at + 6];
        b.maxLength = data[at + 7];
        b.spare = data[at + 8];
        return b;
    }
    return std::nullopt;
}

CDynEdit::CDynEdit() : station_(CurrentWorkStation()) {}

void CDynEdit::Bind(int listId, int position) {
    int size = 0;
    const Byte* data = GetPluginResource("Dedt", listId, &size);
    const auto binding = FindEditBinding(data, data != nullptr ? std::size_t(size) : 0, position);
    if (!binding) return;
    item = binding->item;
    kind = binding->kind;
    maxLength = binding->maxLength;
    spare = binding->spare;
    edit_.SetLimitText(maxLength);
}

void CDynEdit::Load() {
    if (item == 0 || station_ == nullptr) {
        edit_.SetWindowText({});
        return;
    }
    Byte text[256] = {};
    station_->FormatItem(text, item, 0);
    edit_.SetWindowText(RecordText(text, 0));
}

void CDynEdit::Store() {
    if (item == 0 || station_ == nullptr) return;
    std::string text = edit_.GetWindowText();
    if (text.size() > maxLength) text.resize(maxLength);
    Byte stored[256];
    SetRecordText(stored, 0, text, 255);
    station_->StoreItem(stored, item, 0);
}

void CItemListRenderer::Render(int listId, int anchorHeight, const ui::DialogFont& font,
                               CWorkStation* station) {
    int size = 0;
    const Byte* data = GetPluginResource("DITL", listId, &size);
    RenderFrom(data, data != nullptr ? std::size_t(size) : 0, listId, anchorHeight, font, station);
}

void CItemListRenderer::RenderFrom(const Byte* data, std::size_t size, int listId, int anchorHeight,
                                   const ui::DialogFont& font, CWorkStation* station) {
    Clear();
    const int offset = anchorHeight + kAnchorGap;
    int position = 0;
    for (const ListItem& item : ParseItemList(data, size)) {
        ++position;
        ui::DialogItem c;
        c.x = std::int16_t(item.left);
        c.y = std::int16_t(item.top + offset);
        c.cx = std::int16_t(item.right - item.left);
        c.cy = std::int16_t(item.bottom - item.top);
        c.font = font;
        c.text = item.text;
        c.style = ui::kWsChild | ui::kWsVisible;
        if (item.kind == kItemFrame) {
            c.classAtom = ui::kClassButton;
            c.style |= ui::kBsGroupBox;
        } else if (item.kind == kItemLabel) {
            c.classAtom = ui::kClassStatic;
            c.style |= !item.text.empty() && item.text.back() == ':' ? ui::kSsRight : ui::kSsLeft;
        } else if (item.kind == kItemEdit) {
            c.classAtom = ui::kClassEdit;
            c.style |= ui::kWsBorder | ui::kWsTabStop | ui::kEsAutoHScroll;
            c.exStyle = ui::kWsExClientEdge;
            c.cy = kEditHeight;
            c.text.clear();
            auto edit = station != nullptr ? std::make_unique<CDynEdit>(station)
                                           : std::make_unique<CDynEdit>();
            edit->Bind(listId, position);
            edit->Load();
            c.limitText = edit->maxLength;
            c.text = edit->Control().GetWindowText();
            controls_.items.push_back(std::move(c));
            edits_.push_back(std::move(edit));
            continue;
        } else {
            continue;
        }
        controls_.items.push_back(std::move(c));
        controls_.items.back().id = std::uint16_t(kFirstLabelId - 1 + int(controls_.items.size()));
    }
}

void CItemListRenderer::Clear() {
    controls_.items.clear();
    edits_.clear();
}

void CItemListRenderer::StoreAll() {
    for (auto& edit : edits_) edit->Store();
}

}  // namespace orlen
