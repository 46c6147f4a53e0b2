// Line-by-line copy of a text file: line ends, a missing source, and a copy cut off before it
// replaces the target.
#include "runtime/file_copy.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files_test_support.h"

namespace zov::testing {
namespace {

struct FileCopyTest : FilesTest {
    // The line end the engine's text files carry, as the line writer puts it.
    std::string LineEnd() {
        Str name = root + "probe.txt";
        std::int32_t mode = kOpenWrite, number = 0, status = 0, quote = 0;
        FileOpen(name, mode, number, status);
        EXPECT_EQ(0, status);
        FilePrintLine(number, "x", quote);
        FileClose(number);
        return Read("probe.txt").substr(1);
    }
};

TEST_F(FileCopyTest, EveryLineOfTheCopyEnds) {
    Write("data/A.000", "first\nsecond");
    Write("data/B.000", "old target, longer than the copy\n");
    CopyTextFile("A.000", "B.000");
    const std::string end = LineEnd();
    EXPECT_EQ("first" + end + "second" + end, Read("data/B.000"));
    struct stat st {};
    ASSERT_EQ(0, ::stat((root + "data/B.000").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u) << "the copy holds card data";
    EXPECT_FALSE(Exists("data/B.000~"));

    Write("data/E.000", "");
    CopyTextFile("E.000", "F.000");
    EXPECT_TRUE(Exists("data/F.000"));
    EXPECT_EQ("", Read("data/F.000"));
}

TEST_F(FileCopyTest, AMissingSourceLeavesTheTarget) {
    Write("data/B.000", "kept\n");
    CopyTextFile("MISSING.000", "B.000");
    EXPECT_EQ("kept\n", Read("data/B.000"));
    EXPECT_FALSE(Exists("data/B.000~"));
}

TEST_F(FileCopyTest, ACopyCutOffBeforeTheRenameLeavesTheOldTargetWhole) {
    const std::string end = LineEnd();
    Write("data/A.000", "new 1\nnew 2\n");
    Write("data/B.000", "old 1\nold 2\n");
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        CopyTextFileBeforeReplace = [] { ::_exit(42); };
        CopyTextFile("A.000", "B.000");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(42, WEXITSTATUS(status)) << "the child reached the point before the rename";
    EXPECT_EQ("old 1\nold 2\n", Read("data/B.000"));
    EXPECT_EQ("new 1" + end + "new 2" + end, Read("data/B.000~"))
        << "the whole copy waits beside it";
}

}  // namespace
}  // namespace zov::testing
