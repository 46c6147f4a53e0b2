#include "registry/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "registry/profile.h"

namespace {

namespace fs = std::filesystem;

struct RegistryTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zov-registry-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
    }
    void TearDown() override {
        registry::set_root({});
        fs::remove_all(dir);
    }
};

TEST_F(RegistryTest, KeysAndNamesCompareWithoutCaseAndKindsStayApart) {
    using registry::Hive;
    EXPECT_FALSE(registry::read_string(Hive::CurrentUser, "Software\\A", "x"));
    ASSERT_TRUE(registry::write_string(Hive::CurrentUser, "Software\\Zov\\Sec", "Entry", "one"));
    EXPECT_EQ("one", registry::read_string(Hive::CurrentUser, "SOFTWARE\\zov\\sec\\", "ENTRY"));
    ASSERT_TRUE(registry::write_string(Hive::CurrentUser, "software\\ZOV\\SEC", "entry", "two"));
    EXPECT_EQ("two", registry::read_string(Hive::CurrentUser, "Software\\Zov\\Sec", "Entry"));
    // A text is no integer; the other hive is another file.
    EXPECT_FALSE(registry::read_integer(Hive::CurrentUser, "Software\\Zov\\Sec", "Entry"));
    EXPECT_FALSE(registry::read_string(Hive::LocalMachine, "Software\\Zov\\Sec", "Entry"));
    ASSERT_TRUE(registry::write_integer(Hive::CurrentUser, "Software\\Zov\\Sec", "n", -42));
    EXPECT_EQ(-42, registry::read_integer(Hive::CurrentUser, "Software\\Zov\\Sec", "N"));
    EXPECT_TRUE(registry::delete_value(Hive::CurrentUser, "Software\\Zov\\Sec", "N"));
    EXPECT_FALSE(registry::read_integer(Hive::CurrentUser, "Software\\Zov\\Sec", "n"));
    struct stat st;
    ASSERT_EQ(0, ::stat(registry::hive_file(Hive::CurrentUser).c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
}

TEST_F(RegistryTest, AnotherProcessSeesWhatOneWrote) {
    registry::Profile profile("ZOVWIN20", "ZOVGUI32");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        registry::Profile own("ZOVWIN20", "ZOVGUI32");
        _exit(own.write_string("Modes", "Debug", "ON") && own.write_int("Modes", "Station", 7) ? 0
                                                                                               : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_EQ(0, status);
    EXPECT_EQ("ON", profile.get_string("MODES", "debug"));
    EXPECT_EQ(7, profile.get_int("modes", "STATION", 0));
    EXPECT_EQ(3, profile.get_int("modes", "Debug", 3));  // stored as text
    EXPECT_EQ("dflt", profile.get_string("modes", "none", "dflt"));
    EXPECT_EQ("Software\\ZOVWIN20\\ZOVGUI32\\Modes", profile.section_key("Modes"));
}

}  // namespace
