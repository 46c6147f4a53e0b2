// The batch review as a clerk meets it: ZOVGUI32 started on a copy of the sample installation
// under a virtual display, the simulated processor host on its modem line, a sale keyed and
// submitted, then Review batch driven by keys and clicks through xdotool.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <string>

#include "desktop/desktop_program.h"

namespace {

namespace fs = std::filesystem;

class ReviewDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(nullptr, std::getenv("DISPLAY"));
        std::string pattern = (fs::temp_directory_path() / "zov-review-desktop-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        dir_ = pattern;
        // The run folder as `make run` lays it out.
        fs::create_directories(dir_ / "run");
        for (const char* data : {ZOV_ENGINE_DATA_DIR, ZOV_STATION_DATA_DIR})
            for (const auto& entry : fs::directory_iterator(data))
                fs::copy_file(entry.path(), dir_ / "run" / entry.path().filename());
        for (const char* database : {"vandrell.mdb", "purchase.mdb"})
            fs::copy_file(fs::path(ZOV_STATION_BUILD_DIR) / database, dir_ / "run" / database);
        fs::create_directories(dir_ / "xdg");
        ::setenv("ZOV_REGISTRY_ROOT", (dir_ / "registry").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "xdg").c_str(), 1);
    }
    void TearDown() override {
        station_.Stop();
        host_.Stop();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // The host on a pseudo-terminal that answers every call with an approval; its line becomes
    // the station's COM1.
    void StartHost() {
        ASSERT_TRUE(host_.Start("/bin/sh", dir_.string(),
                                {"-c", "exec \"$0\" --calls caller >&2", ZOV_HOSTSIM_PATH}));
        ASSERT_TRUE(host_.Await("/dev/"));
        const std::string& said = host_.Said();
        const std::size_t at = said.rfind("/dev/");
        ::setenv("ZOV_SERIAL_COM1", said.substr(at, said.find('\n', at) - at).c_str(), 1);
    }

    // Polls the screen for up to a minute until the window of that title closes; false when it
    // stays or the toolkit's failed-check window (titled with the program's name) shows.
    static bool AwaitClosedWithoutAssertion(const std::string& title) {
        timespec start{}, now{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        do {
            if (desktop::Shown("ZOVGUI32")) return false;
            if (!desktop::Shown(title)) return true;
            ::clock_gettime(CLOCK_MONOTONIC, &now);
        } while (now.tv_sec - start.tv_sec < 60);
        return false;
    }

    fs::path dir_;
    desktop::Program host_, station_;
};

TEST_F(ReviewDesktop, ARowClickedAfterAColumnWasWidenedOpensItsSale) {
    ASSERT_NO_FATAL_FAILURE(StartHost());
    const std::string run = (dir_ / "run").string();
    ASSERT_TRUE(station_.Start(ZOVGUI32_PATH, run, {"-E", run}));
    // The first press only takes the start-up picture away; Escape closes the tip.
    desktop::Focus("Tip of the day");
    desktop::Keys("shift Escape");
    ASSERT_TRUE(desktop::AwaitClosed("Tip of the day"));

    const std::string main = desktop::Focus("VANDRELL");
    desktop::Type("4111111111111111");
    desktop::Keys("Tab");
    desktop::Type("12/28");
    desktop::Keys("Tab");
    desktop::Type("3.00");
    desktop::Click(main, 312, 536);  // Submit
    // The approved sale is in the batch once its receipt is tried.
    ASSERT_TRUE(station_.Await("No receipt printer is set up")) << station_.Said();

    desktop::Focus("VANDRELL");
    desktop::Keys("F10 Right Right Right Down Return");  // Batch, Review batch...
    const std::string review = desktop::Focus("Review Credit Batch");
    desktop::Click(review, 46, 478);  // Find
    ASSERT_TRUE(station_.Await("[Review Credit Batch] 1 found")) << station_.Said();
    // The first column's right edge dragged in the header makes it wider.
    desktop::Xdo("mousemove --sync --window " + review + " 63 266");
    desktop::Xdo("mousedown 1");
    desktop::Xdo("mousemove --sync --window " + review + " 100 266");
    desktop::Xdo("mousemove --sync --window " + review + " 140 266");
    desktop::Xdo("mouseup 1");
    // The sale's row: the list drops a click that comes before it has laid itself out again,
    // so the click is repeated until the row is taken and Open follows it.
    bool taken = false;
    for (int click = 0; click < 10 && !taken; ++click) {
        desktop::Click(review, 200, 289);
        taken = station_.Await(", Open,", 2000);
    }
    ASSERT_TRUE(taken) << station_.Said();
    desktop::Click(review, 424, 478);  // Open
    // Open puts the sale on the form and hides the review.
    ASSERT_TRUE(AwaitClosedWithoutAssertion("Review Credit Batch"));

    station_.Terminate();
    EXPECT_EQ(0, station_.Exit()) << station_.Said();
    EXPECT_EQ(std::string::npos, station_.Said().find("assert")) << station_.Said();
}

}  // namespace
