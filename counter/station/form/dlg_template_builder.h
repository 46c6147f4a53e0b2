#pragma once
// The page windows of the transaction form have no resource: their controls are collected here
// as a run-time dialog description, which the UI layer turns into the window.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialog_description.h"
#include "ui/window_model.h"

namespace station {

class CDlgTemplateBuilder;

// One control: its rectangle in dialog units, id, class and text.
struct DlgItemDef : ui::DialogItem {
    // Without a rectangle the control is 10 x 10 at the origin; combo boxes get ten times their
    // height for the drop-down list.
    void Set(std::uint16_t classAtom, std::uint16_t id, std::uint32_t baseStyle,
             const std::optional<ui::Rect>& rect, const std::string* text);
};

// What a page window lists into the builder; the height of its content in dialog units.
class DlgItemSource {
  public:
    virtual ~DlgItemSource() = default;
    virtual int BuildControlList(CDlgTemplateBuilder& builder) = 0;
};

inline constexpr int kPageWidth = 250, kPageMinHeight = 130, kSmallPageMinHeight = 135,
                     kPageX = 18, kSmallPageX = 30, kPageY = 18, kSmallScreenExtraHeight = 5;

class CDlgTemplateBuilder {
  public:
    using Creator = std::function<void(const ui::DialogDescription&)>;

    CDlgTemplateBuilder() { m_arrItems.reserve(10); }
    DlgItemDef& AddItem() { return m_arrItems.emplace_back(); }
    // Lists the page's items, fills the header by the layout and hands the description on.
    void BuildAndCreate(DlgItemSource& page, const Creator& create);
    // The same with the layout given (smallScreen: the frame's 640 x 480 layout).
    void BuildAndCreate(DlgItemSource& page, const Creator& create, bool smallScreen);

    ui::DialogDescription Description() const;

    std::uint32_t m_dwStyle = 0, m_dwExStyle = 0;
    std::int16_t m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
    std::vector<DlgItemDef> m_arrItems;
};

}  // namespace station
