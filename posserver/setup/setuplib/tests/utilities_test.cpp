#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "path.h"
#include "profile_values.h"
#include "registry/registry.h"
#include "registry_values.h"
#include "text_utilities.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UtilitiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("setup_util_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        registry::set_root((dir_ / "registry").string());
    }
    void TearDown() override {
        registry::set_root("");
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST(SetupPath, PartsAreReplacedOneByOne) {
    CXPath root("/");
    EXPECT_EQ(root.GetDirectory(), "/");
    CXPath file("/a/f.txt");
    file.SetDirectory("x");
    EXPECT_EQ(file.Text(), "/x/f.txt");
    file.AppendDirectory("/y");
    EXPECT_EQ(file.Text(), "/x/y/f.txt");
    file.AppendDirectory("");
    file.SetExtension("log");
    EXPECT_EQ(file.GetFileNameAndExtension(), "f.log");
    std::string removed;
    EXPECT_TRUE(file.RemoveLastDirectory(&removed));
    EXPECT_EQ(removed, "y");
    EXPECT_EQ(file.Text(), "/x/f.log");
    EXPECT_EQ(file.GetDirectory(), "/x");
}

TEST(SetupText, FieldsAndGroupedNumbers) {
    std::string text;
    std::int16_t small = 0;
    bool flag = false;
    EXPECT_TRUE(GetField("a|-3||1", 1, '|', small));
    EXPECT_EQ(small, -3);
    EXPECT_TRUE(GetField("a|-3||1", 2, '|', text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(GetFlag("a|-3||1", 3, '|', flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(GetField("a|-3||1", 4, '|', text));
    EXPECT_EQ(FormatGrouped(-1234567), "-1,234,567");
    EXPECT_EQ(FormatGrouped(123), "123");
    EXPECT_EQ(FormatGrouped(-123456), "-123,456");
    EXPECT_EQ(FormatGrouped(1234567, false), "1234567");

    CXKeyValueList list;
    list.Load({"a=1=2", "plain", "a=3"});
    EXPECT_EQ(list.Lookup("a"), "1=2");
    EXPECT_EQ(list.Lookup(""), "plain");
    EXPECT_EQ(list.Lookup("A"), "");
}

TEST_F(UtilitiesTest, UniqueNamesAreCreatedExclusivelyBesideThePath) {
    CXPath path((dir_ / "x.tmp").string());
    ASSERT_TRUE(path.MakeUniqueName(true, 1000));
    EXPECT_EQ(path.GetFileName().size(), 8u);
    EXPECT_EQ(path.GetExtension(), ".tmp");
    EXPECT_TRUE(path.Exists());
    struct stat st {};
    ASSERT_EQ(::stat(path.Text().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UtilitiesTest, FolderTreesAreMadeAndRemovedWithoutFollowingLinks) {
    CXPath deep((dir_ / "a/b/c/").string());
    EXPECT_FALSE(deep.CreateDirectoryTree(false));
    EXPECT_TRUE(deep.CreateDirectoryTree(true));
    EXPECT_TRUE(deep.IsExistingDirectory());
    fs::create_directories(dir_ / "outside");
    std::ofstream(dir_ / "outside/keep") << "k";
    fs::create_directory_symlink(dir_ / "outside", dir_ / "a/link");
    EXPECT_TRUE(DeleteFolderTree((dir_ / "a").string()));
    EXPECT_FALSE(fs::exists(dir_ / "a"));
    EXPECT_TRUE(fs::exists(dir_ / "outside/keep"));
}

TEST_F(UtilitiesTest, ARenameLineIsAddedToItsSectionOrWithANewSection) {
    const fs::path ini = dir_ / "wininit.ini";
    std::ofstream(ini) << "[other]\nx=1\n";
    CXProfileLineWriter writer;
    EXPECT_TRUE(writer.Set(ini.string(), "rename", "NUL", "/tmp/old"));
    EXPECT_EQ(ReadAll(ini), "[other]\nx=1\n[rename]\nNUL=/tmp/old\n");
    CXProfileLineWriter second;
    EXPECT_TRUE(second.Set(ini.string(), "Rename", "/p/a", "/p/b"));
    EXPECT_EQ(ReadAll(ini), "[other]\nx=1\n[rename]\nNUL=/tmp/old\n/p/a=/p/b\n");
    CXProfileLineWriter again;
    EXPECT_TRUE(again.Set(ini.string(), "rename", "nul", "/tmp/old"));
    EXPECT_EQ(ReadAll(ini), "[other]\nx=1\n[rename]\nNUL=/tmp/old\n/p/a=/p/b\n");
    CXProfileLineWriter fresh;
    EXPECT_TRUE(fresh.Set((dir_ / "new.ini").string(), "rename", "a", "b"));
    EXPECT_EQ(ReadAll(dir_ / "new.ini"), "[rename]\na=b\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 2u);  // no work file left behind
}

TEST_F(UtilitiesTest, ProfileSettingsWriteBackOnlyWhatChanged) {
    const std::string ini = (dir_ / "p.ini").string();
    std::ofstream(ini) << "[s]\na=1\nb=2\n";
    {
        CXProfileSetting a("s", "a", ini, "", true);
        EXPECT_TRUE(a.Read());
        EXPECT_EQ(a.Value(), "1");
        a.SetValue("9");
    }
    CXProfileSection section(ini, "s");
    CXProfileSetting setting("", "", "");
    std::vector<std::string> keys;
    for (bool more = section.FindFirstKey(setting); more; more = section.FindNextKey(setting))
        keys.push_back(setting.Key());
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ReadAll(ini), "[s]\na=9\nb=2\n");

    std::string many = "[long]\n";
    for (int i = 0; i < 100; ++i) many += "key" + std::to_string(i) + "=x\n";
    std::ofstream(ini) << many;
    CXProfileSection long_section(ini, "long");
    int count = 0;
    for (bool more = long_section.FindFirstKey(setting); more;
         more = long_section.FindNextKey(setting))
        ++count;
    EXPECT_EQ(count, 100);
}

TEST_F(UtilitiesTest, RegistryValuesAndSharedCounts) {
    {
        CXRegString name(Hive::LocalMachine, "Software\\T", "Name", "default", true, true);
        EXPECT_EQ(name.Value(), "default");
        name.Set("default");  // set back to what it was: still written
    }
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, "Software\\T", "Name"), "default");
    {
        CXSharedDllCount count("/lib/x.so");
        count.Increment();
    }
    EXPECT_EQ(registry::read_integer(Hive::LocalMachine, kSharedDllsKey, "/lib/x.so"), 1);
    {
        CXSharedDllCount count("/lib/x.so");
        EXPECT_TRUE(count.IsUsed());
        count.Decrement();
        count.Decrement();
    }
    EXPECT_FALSE(registry::read_integer(Hive::LocalMachine, kSharedDllsKey, "/lib/x.so"));
    EXPECT_TRUE(RegisterAppPath("/opt/mtil/setup"));
    EXPECT_EQ(
        registry::read_string(Hive::LocalMachine, std::string(kAppPathsKey) + "\\setup", "Path"),
        "/opt/mtil");
}

}  // namespace
}  // namespace setup

#include "gauge.h"

namespace setup {
namespace {

TEST(SetupGauge, PercentOfTheRangeClampedAndNothingForAnEmptyRange) {
    CXGauge gauge(0, 3000000);
    gauge.SetPos(1500000);
    EXPECT_EQ(gauge.Text(), "50%");
    gauge.SetPos(4000000);
    EXPECT_EQ(gauge.Text(), "100%");
    EXPECT_EQ(gauge.FilledWidth(200), 200);
    CXGauge empty(0, 0);
    EXPECT_FALSE(empty.Percent());
    EXPECT_EQ(empty.Text(), "");
    EXPECT_EQ(empty.FilledWidth(200), 0);
}

TEST(SetupGauge, WindowsArePlacedAtFractionsOfTheScreenInsideIt) {
    const WindowPlace centre = PlaceWindowAt(1000, 800, 200, 100, 1, 2, 1, 2);
    EXPECT_EQ(centre.x, 400);
    EXPECT_EQ(centre.y, 350);
    const WindowPlace wide = PlaceWindowAt(1000, 800, 1200, 100, 1, 2, 3, 4);
    EXPECT_EQ(wide.x, 0);
    EXPECT_EQ(wide.y, 550);
    EXPECT_EQ(PlaceWindowAt(1000, 800, 200, 400, 1, 2, 1, 1).y, 400);
}

}  // namespace
}  // namespace setup
