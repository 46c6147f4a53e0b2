#pragma once
// Where the station's window tests start: a temporary folder holding a copy of the sample
// installation (install/) and an empty folder to start the station in (elsewhere/), the
// station's registry hive inside it, the resource library loaded and every message box recorded
// (and answered with its default button).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "shell/station_strings.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"

namespace station {

struct WindowTestFolder {
    std::filesystem::path dir;
    std::vector<std::string> boxes;

    // Run under ASSERT_NO_FATAL_FAILURE; without the installation only the hive and the library.
    void Make(const std::string& prefix, bool withInstallation = true) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        if (withInstallation) {
            fs::create_directories(dir / "install");
            fs::create_directories(dir / "elsewhere");
            for (const auto& entry : fs::directory_iterator(ZOV_ENGINE_DATA_DIR))
                fs::copy_file(entry.path(), dir / "install" / entry.path().filename());
        }
        registry::set_root((dir / "registry").string());
        ASSERT_TRUE(win32::load_module(kResourceModuleName,
                                       std::string(ZOV_STATION_DATA_DIR) + "/vandrell.dll"));
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return win32::default_button_answer(r.style);
        });
    }

    // Makes elsewhere/ the current folder, holding the template database the build made (the
    // station builds its pages from it as it opens); the folder it left.
    std::filesystem::path StartInElsewhere() const {
        namespace fs = std::filesystem;
        const fs::path previous = fs::current_path();
        fs::current_path(dir / "elsewhere");
        fs::copy_file(fs::path(ZOV_STATION_BUILD_DIR) / "vandrell.mdb",
                      dir / "elsewhere" / "vandrell.mdb");
        return previous;
    }
};

// Where a test keeps a picture of a window: the folder ZOV_TEST_PICTURES names, to look at after
// the run, else the test's own folder, removed with it. Never a file another run shares.
inline std::string PicturePath(const std::filesystem::path& ownFolder, const std::string& name) {
    const char* kept = std::getenv("ZOV_TEST_PICTURES");
    const std::filesystem::path folder = kept && *kept ? std::filesystem::path(kept) : ownFolder;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return (folder / name).string();
}

}  // namespace station
