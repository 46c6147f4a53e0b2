#pragma once
// A fresh engine whose working directory (its program directory) is a copy of the sample
// installation; every numbered file is closed and the copy removed at the end.
#include <unistd.h>

#include <filesystem>

#include "engine_fixture.h"
#include "runtime/numbered_files.h"

namespace zov::testing {

struct SampleInstallationTest : EngineTest {
    std::filesystem::path dir, previous;

    void SetUp() override {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "zov-install-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        for (const auto& entry : fs::directory_iterator(ZOV_ENGINE_DATA_DIR))
            fs::copy_file(entry.path(), dir / entry.path().filename());
        // The engine's program directory is the caller's working directory at load.
        previous = fs::current_path();
        fs::current_path(dir);
        EngineTest::SetUp();
    }
    void TearDown() override {
        for (std::int32_t n = 1; n <= kMaxFileNumber; ++n) {
            std::int32_t number = n;
            FileClose(number);
        }
        EngineTest::TearDown();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
};

}  // namespace zov::testing
