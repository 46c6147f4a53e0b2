// The dBASE answer table: exact header bytes, in-place append, and a check by an independent
// dBASE reader.
#include "record/answer_table.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "files_test_support.h"

namespace zov {
namespace {

using testing::FilesTest;

struct AnswerTableTest : FilesTest {
    std::string Table() const { return Read("ANSWER.DBF"); }
    void Append(const Str& answer) { AnswerTableAppend(answer, root + "ANSWER.DBF"); }
    static std::uint32_t Count(const std::string& bytes) {
        return static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8 |
               static_cast<unsigned char>(bytes[6]) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[7])) << 24;
    }
};

TEST_F(AnswerTableTest, FirstCallCreatesHeaderAndOneRecord) {
    Append("A123456 APPROVED");
    const std::string t = Table();
    ASSERT_EQ(t.size(), 119u);
    EXPECT_EQ(t[0], '\x03');
    EXPECT_EQ(t.substr(1, 3), std::string("\x63\x01\x01", 3));
    EXPECT_EQ(t.substr(4, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(t.substr(8, 2), std::string("\x61\x00", 2));
    EXPECT_EQ(t.substr(10, 2), std::string("\x16\x00", 2));
    EXPECT_EQ(t.substr(12, 18), std::string(18, '\0'));
    EXPECT_EQ(t.substr(30, 2), std::string("\x91\x00", 2));
    EXPECT_EQ(t.substr(32, 32), std::string("APPROVAL\0\0\0C\x07\x00\x4C\x76\x01\x00\0\0\x01"
                                            "\0\0\0\0\0\0\0\0\0\0\0",
                                            32));
    EXPECT_EQ(t.substr(64, 32), std::string("ANSWER\0\0\0\0\0C\x08\x00\x4C\x76\x14\x00\0\0\x01"
                                            "\0\0\0\0\0\0\0\0\0\0\0",
                                            32));
    EXPECT_EQ(t[96], '\x0D');
    EXPECT_EQ(t.substr(97), " A123456 APPROVED     ");
}

TEST_F(AnswerTableTest, AppendsInPlaceAndCountsRecords) {
    Append("A1");
    const std::string first = Table();
    Append("N2");
    Append("A3");
    const std::string t = Table();
    ASSERT_EQ(t.size(), 163u);
    EXPECT_EQ(Count(t), 3u);
    // Everything but the count is the former file, unchanged.
    EXPECT_EQ(t.substr(8, 111), first.substr(8, 111));
    EXPECT_EQ(t.substr(119, 22), " N2" + std::string(19, ' '));
    EXPECT_EQ(t.substr(141, 22), " A3" + std::string(19, ' '));
}

TEST_F(AnswerTableTest, RecordTextsAreCutAndPadded) {
    struct Case {
        Str answer, record;
    } cases[] = {
        {"", std::string(22, ' ')},
        {"X", " X" + std::string(20, ' ')},
        {"123456789012345678901234567890", " 123456789012345678901"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(root + "ANSWER.DBF");
        Append(c.answer);
        EXPECT_EQ(Table().substr(97), c.record) << c.answer;
    }
}

TEST_F(AnswerTableTest, EmptyFileIsANewTable) {
    Write("ANSWER.DBF", "");
    Append("A");
    EXPECT_EQ(Table().size(), 119u);
    EXPECT_EQ(Count(Table()), 1u);
}

TEST_F(AnswerTableTest, ExistingTableIsTrustedAndCountCarries) {
    // A count of 255 in a file of one record: raised to 256 whatever the records say; bytes such
    // as 0x1A, CR and zero in the former content stay.
    std::string old =
        std::string("\x03\x63\x01\x01\xff\x00\x00\x00", 8) + "\x1a\r\n" + std::string(1, '\0');
    Write("ANSWER.DBF", old);
    Append("A");
    const std::string t = Table();
    EXPECT_EQ(t.substr(4, 4), std::string("\x00\x01\x00\x00", 4));
    EXPECT_EQ(t.substr(8, 4), old.substr(8, 4));
    EXPECT_EQ(t.size(), old.size() + 22);
}

TEST_F(AnswerTableTest, UnwritableTableWritesNothing) {
    AnswerTableAppend("A", root + "missing-dir/ANSWER.DBF");
    EXPECT_FALSE(Exists("missing-dir/ANSWER.DBF"));
}

// The table as Debian's dBASE reader sees it: same fields, same records, same values.
TEST_F(AnswerTableTest, IndependentReaderListsTheRecords) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
    Append("A123456 APPROVED AT 10:00");
    Append("NDECLINED");
    Append("");
    const std::string out = root + "dbf.txt";
    const std::string script =
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], char_decode_errors='strict')\n"
        "with open(sys.argv[2], 'w') as f:\n"
        "    f.write(','.join(t.field_names) + '\\n')\n"
        "    for r in t:\n"
        "        f.write(repr(r['APPROVAL']) + '|' + repr(r['ANSWER']) + '\\n')\n";
    const std::string table = root + "ANSWER.DBF";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const char* argv[] = {"/usr/bin/python3", "-c",        script.c_str(),
                              table.c_str(),      out.c_str(), nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 1 && !Exists("dbf.txt")) GTEST_SKIP() << "dbfread not installed";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read("dbf.txt"),
              "APPROVAL,ANSWER\n"
              "'A'|'123456 APPROVED AT 1'\n"
              "'N'|'DECLINED'\n"
              "''|''\n");
}

}  // namespace
}  // namespace zov
