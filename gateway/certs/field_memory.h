#pragma once
// The dialog-field memory every dialog of the certificate manager uses: edit boxes, drop-down
// combo boxes (with up to ten remembered entries, the newest first) and buttons' check states
// under the profile section "Dialog controls". Password boxes are never stored or restored.
#include <string>
#include <vector>

#include "registry/profile.h"

namespace certs {

struct DialogControl {
    enum Kind { kEdit, kPassword, kReadOnly, kDropDownCombo, kSimpleCombo, kButton };
    Kind kind = kEdit;
    int id = 0;
    std::string text;
    std::vector<std::string> entries;  // combo boxes
    int check = 0;                     // buttons
};

inline constexpr std::size_t kRememberedEntries = 10;

void RestoreDialogControls(const registry::Profile& profile, int dialog_id,
                           std::vector<DialogControl>& controls);
void SaveDialogControls(registry::Profile& profile, int dialog_id,
                        std::vector<DialogControl>& controls);

}  // namespace certs
