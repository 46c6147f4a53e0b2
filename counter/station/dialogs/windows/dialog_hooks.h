#pragma once
// The dialogs behind the main frame's menus, set into the frame's command hooks.
#include <string>
#include <vector>

class wxWindow;
class wxMenuBar;

namespace registry {
class Profile;
}

namespace station {

class CMainFrame;
class CZOVgui32View;
struct MenuList;

// The main window's menus as plain lists (command ids, not the toolkit's).
std::vector<MenuList> MenusOf(const wxMenuBar* bar, int (*commandIdOf)(int menuId));

// Fills the frame's dialog hooks and its password prompt; the dialogs open over the parent.
void InstallDialogHooks(wxWindow* parent, CMainFrame& frame, CZOVgui32View& view,
                        int (*commandIdOf)(int menuId));

// The application password prompt at start-up: true when the program may go on.
bool AskApplicationPassword(registry::Profile& profile);

}  // namespace station
