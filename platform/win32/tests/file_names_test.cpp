#include "win32/file_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Whether the mapped name is there, as stat(2) of it says: links are followed, a dangling one is
// not there, and a name mapped by case is looked for under its mapped name.
TEST_F(FileNames, TheLookUpSaysWhetherTheMappedNameIsThere) {
    const std::string base = root.string();
    fs::create_symlink(root / "Data" / "Sub" / "VANDRELL.MSG", root / "to-file");
    fs::create_symlink(root / "gone", root / "dangling");
    fs::create_directory_symlink(root / "Data", root / "to-dir");
    const struct {
        std::string name;
        bool there;
    } cases[] = {
        {base + "/Data/Sub/VANDRELL.MSG", true},     // as written
        {base + "\\DATA\\sub\\vandrell.msg", true},  // by case
        {base + "/Data/Sub", true},                  // a directory
        {base + "/Data/Sub/", true},
        {base + "/Data/Sub/VANDRELL.MSG/", false},  // a file is no directory
        {base + "/Data/Sub/new.txt", false},
        {base + "/data/none/x.MSG", false},
        {base + "/to-file", true},
        {base + "/TO-FILE", true},
        {base + "/dangling", false},
        {base + "/to-dir/sub/vandrell.msg", true},  // by case, through a link
        {"", false},
    };
    for (const auto& c : cases) {
        bool found = !c.there;
        const std::string mapped = map_file_name(c.name, found);
        EXPECT_EQ(map_file_name(c.name), mapped) << c.name;
        struct stat st;
        EXPECT_EQ(!mapped.empty() && ::stat(mapped.c_str(), &st) == 0, found) << c.name;
        EXPECT_EQ(c.there, found) << c.name;
    }
}

}  // namespace
