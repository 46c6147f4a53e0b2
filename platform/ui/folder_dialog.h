#pragma once
// The folder chooser: the toolkit's folder dialog starting at the current folder.
#include <wx/window.h>

#include <optional>
#include <string>

namespace ui {

// The folder chosen, nullopt for Cancel.
std::optional<std::string> RunFolderDialog(wxWindow* parent, const std::string& current);

}  // namespace ui
