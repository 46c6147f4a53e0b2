// The dialog-field memory over arbitrary profile values: the input, split at its zero bytes,
// becomes a combo box's stored text and history, an edit box's text and a button's state;
// restoring gives at most the list it had plus ten entries, with no entry twice.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "certs/field_memory.h"

namespace {

char g_root[] = "/tmp/zov-field-memory-XXXXXX";

void UseRoot() {
    static const bool made = [] {
        if (!::mkdtemp(g_root)) std::abort();
        ::setenv("ZOV_REGISTRY_ROOT", g_root, 1);
        std::atexit([] { std::filesystem::remove_all(g_root); });
        return true;
    }();
    (void)made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    UseRoot();
    std::filesystem::remove_all(std::string(g_root) + "/HKEY_CURRENT_USER");
    registry::Profile profile("Vostrane\\QVN", "certdesk");
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int i = 0; i < 13 && start <= input.size(); ++i) {
        std::size_t end = input.find('\0', start);
        if (end == std::string::npos) end = input.size();
        const std::string value = input.substr(start, end - start);
        const std::string key = i == 0    ? "1-2030"
                                : i == 11 ? "1-2018"
                                : i == 12 ? "1-2040"
                                          : "1-2030-" + std::to_string(i - 1);
        profile.write_string("Dialog controls", key, value);
        start = end + 1;
    }
    using C = certs::DialogControl;
    std::vector<C> controls = {{C::kDropDownCombo, 2030, "", {"existing"}, 0},
                               {C::kEdit, 2018, "", {}, 0},
                               {C::kButton, 2040, "", {}, 0},
                               {C::kPassword, 2019, "", {}, 0}};
    certs::RestoreDialogControls(profile, 1, controls);
    const auto& entries = controls[0].entries;
    if (entries.size() > 1 + certs::kRememberedEntries) std::abort();
    if (std::set<std::string>(entries.begin(), entries.end()).size() != entries.size()) std::abort();
    if (!controls[3].text.empty()) std::abort();
    certs::SaveDialogControls(profile, 1, controls);
    if (controls[0].entries.size() > certs::kRememberedEntries + 1) std::abort();
    return 0;
}
