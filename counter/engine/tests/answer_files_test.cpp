#include "record/answer_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"
#include "file_steps_support.h"
#include "runtime/engine_globals.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"

namespace zov {
namespace {

namespace fs = std::filesystem;

struct AnswerFilesTest : testing::EngineTest {
    fs::path dir;

    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/zov-answer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        auto& g = G();
        g.PathSeparator = "/";
        g.DataFileBase = (dir / "VAN").string();
        g.DataFileLetters = "CAV";
        SetMessage(355, "HEAD");
        SetMessage(502, "ANS");
        SetMessage(512, "DBF");
        SetMessage(519, "SEQ");
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }

    static void SetProcessor(std::int32_t slot, char code) {
        G().SettleProcessorLetters[static_cast<std::size_t>(slot)] =
            static_cast<unsigned char>(code);
    }
    Str CounterPath(char letter) const { return (dir / (Str("VAN") + letter + ".SEQ")).string(); }
    static Str Slurp(const Str& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Spit(const Str& path, const Str& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static Str Counter(std::int32_t slot, std::int32_t operation, Str line = {}) {
        return SequenceCounter(line, slot, operation);
    }
};

TEST_F(AnswerFilesTest, ResponseFileNameReplacesTheExtension) {
    auto& g = G();
    struct Case {
        std::int32_t exchangeKind;
        const char* path;
        const char* answer;
    } cases[] = {
        {0, "/data/VANDR001.REQ", "/data/VANDR001.ANS"},
        {0, "/data/vandr001.REQ", "/data/vandr001.ans"},  // a lower-case "vandr" name
        {1, "/data/SHOPreq.000", "/data/SHOPreq.ans"},
        {2, "/req/vandr/SHOP.000", "/req/vandr/SHOP.ANS"},  // only the file name counts
        {4, "/data/VAREQ001.000", "/data/VAANS001.DBF"},
        {9, "/data/SHOP.000", "/data/SHOP.DBF"},
    };
    g.SetBaseName = "VANDRELL.";
    for (const auto& c : cases) {
        g.ExchangeKind = c.exchangeKind;
        EXPECT_EQ(ResponseFileName(c.path), c.answer) << c.path;
    }
    g.ExchangeKind = 0;
    g.PathSeparator = "\\";
    EXPECT_EQ(ResponseFileName("C:\\req\\SHOP.000"), "C:\\req\\SHOP.ANS");
}

TEST_F(AnswerFilesTest, NewCounterFileStartsFromItsTemplate) {
    SetProcessor(0, 'V');  // counter in characters 5 to 7
    Str line;
    std::int32_t slot = 0, operation = kCounterAdvance;
    EXPECT_EQ(SequenceCounter(line, slot, operation), "001");
    EXPECT_EQ(line, "HEAD001");
    EXPECT_EQ(Slurp(CounterPath('C')).substr(0, 9), "\"HEAD001\"");

    SetProcessor(1, 'M');  // starts at 0100
    EXPECT_EQ(Counter(1, kCounterCurrent), "0100");
    EXPECT_EQ(Slurp(CounterPath('A')).substr(0, 6), "\"0100\"");
}

TEST_F(AnswerFilesTest, CounterOperations) {
    struct Case {
        char code;
        Str fileLine;
        std::int32_t operation;
        Str value;  // operation 3
        Str result;
        Str stored;  // "" when the file stays as it was
    } cases[] = {
        {'V', "XXXX999YY", kCounterAdvance, "", "000", "XXXX000YY"},
        {'v', Str(38, ' ') + "999", kCounterAdvance, "", "001", Str(38, ' ') + "001"},
        {'V', "XXXX041", kCounterPeek, "", "042", ""},
        {'V', "XXXX041", kCounterCurrent, "", "041", ""},
        {'V', "XXXX041", kCounterSet, "0100", "099", "XXXX099"},
        {'E', "000123 tail", kCounterAdvance, "", "000124", "000124 tail"},
        {'x', "A7", kCounterAdvance, "", "72", "A72"},  // short: zeros and a final "1"
        {'3', "ABCDE12345", kCounterPeek, "", "124", ""},
        {'Q', "A041", kCounterAdvance, "", "042", "A042"},
        // Processors that count down: peeks give the counter, -1 the one before it.
        {'h', "X041", kCounterPeek, "", "041", ""},
        {'h', "X041", kCounterCurrent, "", "040", ""},
        {'h', "X041", kCounterAdvance, "", "042", "X042"},
        {'h', "X041", kCounterSet, "100", "100", "X100"},
        {'v', Str(38, ' ') + "000", kCounterCurrent, "", "001", ""},
    };
    for (const auto& c : cases) {
        SetProcessor(2, c.code);
        Spit(CounterPath('V'), "\"" + c.fileLine + "\"\n");
        Str line = c.value;
        std::int32_t slot = 2, operation = c.operation;
        EXPECT_EQ(SequenceCounter(line, slot, operation), c.result) << c.code << " " << c.fileLine;
        const Str expectedFile = "\"" + (c.stored.empty() ? c.fileLine : c.stored) + "\"";
        EXPECT_EQ(Slurp(CounterPath('V')).substr(0, expectedFile.size()), expectedFile)
            << c.code << " " << c.fileLine;
        EXPECT_EQ(ErrTakeFlag(), 0);
    }
}

TEST_F(AnswerFilesTest, ShortLinesArePaddedWithZerosAndAFinalOne) {
    SetProcessor(2, 'v');
    Spit(CounterPath('V'), "\"ABC\"\n");
    Str line;
    std::int32_t slot = 2, operation = kCounterCurrent;
    EXPECT_EQ(SequenceCounter(line, slot, operation), "001");
    EXPECT_EQ(line, "ABC" + Str(37, '0') + "1");
    EXPECT_EQ(line.size(), 41u);
}

TEST_F(AnswerFilesTest, StoreLineKeepsTheCallersLineAndSlotMinusOnePicksTheFirstDataFile) {
    SetProcessor(2, 'V');
    Str line = "ABCD555";
    std::int32_t slot = 2, operation = kCounterStoreLine;
    EXPECT_EQ(SequenceCounter(line, slot, operation), "555");
    EXPECT_EQ(Slurp(CounterPath('V')).substr(0, 9), "\"ABCD555\"");

    G().DataFileLetters = "  V";
    slot = -1;
    operation = kCounterAdvance;
    EXPECT_EQ(SequenceCounter(line, slot, operation), "556");  // a peek, whatever was asked
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(operation, kCounterPeek);
    EXPECT_EQ(Slurp(CounterPath('V')).substr(0, 9), "\"ABCD555\"");
}

TEST_F(AnswerFilesTest, CounterFileIsReplacedWholeThroughAWorkFile) {
    SetProcessor(0, 'V');
    Spit(CounterPath('C'), "\"XXXX041\"\n");
    // A crash between the work file and the rename leaves the old file and a stray work file.
    const Str stray = win32::durable_work_name(CounterPath('C'));
    Spit(stray, "\"XXXX9");
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(CounterPath('C').c_str(), &before), 0);
    EXPECT_EQ(Counter(0, kCounterAdvance), "042");
    ASSERT_EQ(stat(CounterPath('C').c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_FALSE(fs::exists(stray));
    EXPECT_EQ(Slurp(CounterPath('C')), "\"XXXX042\"\r\n");
    EXPECT_EQ(Counter(0, kCounterAdvance), "043");
    struct stat st {};
    ASSERT_EQ(stat(CounterPath('C').c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777u, 0600u);
}

TEST_F(AnswerFilesTest, CounterStoreSyncsTheFolderAfterTheRenameAndAFailedStepKeepsTheOldCounter) {
    SetProcessor(0, 'V');
    const std::vector<std::string> all = {"write", "sync", "rename", "sync folder"};
    for (const std::string failing : {"", "write", "sync", "rename", "sync folder"}) {
        SCOPED_TRACE(failing);
        Spit(CounterPath('C'), "\"XXXX041\"\r\n");
        G().UnsavedCounterFiles[0].clear();
        testing::FileSteps steps("VANC.SEQ");
        steps.failing = failing;
        EXPECT_EQ(Counter(0, kCounterAdvance), "042");
        EXPECT_EQ(ErrTakeFlag(), failing.empty() ? 0 : -1);
        std::vector<std::string> expected = all;
        if (!failing.empty())
            expected.erase(std::find(expected.begin(), expected.end(), failing) + 1,
                           expected.end());
        // The folder's flush failed after the rename: the old counter is put back.
        if (failing == "sync folder") expected.insert(expected.end(), all.begin(), all.end());
        EXPECT_EQ(steps.steps, expected);
        if (failing.empty()) {
            EXPECT_EQ(steps.folders, std::vector<std::string>{dir.string() + "/"});
        }
        EXPECT_EQ(Slurp(CounterPath('C')), failing.empty() ? "\"XXXX042\"\r\n" : "\"XXXX041\"\r\n");
        EXPECT_FALSE(fs::exists(win32::durable_work_name(CounterPath('C'))));
    }
    // Any other file put in place takes the same steps after its write.
    Spit((dir / "VANC.TMP").string(), "x");
    testing::FileSteps replace("VANC");
    EXPECT_TRUE(FileReplace((dir / "VANC.TMP").string(), CounterPath('C')));
    EXPECT_EQ(replace.steps, std::vector<std::string>(all.begin() + 1, all.end()));
}

TEST_F(AnswerFilesTest, UnstoredCounterIsReportedAndNotHandedOutAgain) {
    auto& g = G();
    SetProcessor(0, 'V');
    const fs::path gone = dir / "gone";
    g.DataFileBase = (gone / "VAN").string();
    EXPECT_EQ(Counter(0, kCounterAdvance), "001");
    EXPECT_EQ(ErrTakeFlag(), -1);
    EXPECT_EQ(Counter(0, kCounterPeek), "002");
    EXPECT_EQ(ErrTakeFlag(), -1);
    EXPECT_EQ(Counter(0, kCounterAdvance), "002");
    EXPECT_EQ(ErrTakeFlag(), -1);

    fs::create_directory(gone);
    EXPECT_EQ(Counter(0, kCounterAdvance), "003");
    EXPECT_EQ(ErrTakeFlag(), 0);
    EXPECT_EQ(Slurp((gone / "VANC.SEQ").string()).substr(0, 9), "\"HEAD003\"");
    EXPECT_EQ(Counter(0, kCounterAdvance), "004");
}

TEST_F(AnswerFilesTest, ScrollKeysMoveTheTextViews) {
    auto& g = G();
    struct Case {
        std::int32_t key, result, column, row;
    } cases[] = {{115, 1, -1, 0}, {116, 1, 1, 0}, {117, 1, 0, 1},
                 {119, 1, 0, -1}, {118, 0, 0, 0}, {72, 0, 0, 0}};
    for (const auto& c : cases) {
        g.ScrollColumnOffset = 0;
        g.ScrollRowOffset = 0;
        EXPECT_EQ(ScrollKey(c.key), c.result) << c.key;
        EXPECT_EQ(g.ScrollColumnOffset, c.column) << c.key;
        EXPECT_EQ(g.ScrollRowOffset, c.row) << c.key;
    }
}

}  // namespace
}  // namespace zov
