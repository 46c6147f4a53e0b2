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
    CAnimationState animation(true);
    for (int tick = 0; tick < 18; ++tick) EXPECT_EQ(tick, animation.Tick());
    EXPECT_EQ(0, animation.Tick()) << "the 19th tick draws frame 0";
    EXPECT_EQ(-1, CAnimationState(false).Tick());
}

}  // namespace
}  // namespace station::testing
