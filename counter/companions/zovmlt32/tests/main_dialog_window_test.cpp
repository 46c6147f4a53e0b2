// The processor's window in this process under a virtual display, on the real engine in a copy of
// the sample installation: the engine's status and progress texts reach the boxes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/button.h>

#include <filesystem>

#include "registry/registry.h"
#include "win32/message_box.h"
#include "windows/main_dialog.h"
#include "zovdll32.h"

namespace {

namespace fs = std::filesystem;

TEST(ProcessorWindow, InitializesTheRealEngineAndProcessesTheDirectory) {
    std::string pattern = (fs::temp_directory_path() / "zov-zovmlt32-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    fs::create_directories(dir / "install");
    fs::create_directories(dir / "req");
    for (const auto& entry : fs::directory_iterator(ZOV_ENGINE_DATA_DIR))
        fs::copy_file(entry.path(), dir / "install" / entry.path().filename());
    registry::set_root((dir / "registry").string());
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::default_button_answer(r.style);
    });
    const fs::path previous = fs::current_path();
    {
        auto* window = new zovmlt32::MainDialog(&D32ZQProcess, (dir / "install").string(), false);
        // The engine took its folder when it was loaded: the switch names the installation.
        window->Model().values().initString = "-XF -E" + (dir / "install").string() + "/";
        window->Model().values().requestDir = (dir / "req").string();
        window->ShowValues(window->Model().values());
        window->Model().OnInitialize();
        for (const auto& b : boxes) ADD_FAILURE() << b;
        EXPECT_TRUE(window->Model().initialized());
        EXPECT_EQ("DLL successfully initialized", window->BoxText(zovmlt32::kProgress));
        EXPECT_EQ("Success", window->BoxText(zovmlt32::kStatus));
        EXPECT_FALSE(window->FindWindow(zovmlt32::kInitialize)->IsEnabled());
        window->Model().ProcessRequestFiles();
        EXPECT_EQ((dir / "req").string() + "\\", window->BoxText(zovmlt32::kRequestDir));
        EXPECT_EQ("", window->BoxText(zovmlt32::kProgress));
        EXPECT_NE("", window->Model().GetEngineVersion());
        window->Close(true);
        wxTheApp->ProcessPendingEvents();
    }
    EXPECT_TRUE(fs::exists(dir / "install" / "zovmlt32.ini"));
    fs::current_path(previous);
    win32::set_message_box_handler({});
    registry::set_root({});
    fs::remove_all(dir);
}

}  // namespace
