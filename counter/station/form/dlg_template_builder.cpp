#include "form/dlg_template_builder.h"

#include <algorithm>

#include "shell/main_frame.h"
#include "shell/station_app.h"

namespace station {
namespace {

constexpr int kDefaultItemSize = 10, kDropDownFactor = 10;

}  // namespace

void DlgItemDef::Set(std::uint16_t atom, std::uint16_t controlId, std::uint32_t baseStyle,
                     const std::optional<ui::Rect>& rect, const std::string* caption) {
    if (rect) {
        x = static_cast<std::int16_t>(rect->left), y = static_cast<std::int16_t>(rect->top);
        cx = static_cast<std::int16_t>(rect->right - rect->left);
        cy = static_cast<std::int16_t>(rect->bottom - rect->top);
    } else {
        x = 0, y = 0, cx = kDefaultItemSize, cy = kDefaultItemSize;
    }
    id = controlId;
    classAtom = atom;
    exStyle = 0;
    switch (atom) {
        case ui::kClassButton:
            style = baseStyle | ui::kWsChild | ui::kWsVisible;
            break;
        case ui::kClassEdit:
            style = baseStyle | ui::kWsChild | ui::kWsVisible | ui::kWsBorder | ui::kWsTabStop |
                    ui::kEsAutoHScroll;
            exStyle = ui::kWsExClientEdge;
            break;
        case ui::kClassStatic:
            style = ui::kWsChild | ui::kWsVisible | ui::kWsGroup | ui::kSsRight;
            break;
        case ui::kClassComboBox:
            style = baseStyle | ui::kWsChild | ui::kWsVisible | ui::kWsVScroll | ui::kWsTabStop |
                    ui::kCbsAutoHScroll | ui::kCbsDropDown;
            cy = static_cast<std::int16_t>(cy * kDropDownFactor);
            break;
        default:
            style = baseStyle;
            break;
    }
    text = caption ? *caption : std::string();
}

void CDlgTemplateBuilder::BuildAndCreate(DlgItemSource& page, const Creator& create) {
    const CZOVgui32App* app = TheApp();
    const bool small = app && app->MainFrame() && app->MainFrame()->Settings().m_bSmallScreen;
    BuildAndCreate(page, create, small);
}

void CDlgTemplateBuilder::BuildAndCreate(DlgItemSource& page, const Creator& create,
                                         bool smallScreen) {
    const int height = page.BuildControlList(*this);
    m_cx = kPageWidth;
    m_cy = static_cast<std::int16_t>(std::max(height, kPageMinHeight));
    m_dwStyle = ui::kWsChild | ui::kWsDisabled | ui::kDsSetFont;
    m_dwExStyle = 0;
    m_y = kPageY;
    if (smallScreen) {
        m_x = kSmallPageX;
        m_cy = static_cast<std::int16_t>(m_cy + kSmallScreenExtraHeight);
        if (height > kSmallPageMinHeight) m_dwStyle |= ui::kWsBorder | ui::kWsVScroll;
    } else {
        m_x = kPageX;
        if (height > kPageMinHeight) m_dwStyle |= ui::kWsBorder | ui::kWsVScroll;
    }
    if (create) create(Description());
}

ui::DialogDescription CDlgTemplateBuilder::Description() const {
    ui::DialogDescription d;
    d.style = m_dwStyle, d.exStyle = m_dwExStyle;
    d.x = m_x, d.y = m_y, d.cx = m_cx, d.cy = m_cy;
    d.items.assign(m_arrItems.begin(), m_arrItems.end());
    return d;
}

}  // namespace station
