#include "form/windows/splash_window.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>

#include "common/windows/product_bitmaps.h"

namespace station {
namespace {

std::string& PictureFolder() {
    static std::string folder;
    return folder;
}

class SplashFrame : public wxFrame {
  public:
    SplashFrame(wxWindow* owner, const wxBitmap& bitmap)
        : wxFrame(owner, wxID_ANY, wxEmptyString, wxDefaultPosition,
                  wxSize(bitmap.GetWidth(), bitmap.GetHeight()),
                  wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxSTAY_ON_TOP),
          bitmap_(bitmap) {
        SetCursor(wxCursor(wxCURSOR_ARROW));
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            wxMemoryDC memory(bitmap_);
            dc.Blit(0, 0, bitmap_.GetWidth(), bitmap_.GetHeight(), &memory, 0, 0);
        });
        CentreOnScreen();
    }

  private:
    wxBitmap bitmap_;
};

class WxSplash : public SplashSurface {
  public:
    explicit WxSplash(SplashFrame* frame) : frame_(frame) {
        frame_->Bind(wxEVT_DESTROY, &WxSplash::OnDestroy, this);
        frame_->Show();
    }
    ~WxSplash() override {
        if (!frame_) return;
        // The frame goes at the next idle time, after this object: it must not report here then.
        frame_->Unbind(wxEVT_DESTROY, &WxSplash::OnDestroy, this);
        frame_->Destroy();
    }
    void Paint() override { frame_->Update(); }

  private:
    // Gone with its owner: the splash object goes too.
    void OnDestroy(wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != frame_) return;
        frame_ = nullptr;
        CSplashWindow::Forget();
    }

    SplashFrame* frame_;
};

}  // namespace

void SetSplashPictureFolder(const std::string& folder) { PictureFolder() = folder; }
const std::string& SplashPictureFolder() { return PictureFolder(); }

void ShowSplashFor(wxWindow* mainFrame) {
    const std::string& pictureFolder = PictureFolder();
    CSplashWindow::ShowSplash(
        wxDisplayDepth(), [&](unsigned bitmap) -> std::unique_ptr<SplashSurface> {
            const wxBitmap picture = LoadProductBitmap(pictureFolder, bitmap);
            if (!picture.IsOk()) return nullptr;
            return std::make_unique<WxSplash>(new SplashFrame(mainFrame, picture));
        });
}

}  // namespace station
