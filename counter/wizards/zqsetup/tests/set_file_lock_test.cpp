// The set file held while the program runs, and its crash-safe replacement.
#include "set_file_lock.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "setup_fixture.h"
#include "win32/durable_file.h"

namespace zqsetup::testing {
namespace {

namespace fs = std::filesystem;

struct LockTest : ::testing::Test {
    fs::path dir = MakeTempDir("zqlock");
    std::string path = (dir / "VANDRELL.SET").string();
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(LockTest, ASecondOpenerFailsBeforeAndAfterASave) {
    SetFileLock first, second;
    ASSERT_TRUE(first.Open(path));
    EXPECT_FALSE(second.Open(path));
    ASSERT_TRUE(first.Write("\"A\"\r\n"));
    EXPECT_FALSE(second.Open(path));  // the lock went over to the new file
    std::string bytes;
    ASSERT_TRUE(first.Read(bytes));
    EXPECT_EQ("\"A\"\r\n", bytes);
    first.Close(false);  // saved: no longer new, so kept
    EXPECT_TRUE(second.Open(path));
    EXPECT_FALSE(second.IsNew());
}

TEST_F(LockTest, ANewFileNeverSavedIsGoneAndIsOwnerOnlyMeanwhile) {
    {
        SetFileLock lock;
        ASSERT_TRUE(lock.Open(path));
        EXPECT_TRUE(lock.IsNew());
        struct stat st {};
        ASSERT_EQ(0, ::stat(path.c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 0777);
        lock.Close(false);
    }
    EXPECT_FALSE(fs::exists(path));

    WriteFile(path, "");  // an existing empty file counts as new too
    SetFileLock lock;
    ASSERT_TRUE(lock.Open(path));
    EXPECT_TRUE(lock.IsNew());
    lock.Close(false);
    EXPECT_FALSE(fs::exists(path));

    WriteFile(path, "x\r\n");  // kept when it had content
    ASSERT_TRUE(lock.Open(path));
    EXPECT_FALSE(lock.IsNew());
    lock.Close(false);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(LockTest, AWriteKilledBeforeItsRenameLeavesTheOldFileWhole) {
    WriteFile(path, "old set file\r\n");
    const pid_t child = ::fork();
    ASSERT_LE(0, child);
    if (child == 0) {
        win32::replace_file_durably_open(path, "new", 0600, [](int) {
            ::raise(SIGKILL);
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ("old set file\r\n", ReadFile(path));

    SetFileLock lock;  // the next save goes through despite the stale work file
    ASSERT_TRUE(lock.Open(path));
    ASSERT_TRUE(lock.Write("new\r\n"));
    EXPECT_EQ("new\r\n", ReadFile(path));
    EXPECT_FALSE(fs::exists(win32::durable_work_name(path)));
}

}  // namespace
}  // namespace zqsetup::testing
