// The animation window, the About box and the tip heading as they paint, with the program's own
// bitmaps as the build installs them; the platform clock drives the timers. Runs under a
// virtual display.
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "common/windows/banner_windows.h"
#include "common/windows/product_bitmaps.h"
#include "dialogs/tips.h"
#include "dialogs/windows/about_windows.h"
#include "form/splash.h"
#include "station_fixture.h"
#include "win32/timers.h"

// Colours in failure messages as their components.
void PrintTo(const wxColour& colour, std::ostream* out) {
    *out << "rgb(" << int(colour.Red()) << "," << int(colour.Green()) << "," << int(colour.Blue())
         << ")";
}

namespace station::testing {
namespace {

const std::string kProgramDir = ZOV_STATION_BUILD_DIR;

// What a window paints, drawn on its own colour into a picture of its client size.
template <typename Window>
wxImage Painted(const Window& window) {
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
    const wxSize size = window.GetClientSize();
    wxBitmap picture(size.x, size.y);
    wxMemoryDC memory(picture);
    memory.SetBackground(wxBrush(window.GetBackgroundColour()));
    memory.Clear();
    window.Draw(memory);
    memory.SelectObject(wxNullBitmap);
    return picture.ConvertToImage();
}

wxColour At(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

bool OneColour(const wxImage& image) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (At(image, x, y) != At(image, 0, 0)) return false;
    return true;
}

bool AnyRed(const wxImage& image) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (At(image, x, y) == *wxRED) return true;
    return false;
}

bool SameImage(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

// Every frame draws something and leaves something to show through.
void ExpectFramesDrawSomething(const std::vector<wxBitmap>& frames, wxSize size) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(size, frames[i].GetSize()) << i;
        ASSERT_NE(nullptr, frames[i].GetMask()) << i;
        const wxImage image = frames[i].ConvertToImage();
        ASSERT_TRUE(image.HasMask()) << i;
        std::size_t shown = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) shown += !image.IsTransparent(x, y);
        EXPECT_LT(0u, shown) << i;
        EXPECT_GT(std::size_t(size.x * size.y), shown) << i;
    }
}

void Tick(std::int64_t ms) {
    win32::clock::advance_ms(ms);
    win32::timers::run_due();
}

using AnimationWindow = StationTest;

TEST_F(AnimationWindow, ThePictureStandsAndTheTimerDrawsTheFramesRound) {
    win32::clock::use_manual({2026, 12, 29, 9, 0, 0, 2});
    CAnimationDlg window(nullptr, kProgramDir);
    ASSERT_EQ(std::size_t(CAnimationState::kFrames), window.Frames().size());
    ExpectFramesDrawSomething(window.Frames(), {kAnimationFrameSide, kAnimationFrameSide});
    window.Show();
    EXPECT_EQ(wxSize(kAnimationFrameSide, kAnimationFrameSide), window.GetClientSize());
    // The terminal picture through its mask: the window's own colour where the mask is white.
    const wxImage still = Painted(window);
    const wxColour own = window.GetBackgroundColour();
    EXPECT_EQ(own, At(still, 0, 0));
    EXPECT_EQ(own, At(still, 2, 40)) << "left of the terminal: the picture's black is not drawn";
    EXPECT_NE(own, At(still, 25, 30)) << "the terminal";

    // Frame 0 at the first tick: the card's edge at the left of the band.
    window.StartTimer(100);
    Tick(99);
    EXPECT_TRUE(SameImage(still, Painted(window))) << "not due yet";
    Tick(1);
    const wxImage first = Painted(window);
    EXPECT_FALSE(AnyRed(first)) << "red is transparent";
    const wxColour card = At(first, 4, 10);
    EXPECT_GT(card.Blue(), card.Red() + 60) << "the card";
    EXPECT_EQ(At(still, 25, 30), At(first, 25, 30)) << "the terminal stays";
    EXPECT_EQ(own, At(first, 2, 40));
    for (int tick = 2; tick <= CAnimationState::kFrames; ++tick) Tick(100);
    const wxImage last = Painted(window);
    EXPECT_NE(card, At(last, 4, 10)) << "the card went on to the right";
    EXPECT_GT(At(last, 45, 15).Blue(), At(last, 45, 15).Red() + 60) << "now at the right";
    Tick(100);
    EXPECT_TRUE(SameImage(first, Painted(window))) << "the 19th tick draws frame 0";
    window.StopTimer();
    Tick(100);
    EXPECT_TRUE(SameImage(first, Painted(window))) << "stopped";
}

TEST_F(AnimationWindow, WithoutItsBitmapsTheWindowDrawsNothing) {
    win32::clock::use_manual({2026, 12, 29, 9, 0, 0, 2});
    CAnimationDlg window(nullptr, dir.string());
    EXPECT_TRUE(window.Frames().empty());
    window.Show();
    const wxImage before = Painted(window);
    EXPECT_TRUE(OneColour(before));
    window.StartTimer(100);
    Tick(100);
    EXPECT_TRUE(SameImage(before, Painted(window)));
}

TEST_F(AnimationWindow, TheAboutBoxRunsItsTwentyFourFrames) {
    win32::clock::use_manual({2026, 12, 29, 9, 0, 0, 2});
    frame->ChangeSettings([&](StationSettings& s) { s.m_strProgramDir = kProgramDir; });
    CAboutDlg about(nullptr, *frame);
    ASSERT_EQ(std::size_t(kAboutFrames), about.Frames().size());
    ExpectFramesDrawSomething(about.Frames(), {kAboutFrameWidth, kAboutFrameHeight});
    about.Show();
    const wxRect place(kAboutFrameX, kAboutFrameY, kAboutFrameWidth, kAboutFrameHeight);
    // Its place is free of controls.
    for (wxWindow* child : about.GetChildren())
        EXPECT_FALSE(child->GetRect().Intersects(place)) << child->GetId();
    EXPECT_TRUE(OneColour(Painted(about))) << "nothing before the first tick";

    Tick(kAboutTimerMs);
    const wxImage first = Painted(about).GetSubImage(place);
    EXPECT_FALSE(OneColour(first));
    EXPECT_FALSE(AnyRed(first));
    EXPECT_EQ(about.GetBackgroundColour(), At(first, 0, 0)) << "red corners show the dialog";
    for (int tick = 2; tick <= kAboutFrames / 2; ++tick) Tick(kAboutTimerMs);
    EXPECT_FALSE(SameImage(first, Painted(about).GetSubImage(place))) << "the card went in";
    for (int tick = kAboutFrames / 2 + 1; tick <= kAboutFrames; ++tick) Tick(kAboutTimerMs);
    Tick(kAboutTimerMs);
    EXPECT_TRUE(SameImage(first, Painted(about).GetSubImage(place))) << "frame 0 after frame 23";
}

TEST_F(AnimationWindow, EveryStripOfBothDepthsHoldsItsFrames) {
    struct Strip {
        unsigned id;
        int width, height, frames;
    };
    for (const Strip& s : {Strip{213, 50, 50, 18}, Strip{131, 50, 50, 18}, Strip{215, 82, 89, 24},
                           Strip{171, 82, 89, 24}}) {
        const wxBitmap strip = LoadProductBitmap(kProgramDir, s.id);
        ASSERT_TRUE(strip.IsOk()) << s.id;
        EXPECT_EQ(wxSize(s.width * s.frames, s.height), strip.GetSize()) << s.id;
        const std::vector<wxBitmap> frames = StripFrames(strip, s.width, s.height, s.frames);
        EXPECT_EQ(std::size_t(s.frames), frames.size()) << s.id;
        ExpectFramesDrawSomething(frames, {s.width, s.height});
        EXPECT_TRUE(StripFrames(strip, s.width, s.height, s.frames + 1).empty()) << s.id;
    }
    for (unsigned id : {133u, 386u, 128u}) EXPECT_TRUE(LoadProductBitmap(kProgramDir, id).IsOk());
    // The splash pictures of both depths come from the same loader.
    for (int bpp : {8, 24})
        EXPECT_EQ(wxSize(kSplashWidth, kSplashHeight),
                  LoadProductBitmap(kProgramDir, CSplashWindow::BitmapFor(bpp)).GetSize())
            << bpp;
    EXPECT_FALSE(LoadProductBitmap(kProgramDir, 999).IsOk());
}

TEST_F(AnimationWindow, TheTipHeadingShowsItsPicture) {
    frame->ChangeSettings([&](StationSettings& s) { s.m_strProgramDir = kProgramDir; });
    auto* top = new wxFrame(nullptr, wxID_ANY, "owner");
    top->Show();
    ShowTipAtStartup(top, *frame);
    CTipHeading* heading = nullptr;
    for (wxWindow* child : top->GetChildren())
        if (auto* found = dynamic_cast<CTipHeading*>(child->FindWindow(5233))) heading = found;
    ASSERT_NE(nullptr, heading);
    const wxImage shown = Painted(*heading);
    EXPECT_EQ(*wxWHITE, At(shown, 1, 1));
    const wxColour light = At(shown, 16, 12);
    EXPECT_GT(light.Red(), light.Blue() + 60) << "the tip picture's light";
    EXPECT_EQ(*wxWHITE, At(shown, 35, 2)) << "beside the picture";
    top->Destroy();
    wxTheApp->ProcessPendingEvents();
}

}  // namespace
}  // namespace station::testing
