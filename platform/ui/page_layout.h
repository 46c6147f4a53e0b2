#pragma once
// What a page's window holds, without a toolkit: its controls in order, each with the id of the
// model's control it mirrors (0: a text of the template) and its text. Group boxes gather the
// controls after them.
#include <vector>

namespace ui {

enum class ControlKind {
    kGroup,
    kLabel,
    kEdit,
    kPassword,
    kMultiline,
    kCheck,
    kRadioFirst,
    kRadio,
    kList,
    kListBox,
    kButton,
    kSpin,
    // Made by the program that runs the sheet (SheetWindowPage::own).
    kOwn,
};

struct PageControl {
    ControlKind kind;
    int id;
    const char* text;
};

using PageLayout = std::vector<PageControl>;

// What a page's window reports to its model (kActivated: a list box's item double-clicked).
enum class PageEvent {
    kClicked,
    kChanged,
    kSelected,
    kFocus,
    kLeave,
    kSpinUp,
    kSpinDown,
    kActivated
};

}  // namespace ui
