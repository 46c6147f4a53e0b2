#pragma once
// Both programs' splash picture: bitmap 117 of the program folder over the main frame for
// 4000 ms, unless the command line asks for none.
#include <wx/window.h>

#include <string>

namespace orlen {

// False for "-nologo", "-embedding" or "-automation" (any case).
bool SplashAllowed(int argc, const wxChar* const* argv);
// Nothing when the picture cannot be read. `folder` ends with its separator.
void ShowProgramSplash(wxWindow* frame, const std::string& folder);

}  // namespace orlen
