#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "client_strings.h"
#include "shared/percent_steps.h"
#include "registry/profile.h"
#include "shared/window_placement.h"

namespace orlen {
namespace {

TEST(PercentSteps, TheTextIsTheShareReachedModulo100AndTheBarWraps) {
    PercentSteps steps;
    steps.SetRange(1, 100);
    steps.SetStep(1);
    struct Case {
        int from;
        const char* text;
        int after;
    };
    for (const Case& c : {Case{50, "50%", 51}, Case{99, "100%", 100}, Case{100, "1%", 1}}) {
        SCOPED_TRACE(c.from);
        steps.SetPosition(c.from);
        std::string text;
        bool changed = false;
        EXPECT_EQ(steps.StepIt(text, changed), c.from);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(changed);
        EXPECT_EQ(steps.Position(), c.after);
    }
    std::string text;
    bool changed = true;
    steps.SetPosition(100);
    steps.StepIt(text, changed);
    EXPECT_FALSE(changed) << "the same text is not set again";
}

class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "orlen-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::setenv("ZOV_REGISTRY_ROOT", root.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZOV_REGISTRY_ROOT");
        std::filesystem::remove_all(root);
    }
    std::string root;
};

TEST_F(ProfileTest, APlacementIsUsedOnlyWhenItsBottomIsSet) {
    registry::Profile profile("Orlenta", "Orlenta");
    EXPECT_FALSE(LoadWindowPlacement(profile, "Main").IsValid());
    EXPECT_EQ(LoadWindowPlacement(profile, "Main").showCmd, 5);
    WindowPlacement saved;
    saved.left = 10, saved.top = 20, saved.right = 410, saved.bottom = 0;
    SaveWindowPlacement(profile, "Main", saved);
    EXPECT_FALSE(LoadWindowPlacement(profile, "Main").IsValid()) << "bottom 0 is ignored";
    saved.bottom = 320;
    SaveWindowPlacement(profile, "Main", saved);
    const WindowPlacement back = LoadWindowPlacement(profile, "Main");
    EXPECT_TRUE(back.IsValid());
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.bottom, 320);
    EXPECT_EQ(back.length, 44);
}

TEST(ClientStrings, TheClientsTableComesFirstAndTheSharedOneFillsIn) {
    EXPECT_EQ(ClientString(kStrFrameTitle), "Orlenta*Client");
    EXPECT_EQ(ClientString(kStrAppTitle), "Orlenta");
    EXPECT_EQ(ClientString(kStrDocumentTemplate),
              "\nBatch\nOrlen\nOrlen Files (*.trx)\n.TRX\nOrlen.Document\nOrlen Document");
    EXPECT_EQ(ClientString(32003), "Orlenta*Hub has just shut down.");
    EXPECT_NE(ClientString(711).find("network plugin is missing"), std::string::npos);
    EXPECT_EQ(ClientString(1), "");
}

}  // namespace
}  // namespace orlen
