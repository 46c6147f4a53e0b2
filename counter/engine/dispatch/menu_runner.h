#pragma once
// The station's text menus. The run-mode letter (CurrentProcessorCode) doubles as the menu
// letter: a digit "0".."9" names a menu, any other letter is a run mode. The dispatcher calls
// MenuRunner while the letter is a menu digit; a chosen item whose code starts with a digit opens
// that submenu on the next call, one whose code starts with a letter becomes the run mode.
//
// Menus are the menu texts of the message file (MenuItemText): item 0 is the menu's title, items
// 1 on are its lines up to the first empty item or "END". The first character of an item's label
// is its hot letter. Keys come from the runner's own type-ahead, then the keyboard (the keystroke
// script, or Esc after the caller's cancel); the screen shows nothing in the library.
#include <array>
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// What the runner keeps for the whole life of the engine (kept with the engine's globals).
struct MenuRunnerState {
    Str menuStack = "0";                         // menu digits, innermost first
    std::array<std::int32_t, 256> remembered{};  // the selection last made, by menu digit code
    std::int32_t lastMenu = '0';                 // digit code of the menu shown last
    std::int32_t lastItemCount = 0;              // its number of items
    Str letterLine;                              // the hot letters of the menu shown, in item order
    Str typeAhead;                               // keys the runner feeds itself (automatic entry)
};
MenuRunnerState& MenuState();

// Shows menu CurrentProcessorCode and returns the operator's choice.
//   In:  selection < 0 makes -selection the remembered selection of the menu shown last and
//        starts the new menu at item 1; 0 starts at the menu's remembered selection (item 1 when
//        none); > 0 starts at that item.
//   Out: a choice: selection = the item, previous = the item highlighted before it,
//        CurrentProcessorCode = the first character of the item's code text. Leaving a submenu:
//        selection 0, CurrentProcessorCode = the parent menu's digit. A cancel: previous negated
//        (so is leaving the main menu, which also gives selection 0). F9: the "BT" code is
//        looked up and CurrentProcessorCode becomes "D".
// A settlement that fell due while a key was awaited queues "S 1D" in front of ProgramChain and
// returns with the highlighted item in selection. With no key to come the runner does not wait: the
// missing key counts as Esc. A menu of one item is chosen without a key.
void MenuRunner(std::int32_t& selection, std::int32_t& previous);

}  // namespace zov
