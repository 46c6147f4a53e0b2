// Request and answer files shared by the engine and the programs that put requests.
#include "win32/request_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RequestFilesTest : ::testing::Test {
    fs::path root;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zov-req-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        root = pattern;
        ::unsetenv("ZOV_REQUEST_GROUP");
    }
    void TearDown() override {
        ::unsetenv("ZOV_REQUEST_GROUP");
        fs::remove_all(root);
    }
    static struct stat Stat(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(0, ::lstat(p.c_str(), &st)) << p;
        return st;
    }
};

// A group the files can be given: another one where the process may choose (root), else its own.
gid_t SettableGroup() { return ::geteuid() == 0 ? 1 : ::getegid(); }

TEST_F(RequestFilesTest, GroupIsTheSettingByNameOrNumberElseTheUsersOwn) {
    EXPECT_EQ(::getegid(), win32::request_file_group());
    ::setenv("ZOV_REQUEST_GROUP", "4242", 1);
    EXPECT_EQ(4242u, win32::request_file_group());
    ::setenv("ZOV_REQUEST_GROUP", "root", 1);
    EXPECT_EQ(0u, win32::request_file_group());
    ::setenv("ZOV_REQUEST_GROUP", "no-such-group-here", 1);
    EXPECT_EQ(::getegid(), win32::request_file_group());
}

TEST_F(RequestFilesTest, DirectoryAndFilesAreOwnerAndGroupWithTheSettingsGroup) {
    ::setenv("ZOV_REQUEST_GROUP", std::to_string(SettableGroup()).c_str(), 1);
    const fs::path dir = root / "requests";
    ASSERT_TRUE(win32::prepare_request_directory(dir.string()));
    EXPECT_EQ(0770u, Stat(dir).st_mode & 07777u);
    EXPECT_EQ(SettableGroup(), Stat(dir).st_gid);

    // An existing directory open to others is closed to them.
    fs::permissions(dir, fs::perms::all);
    ASSERT_TRUE(win32::prepare_request_directory(dir.string()));
    EXPECT_EQ(0770u, Stat(dir).st_mode & 07777u);

    const fs::path request = dir / "vandr001.req";
    ASSERT_TRUE(win32::write_request_file(request.string(), "\"C1\",\"4111111111111111\"\r\n"));
    EXPECT_EQ(0660u, Stat(request).st_mode & 07777u);
    EXPECT_EQ(SettableGroup(), Stat(request).st_gid);
    std::ifstream in(request);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ("\"C1\",\"4111111111111111\"\r", line);
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir), fs::directory_iterator()))
        << "no work file is left";

    // A file written owner-only or open to everyone is brought to the rule.
    const fs::path answer = dir / "vandr001.ans";
    std::ofstream(answer) << "\"Y123456\"\r\n";
    fs::permissions(answer, fs::perms::all);
    ASSERT_TRUE(win32::share_request_file(answer.string()));
    EXPECT_EQ(0660u, Stat(answer).st_mode & 07777u);
    EXPECT_EQ(SettableGroup(), Stat(answer).st_gid);
}

TEST_F(RequestFilesTest, RefusesWhatIsNoDirectoryOrAFileThroughALink) {
    const fs::path file = root / "plain";
    std::ofstream(file) << "x";
    EXPECT_FALSE(win32::prepare_request_directory(file.string()));
    EXPECT_FALSE(win32::prepare_request_directory(""));
    EXPECT_FALSE(win32::prepare_request_directory((root / "missing" / "deeper").string()));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(file, root / "link.ans");
    EXPECT_FALSE(win32::share_request_file((root / "link.ans").string()));
    EXPECT_EQ(0600u, Stat(file).st_mode & 07777u);
    EXPECT_FALSE(win32::write_request_file((root / "missing" / "vandr001.req").string(), "x"));
}

}  // namespace
