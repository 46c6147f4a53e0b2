#pragma once
// The open and save file dialog: a folder's files under a type filter, one or several chosen,
// drawn by the toolkit itself so that it looks and behaves the same on every desktop and under
// a virtual display.
#include <wx/window.h>

#include <string>
#include <vector>

namespace ui {

struct FileDialogRequest {
    std::string title;
    // "Description|pattern;pattern|...", a trailing "||" allowed.
    std::string filter;
    // Its folder is opened and its name proposed; a folder alone opens that folder.
    std::string initial;
    // Save: added when the chosen name has no extension.
    std::string default_extension;
    bool save = false;
    bool multiple = false;
    // Save: a file that exists is replaced only after Yes.
    bool overwrite_prompt = false;
};

// The chosen paths in the order the dialog lists them; empty for Cancel. Open takes existing
// files only.
std::vector<std::string> RunFileDialog(wxWindow* parent, const FileDialogRequest& request);

// The filter as the toolkit takes it: without the trailing empty entries.
std::string ToolkitFilter(const std::string& filter);

}  // namespace ui
