#include "shared/windows/program_splash.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdint>

#include "ui/splash_window.h"

namespace orlen {

namespace {
constexpr std::int64_t kSplashMs = 4000;
}

bool SplashAllowed(int argc, const wxChar* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const wxString arg = wxString(argv[i]).Lower();
        if (arg == "-nologo" || arg == "-embedding" || arg == "-automation") return false;
    }
    return true;
}

void ShowProgramSplash(wxWindow* frame, const std::string& folder) {
    wxImage picture;
    wxLogNull quiet;
    if (picture.LoadFile(wxString::FromUTF8((folder + "bitmap117.bmp").c_str()), wxBITMAP_TYPE_BMP))
        ui::SplashWindow::Show(frame, wxBitmap(picture), kSplashMs);
}

}  // namespace orlen
