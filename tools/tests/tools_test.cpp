#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "program_output.h"

namespace fs = std::filesystem;
using testing_tools::RunProgram;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Tools : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tools-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    fs::path dir_;
};

TEST_F(Tools, StrswapReplacesLineByLine) {
    const std::string longLine = std::string(250, '.') + "XYZ" + std::string(47, '.') + "\n";
    struct Case {
        std::string text;
        std::vector<std::string> pairs;
        std::string expected;
    } cases[] = {
        {"a-a\n", {"a", "b\\c"}, "b\\\\c-b\\\\c\n"},
        {"a-a", {"a", "aa"}, "aa-aa"},
        {longLine, {"XYZ", "#"}, std::string(250, '.') + "#" + std::string(47, '.') + "\n"},
        {"abc\nab\n", {"a", "b", "b", "c"}, "ccc\ncc\n"},
        {"x\ny\n", {"x\ny", "!"}, "x\ny\n"},
        {"same\n", {"", "x"}, "same\n"},
        {"q", {"q", std::string(300, '\\')}, std::string(600, '\\')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        const auto file = Write("f.txt", c.text);
        std::vector<std::string> args{file.string()};
        args.insert(args.end(), c.pairs.begin(), c.pairs.end());
        const auto r = RunProgram(STRSWAP, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(file), c.expected);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
    EXPECT_FALSE(fs::exists("Tolvenrask.txt"));
}

TEST_F(Tools, StrswapUsageAndFailures) {
    const auto file = Write("f.txt", "a-a");
    const std::string usage = std::string("Usage: ") + STRSWAP +
                              " [filename] [SrcStr1 DestStr1] [SrcStr2 DestStr2] [SrcStr3...\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{file.string(), "a", "b", "c"},
          std::vector<std::string>{file.string(), "a"}, std::vector<std::string>{}}) {
        const auto r = RunProgram(STRSWAP, args);
        EXPECT_EQ(r.out,
                  "Program to replace strings with other strings in a text file.\n" + usage);
        EXPECT_EQ(r.status, static_cast<int>(usage.size() % 256));
        EXPECT_EQ(ReadFile(file), "a-a");
    }
    const auto missing = dir_ / "missing.txt";
    const auto r = RunProgram(STRSWAP, {missing.string(), "a", "b"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Unable to open file [" + missing.string() + "]!\n");

    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(RunProgram(STRSWAP, {file.string(), "a", "b"}).status, 1);
    EXPECT_EQ(ReadFile(file), "b-b");
    EXPECT_TRUE(fs::status(file).permissions() == (fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::group_read | fs::perms::others_read));
}

TEST_F(Tools, RunwaitSplitsItsCommandLine) {
    const auto out = dir_ / "out.txt";
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{}, 0},
        {{"/no/such"}, 0},
        {{"   "}, 0},
        {{"sh -c \"exit 3\""}, 1},
        {{"sh -c \"printf '%s|%s' \\\"x y\\\" a\\\\b > " + out.string() + "\""}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(RunProgram(RUNWAIT, c.args).status, c.status);
    }
    EXPECT_EQ(ReadFile(out), "x y|a\\b");
}

TEST_F(Tools, MkdsnAddsTheSystemDataSource) {
    std::ofstream(dir_ / "odbcinst.ini") << "[SQL Server]\nDriver=" << DSN_SETUP
                                         << "\nSetup=" << DSN_SETUP << "\n";
    std::ofstream(dir_ / "odbc.ini") << "";
    const std::vector<std::pair<std::string, std::string>> env{{"ODBCSYSINI", dir_.string()},
                                                               {"HOME", dir_.string()}};
    EXPECT_EQ(RunProgram(MKDSN, {"db", "dsn"}, env).status, 0);
    EXPECT_EQ(RunProgram(MKDSN, {"db", "dsn\nServer=evil", "srv"}, env).status, 0);
    EXPECT_EQ(ReadFile(dir_ / "odbc.ini"), "");
    EXPECT_EQ(RunProgram(MKDSN, {"db", "dsn", "srv"}, env).status, 1);
    const std::string ini = ReadFile(dir_ / "odbc.ini");
    EXPECT_NE(ini.find("[dsn]\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nDatabase=db\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nServer=srv\n"), std::string::npos) << ini;
}

}  // namespace
