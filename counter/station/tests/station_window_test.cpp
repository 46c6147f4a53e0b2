// The main window as start-up opens it, on a copy of the sample installation and the real
// engine, in a process started from another folder. Runs under a virtual display.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>

#include <filesystem>

#include "registry/registry.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/windows/main_window.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"

namespace station {
namespace {

namespace fs = std::filesystem;

TEST(StationWindow, OpensOnTheRealEngineAndSavesItsSettingsOnClose) {
    std::string pattern = (fs::temp_directory_path() / "zov-window-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    fs::create_directories(dir / "install");
    fs::create_directories(dir / "elsewhere");
    for (const auto& entry : fs::directory_iterator(ZOV_ENGINE_DATA_DIR))
        fs::copy_file(entry.path(), dir / "install" / entry.path().filename());
    registry::set_root((dir / "registry").string());
    ASSERT_TRUE(win32::load_module(kResourceModuleName,
                                   std::string(ZOV_STATION_DATA_DIR) + "/vandrell.dll"));
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::default_button_answer(r.style);
    });
    const fs::path previous = fs::current_path();
    fs::current_path(dir / "elsewhere");

    {
        CZOVgui32App app(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        int status = -5;
        MainWindow* window =
            OpenStation(app, "-E " + (dir / "install").string(), fs::current_path(), status);
        ASSERT_NE(nullptr, window) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_EQ(0, status);
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(app.m_bEngineReady);
        EXPECT_EQ("VANDRELL", std::string(window->GetTitle().utf8_str()));
        EXPECT_EQ(S(12124), window->LogText());
        // The sample set file's business type and credit processor, from the engine's answers.
        EXPECT_EQ((ScreenKeys{'R', 'V', '-', '-'}), window->View().CurrentScreenKeys());
        window->Close(true);
        wxTheApp->ProcessPendingEvents();
    }
    EXPECT_EQ("OFF", registry::read_string(registry::Hive::CurrentUser,
                                           "Software\\ZOVWIN20\\ZOVGUI32\\Station", "MultiUser"));
    fs::current_path(previous);
    win32::set_message_box_handler({});
    registry::set_root({});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace station

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return 1;
    wxTheApp->CallOnInit();
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
