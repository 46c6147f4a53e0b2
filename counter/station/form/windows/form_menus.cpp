#include "form/windows/form_menus.h"

namespace station {
namespace {

FormMenu ReadMenu(const wxMenu& menu, int (*commandIdOf)(int)) {
    FormMenu items;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        FormMenuItem entry;
        entry.separator = item->IsSeparator();
        if (!entry.separator) {
            entry.id = item->GetSubMenu() ? 0 : commandIdOf(item->GetId());
            entry.text = std::string(item->GetItemLabel().utf8_str());
        }
        if (const wxMenu* sub = item->GetSubMenu()) entry.popup = ReadMenu(*sub, commandIdOf);
        items.push_back(std::move(entry));
    }
    return items;
}

void FillMenu(wxMenu& menu, const FormMenu& items, int (*menuIdOf)(int)) {
    for (const FormMenuItem& item : items) {
        const wxString text = wxString::FromUTF8(item.text.c_str());
        if (item.separator) {
            menu.AppendSeparator();
        } else if (!item.popup.empty()) {
            auto* sub = new wxMenu;
            FillMenu(*sub, item.popup, menuIdOf);
            menu.AppendSubMenu(sub, text);
        } else {
            menu.Append(menuIdOf(item.id), text);
        }
    }
}

}  // namespace

std::vector<FormMenu> ReadFormMenus(const wxMenuBar& bar, int (*commandIdOf)(int)) {
    std::vector<FormMenu> menus;
    for (std::size_t i = 0; i < bar.GetMenuCount(); ++i)
        menus.push_back(ReadMenu(*bar.GetMenu(i), commandIdOf));
    return menus;
}

void ApplyFormMenu(wxMenuBar& bar, std::size_t n, const FormMenu& items, int (*menuIdOf)(int)) {
    if (n >= bar.GetMenuCount()) return;
    wxMenu* menu = bar.GetMenu(n);
    while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(0));
    FillMenu(*menu, items, menuIdOf);
}

std::string FormMenuSignature(const FormMenu& menu) {
    std::string text;
    for (const FormMenuItem& item : menu) {
        text += item.separator ? "-" : std::to_string(item.id) + ":" + item.text;
        if (!item.popup.empty()) text += "{" + FormMenuSignature(item.popup) + "}";
        text += "\n";
    }
    return text;
}

}  // namespace station
