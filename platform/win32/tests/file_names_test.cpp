#include "win32/file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using win32::map_file_name;

struct FileNames : testing::Test {
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("zov-names-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + std::to_string(::getpid()));
        fs::create_directories(root / "Data" / "Sub");
        std::ofstream(root / "Data" / "Sub" / "VANDRELL.MSG") << "x";
    }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(FileNames, SlashesAndDriveLetters) {
    EXPECT_EQ("a/b/c.txt", map_file_name("a\\b\\c.txt"));
    EXPECT_EQ("/x/y", map_file_name("C:\\x\\y"));
    EXPECT_EQ("rel.txt", map_file_name("d:rel.txt"));
    EXPECT_EQ("", map_file_name(""));
}

TEST_F(FileNames, MatchesWithoutRegardToCase) {
    std::string base = root.string();
    EXPECT_EQ(base + "/Data/Sub/VANDRELL.MSG", map_file_name(base + "\\data\\SUB\\vandrell.msg"));
    // A part that matches nothing stays as written, and so does what follows it.
    EXPECT_EQ(base + "/Data/Sub/new.txt", map_file_name(base + "\\DATA\\sub\\new.txt"));
    EXPECT_EQ(base + "/Data/none/x.MSG", map_file_name(base + "/data/none/x.MSG"));
}

}  // namespace
