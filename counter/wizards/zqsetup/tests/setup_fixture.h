#pragma once
// A temporary folder holding the setup program's data files, and definitions loaded from it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "definitions.h"
#include "setup_data.h"

namespace zqsetup::testing {

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::filesystem::path MakeTempDir(const char* stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

struct SetupTest : ::testing::Test {
    std::filesystem::path dir;
    SetupData data;

    void SetUp() override {
        dir = MakeTempDir("zqsetup");
        ASSERT_FALSE(dir.empty());
        for (const auto& e : std::filesystem::directory_iterator(ZQSETUP_DATA_DIR))
            std::filesystem::copy_file(e.path(), dir / e.path().filename());
        data.dataDirectory = dir.string() + "/";
        std::string missing;
        ASSERT_TRUE(LoadDefinitions(data, missing)) << missing;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    SetupData Fresh() const {
        SetupData d;
        d.dataDirectory = data.dataDirectory;
        std::string missing;
        EXPECT_TRUE(LoadDefinitions(d, missing));
        return d;
    }
};

}  // namespace zqsetup::testing
