// A station closed while it starts (its close box, or a stop request, while the start-up's engine
// requests let window messages run): the start-up ends first, then the window closes.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <filesystem>

#include "program/windows/main_window.h"
#include "registry/registry.h"
#include "shell/station_app.h"
#include "win32/message_box.h"
#include "window_test_folder.h"

namespace station {
namespace {

namespace fs = std::filesystem;

bool AnyMainWindow() {
    for (wxWindow* top : wxTopLevelWindows)
        if (dynamic_cast<MainWindow*>(top) && !wxTheApp->IsScheduledForDestruction(top))
            return true;
    return false;
}

TEST(StartUpWindow, AStationClosedWhileItStartsEndsItsStartFirst) {
    WindowTestFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.Make("zov-start-close"));
    const fs::path dir = folder.dir;
    const fs::path previous = folder.StartInElsewhere();
    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        bool closed = false;
        // Runs at the first pumping of window messages, inside the start-up's engine check.
        wxTheApp->CallAfter([&] {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* window = dynamic_cast<MainWindow*>(top)) closed = window->Close(true);
        });
        int status = -5;
        MainWindow* window =
            OpenStation(app, "-E " + (dir / "install").string(), fs::current_path(), status);
        EXPECT_TRUE(closed);
        EXPECT_NE(nullptr, window);
        EXPECT_EQ(0, status);
        EXPECT_TRUE(app.m_bEngineReady);
        wxTheApp->ProcessPendingEvents();
        EXPECT_FALSE(AnyMainWindow());
        EXPECT_TRUE(folder.boxes.empty()) << folder.boxes[0];
    }
    fs::current_path(previous);
    win32::set_message_box_handler({});
    registry::set_root({});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace station
