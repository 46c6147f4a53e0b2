#include "dialogs/tips.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

using TipTest = StationTest;

TEST_F(TipTest, TipsFollowTheFileAndItsTimeStamp) {
    const fs::path tips = dir / "tips.txt";
    Write(tips, "; heading\nFirst\r\n  indented\n\nSecond\n\tskipped\nThird\n");
    {
        TipOfTheDay dialog(app->Profile(), tips.string());
        EXPECT_TRUE(dialog.StartUp());
        EXPECT_EQ("First\r\n", dialog.Tip());
        dialog.Next();
        EXPECT_EQ("Second\n", dialog.Tip());
    }
    EXPECT_EQ(FileTimeStamp(tips.string()), app->Profile().get_string("Tip", "TimeStamp"));
    EXPECT_EQ(24u, FileTimeStamp(tips.string()).size());
    {
        // The next opening goes on after the tip shown last; the last tip wraps to the first.
        TipOfTheDay dialog(app->Profile(), tips.string());
        EXPECT_EQ("Third\n", dialog.Tip());
        dialog.Next();
        EXPECT_EQ("First\r\n", dialog.Tip());
        dialog.Close(false);
    }
    // A new modification time starts again from the first tip.
    fs::last_write_time(tips, fs::last_write_time(tips) - std::chrono::hours(30));
    {
        TipOfTheDay dialog(app->Profile(), tips.string());
        EXPECT_FALSE(dialog.StartUp()) << "the check box was cleared";
        EXPECT_EQ("First\r\n", dialog.Tip());
        EXPECT_TRUE(dialog.NextEnabled());
    }
}

TEST_F(TipTest, NoTipsToShow) {
    const fs::path tips = dir / "tips.txt";
    for (const std::string& text : {std::string(), std::string("; only\n  notes\n")}) {
        Write(tips, text);
        app->Profile().write_string("Tip", "TimeStamp", "");
        TipOfTheDay dialog(app->Profile(), tips.string());
        EXPECT_EQ(S(11008), dialog.Tip());
        EXPECT_FALSE(dialog.NextEnabled());
    }
    TipOfTheDay missing(app->Profile(), (dir / "none.txt").string());
    EXPECT_EQ(S(11008), missing.Tip());
    EXPECT_FALSE(missing.NextEnabled());
}

TEST_F(TipTest, AboutLines) {
    app->m_bEngineReady = true;
    Write(dir / "vr.txm", "2.1\r\nmore than fourteen bytes");
    answer = [](const std::string&) { return std::pair<std::string, int>{"N", 0}; };
    AboutTexts texts = MakeAboutTexts(*app, dir.string(), "Engine ", "Program\nversion ", "");
    EXPECT_EQ("", texts.engine) << "no version: the line is hidden";
    EXPECT_EQ("Program\nversion 2.1\r\nmore than", texts.program);
    EXPECT_EQ("", texts.item12);
    answer = [](const std::string&) { return std::pair<std::string, int>{"Y2.1", 0}; };
    app->m_strItem12 = "Shop";
    fs::remove(dir / "vr.txm");
    texts = MakeAboutTexts(*app, dir.string(), "Engine ", "Program\nversion ", "Licensed to ");
    EXPECT_EQ("Engine 2.1", texts.engine);
    EXPECT_EQ("Program", texts.program);
    EXPECT_EQ("Licensed to Shop", texts.item12);
}

}  // namespace
}  // namespace station::testing

#include "common/banner.h"

namespace station::testing {
namespace {

TEST_F(TipTest, BannerKindsAndAnimationFrames) {
    CBannerState banner;
    EXPECT_TRUE(banner.SetBannerKind(2));
    EXPECT_EQ(S(13005), banner.Text());
    EXPECT_EQ(24, banner.FontHeight());
    EXPECT_FALSE(banner.SetBannerKind(4));
    EXPECT_EQ(2, banner.Kind());
    EXPECT_EQ(S(13005), banner.Text());
}

TEST_F(TipTest, AnimationStripsByDisplayDepthAndFramesGoRound) {
    struct Depth {
        int bits;
        unsigned window, about;
    };
    for (const Depth& d :
         {Depth{1, 213, 215}, Depth{4, 213, 215}, Depth{8, 213, 215}, Depth{9, 131, 171},
          Depth{16, 131, 171}, Depth{24, 131, 171}, Depth{32, 131, 171}}) {
        EXPECT_EQ(d.window, AnimationStripFor(d.bits)) << d.bits;
        EXPECT_EQ(d.about, AboutStripFor(d.bits)) << d.bits;
    }
    for (int frames : {CAnimationState::kFrames, kAboutFrames}) {
        CAnimationState animation(frames);
        for (int round = 0; round < 2; ++round)
            for (int tick = 0; tick < frames; ++tick) EXPECT_EQ(tick, animation.Tick()) << frames;
        EXPECT_EQ(0, animation.Tick()) << "after frame " << frames - 1 << " comes frame 0";
    }
    EXPECT_EQ(-1, CAnimationState(0).Tick()) << "no strip: nothing is drawn";
}

}  // namespace
}  // namespace station::testing
