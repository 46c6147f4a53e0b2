#include "certs/field_memory.h"

#include <algorithm>
#include <cstdlib>

namespace certs {
namespace {

constexpr const char* kSection = "Dialog controls";

std::string Key(int dialog, int control) {
    return std::to_string(dialog) + "-" + std::to_string(control);
}
std::string Key(int dialog, int control, std::size_t index) {
    return Key(dialog, control) + "-" + std::to_string(index);
}

}  // namespace

void RestoreDialogControls(const registry::Profile& profile, int dialog_id,
                           std::vector<DialogControl>& controls) {
    for (DialogControl& c : controls) {
        switch (c.kind) {
            case DialogControl::kEdit:
                c.text = profile.get_string(kSection, Key(dialog_id, c.id));
                break;
            case DialogControl::kDropDownCombo: {
                c.text = profile.get_string(kSection, Key(dialog_id, c.id));
                std::size_t first = 0;
                if (!c.text.empty()) {
                    if (std::find(c.entries.begin(), c.entries.end(), c.text) == c.entries.end())
                        c.entries.insert(c.entries.begin(), c.text);
                    first = 1;
                }
                for (std::size_t i = first; i < kRememberedEntries; ++i) {
                    const std::string entry = profile.get_string(kSection, Key(dialog_id, c.id, i));
                    if (entry.empty()) break;
                    if (std::find(c.entries.begin(), c.entries.end(), entry) != c.entries.end())
                        continue;
                    c.entries.insert(c.entries.begin() + static_cast<std::ptrdiff_t>(
                                                              std::min(i, c.entries.size())),
                                     entry);
                }
                break;
            }
            case DialogControl::kButton:
                c.check = static_cast<int>(
                    std::strtol(profile.get_string(kSection, Key(dialog_id, c.id)).c_str(), nullptr, 10));
                break;
            default:
                break;
        }
    }
}

void SaveDialogControls(registry::Profile& profile, int dialog_id,
                        std::vector<DialogControl>& controls) {
    for (DialogControl& c : controls) {
        switch (c.kind) {
            case DialogControl::kEdit:
                profile.write_string(kSection, Key(dialog_id, c.id), c.text);
                break;
            case DialogControl::kDropDownCombo:
                profile.write_string(kSection, Key(dialog_id, c.id), c.text);
                if (!c.text.empty()) {
                    c.entries.erase(std::remove(c.entries.begin(), c.entries.end(), c.text),
                                    c.entries.end());
                    c.entries.insert(c.entries.begin(), c.text);
                    if (c.entries.size() > kRememberedEntries) c.entries.resize(kRememberedEntries);
                }
                for (std::size_t i = 0; i < c.entries.size(); ++i)
                    profile.write_string(kSection, Key(dialog_id, c.id, i), c.entries[i]);
                break;
            case DialogControl::kButton:
                profile.write_string(kSection, Key(dialog_id, c.id), std::to_string(c.check));
                break;
            default:
                break;
        }
    }
}

}  // namespace certs
