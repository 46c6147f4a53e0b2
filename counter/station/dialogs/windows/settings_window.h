#pragma once
// The settings sheet (command 31907) and the directory picker.
#include <string>

class wxWindow;

namespace station {

class CMainFrame;

void RunSettingsSheet(wxWindow* parent, CMainFrame& frame);

// The directory picker: true with the chosen directory on OK; Cancel leaves it unchanged.
bool PickDirectory(wxWindow* parent, std::string& directory);

}  // namespace station
