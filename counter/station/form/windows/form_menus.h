#pragma once
// The menus of the frame's bar as the transaction form keeps them: read once from the bar, and
// the menus the screen keys change (3 and 5) put back into it.
#include <wx/menu.h>

#include <string>
#include <vector>

#include "form/transaction_screens.h"

namespace station {

// The bar's menus; commandIdOf turns a toolkit menu id into the command id.
std::vector<FormMenu> ReadFormMenus(const wxMenuBar& bar, int (*commandIdOf)(int menuId));
// Menu n of the bar shows the items again (popups as submenus); menuIdOf turns a command id
// into the toolkit's menu id.
void ApplyFormMenu(wxMenuBar& bar, std::size_t n, const FormMenu& menu,
                   int (*menuIdOf)(int commandId));
// A text of the menu's items, to tell when it changed.
std::string FormMenuSignature(const FormMenu& menu);

}  // namespace station
