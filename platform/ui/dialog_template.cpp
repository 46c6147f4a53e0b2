#include "ui/dialog_description.h"
#include "ui/window_model.h"
#include "win32/resource_module.h"

namespace ui {

DialogDescription DescriptionOf(const win32::DialogTemplate& t) {
    DialogDescription d;
    d.style = kWsVisible | kDsSetFont;
    d.cx = std::int16_t(t.cx);
    d.cy = std::int16_t(t.cy);
    d.pointSize = t.pointSize;
    d.ownAlignment = true;
    using Kind = win32::DialogControl::Kind;
    for (const win32::DialogControl& c : t.controls) {
        DialogItem item;
        item.id = std::uint16_t(c.id);
        item.x = std::int16_t(c.x);
        item.y = std::int16_t(c.y);
        item.cx = std::int16_t(c.cx);
        item.cy = std::int16_t(c.cy);
        item.text = c.text;
        item.style = kWsChild | kWsVisible;
        switch (c.kind) {
            case Kind::kText:
                item.classAtom = kClassStatic;
                break;
            case Kind::kFrame:
                item.classAtom = kClassButton;
                item.style |= kBsGroupBox;
                break;
            case Kind::kRadio:
                item.classAtom = kClassButton;
                item.style |= kBsAutoRadioButton | kWsTabStop;
                break;
            case Kind::kCheck:
                item.classAtom = kClassButton;
                item.style |= kBsAutoCheckBox | kWsTabStop;
                break;
            case Kind::kButton:
                item.classAtom = kClassButton;
                item.style |= (c.isDefault ? kBsDefPushButton : 0) | kWsTabStop;
                break;
            case Kind::kEdit:
                item.classAtom = kClassEdit;
                item.style |= kWsBorder | kEsAutoHScroll | kWsTabStop;
                break;
        }
        if (c.groupStart) item.style |= kWsGroup;
        if (c.disabled) item.style |= kWsDisabled;
        d.items.push_back(std::move(item));
    }
    return d;
}

}  // namespace ui
