#pragma once
// The splash picture on the screen: a borderless window of the bitmap's size, owned by the main
// frame and centred on the screen.
#include <memory>
#include <string>

#include "form/splash.h"

class wxWindow;

namespace station {

// The folder of the pictures (the program's), set with the splash's enabling at start-up.
void SetSplashPictureFolder(const std::string& folder);
// The folder the program's bitmaps are read from (the toolbar's too).
const std::string& SplashPictureFolder();
// The splash for the main frame; shown when enabled.
void ShowSplashFor(wxWindow* mainFrame);

}  // namespace station
