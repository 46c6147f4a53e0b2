// orlen-screenshot FILE.png: the whole screen of $DISPLAY as a PNG, for window tests that keep a
// picture of what they saw.
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <cstdio>

namespace {

class ScreenshotApp : public wxApp {
  public:
    bool OnInit() override {
        if (argc != 2) {
            std::fprintf(stderr, "usage: orlen-screenshot FILE.png\n");
            return false;
        }
        wxInitAllImageHandlers();
        wxScreenDC screen;
        const wxSize size = screen.GetSize();
        wxBitmap bitmap(size.x, size.y);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
        memory.SelectObject(wxNullBitmap);
        saved = bitmap.ConvertToImage().SaveFile(argv[1], wxBITMAP_TYPE_PNG);
        return false;
    }
    bool saved = false;
};

bool g_saved = false;

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(ScreenshotApp);

int main(int argc, char** argv) {
    wxApp::SetInstance(new ScreenshotApp);
    if (!wxEntryStart(argc, argv)) return 1;
    wxTheApp->CallOnInit();
    g_saved = static_cast<ScreenshotApp*>(wxTheApp)->saved;
    wxEntryCleanup();
    return g_saved ? 0 : 1;
}
