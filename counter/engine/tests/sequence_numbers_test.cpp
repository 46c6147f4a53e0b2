#include "hostmsg/sequence_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "file_steps_support.h"
#include "files_test_support.h"

namespace zov {
namespace {

struct SequenceNumbers : testing::FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        G().DataFileBase = root + "VAN";
    }
    // The number and companion handed out for the series letter.
    std::int32_t Next(Str letter, std::int32_t writeFlag, Str& companion, Str& number) {
        number = std::move(letter);
        return NextSequenceNumber(number, companion, writeFlag);
    }
    Str Next(Str letter, std::int32_t writeFlag) {
        Str companion, number;
        EXPECT_EQ(Next(std::move(letter), writeFlag, companion, number), 0);
        return number;
    }
    // The two quoted lines as the engine writes them.
    static std::string SeriesFile(const std::string& number, const std::string& companion) {
        return "\"" + number + "\"\r\n\"" + companion + "\"\r\n";
    }
};

TEST_F(SequenceNumbers, AFreshResetWritesTwoQuotedLinesEndingInCrLf) {
    Str companion = "KEEP", number;
    ASSERT_EQ(Next("Z", kSequenceReset, companion, number), 0);
    EXPECT_EQ(Read("VANZ.SEQ"), "\"0\"\r\n\"KEEP\"\r\n");

    // A file written with LF alone reads the same and is stored again in CR LF.
    Write("VANB.SEQ", "\"000009\"\n\"lf\"\n");
    EXPECT_EQ(Next("B", kSequenceStore), "000010");
    EXPECT_EQ(Read("VANB.SEQ"), "\"000010\"\r\n\"lf\"\r\n");
}

TEST_F(SequenceNumbers, APeekWithNoFileGivesTheFirstNumberAndCreatesNothing) {
    EXPECT_EQ(Next("B", kSequencePeek), "000001");
    EXPECT_FALSE(Exists("VANB.SEQ"));
    EXPECT_FALSE(Exists("VANB.SEQ~"));
}

TEST_F(SequenceNumbers, AStoreStepsTheSeriesAndAPeekLeavesItAlone) {
    EXPECT_EQ(Next("B", kSequenceStore), "000001");
    EXPECT_EQ(Read("VANB.SEQ"), SeriesFile("000001", ""));
    EXPECT_EQ(Next("B", kSequencePeek), "000002");
    EXPECT_EQ(Next("B", kSequencePeek), "000002");
    EXPECT_EQ(Next("B", 7), "000002");  // any write flag other than 0 and 1 stores
    EXPECT_EQ(Read("VANB.SEQ"), SeriesFile("000002", ""));
    EXPECT_FALSE(Exists("VANB.SEQ~"));
}

TEST_F(SequenceNumbers, ReadsTheFileOfAnEarlierInstallationWithItsCompanion) {
    std::filesystem::copy_file(ZOV_ENGINE_TESTDATA_DIR "/services-a/VANB.SEQ", root + "VANB.SEQ");
    Str companion, number;
    ASSERT_EQ(Next("B", kSequencePeek, companion, number), 0);
    EXPECT_EQ(number, "000042");
    EXPECT_EQ(companion, "BATCH 7");
}

TEST_F(SequenceNumbers, APeekCountsTheRecordsQueuedForTheHost) {
    Write("VANB.SEQ", SeriesFile("000010", ""));
    G().QueuedRecordCount = 3;
    EXPECT_EQ(Next("B", kSequencePeek), "000014");
    EXPECT_EQ(Read("VANB.SEQ"), SeriesFile("000010", ""));
}

TEST_F(SequenceNumbers, TheUpCountingSeriesWrapsAfter999999) {
    Write("VANB.SEQ", SeriesFile("999999", "x"));
    EXPECT_EQ(Next("B", kSequenceStore), "000001");
    EXPECT_EQ(Read("VANB.SEQ"), SeriesFile("000001", "x"));
}

TEST_F(SequenceNumbers, TheDebitSeriesOfProcessorRCountsDownAndDoesNotWrap) {
    auto& g = G();
    g.ProcessorLetter2 = 'r';
    g.FormKindD = -1;
    EXPECT_EQ(Next("D", kSequencePeek), "099999");  // the series starts at 100000
    Write("VAND.SEQ", SeriesFile("999999", ""));
    EXPECT_EQ(Next("D", kSequenceStore), "999998");
    // The step follows the entry kind, the start value only the series letter.
    Write("VANB.SEQ", SeriesFile("000010", ""));
    EXPECT_EQ(Next("B", kSequencePeek), "000009");
    g.FormKindD = 0;
    EXPECT_EQ(Next("D", kSequencePeek), "999999");
}

TEST_F(SequenceNumbers, AResetStoresTheSeriesStartAndHandsItOut) {
    struct Case {
        const char* letter;
        std::int32_t debitLetter;
        const char* start;
    } cases[] = {{"B", 'r', "0"}, {"D", 'r', "100000"}, {"D", 'x', "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        G().ProcessorLetter2 = c.debitLetter;
        const std::string file = std::string("VAN") + c.letter + ".SEQ";
        Write(file, SeriesFile("000077", "old"));
        Str companion = "kept", number;
        ASSERT_EQ(Next(c.letter, kSequenceReset, companion, number), 0);
        EXPECT_EQ(number, c.start);
        EXPECT_EQ(Read(file), SeriesFile(c.start, "kept"));
    }
    EXPECT_EQ(Next("B", kSequenceStore), "000001");
}

TEST_F(SequenceNumbers, ACompanionGivenOnEntryIsNotReadButStored) {
    Write("VANB.SEQ", SeriesFile("000005", "from file"));
    Str companion = "mine", number;
    ASSERT_EQ(Next("B", kSequenceStore, companion, number), 0);
    EXPECT_EQ(companion, "mine");
    EXPECT_EQ(Read("VANB.SEQ"), SeriesFile("000006", "mine"));
}

TEST_F(SequenceNumbers, ANumberThatCannotBeStoredIsNotHandedOut) {
    G().DataFileBase = root + "missing/VAN";
    for (std::int32_t flag : {kSequenceStore, kSequenceReset}) {
        Str companion, number;
        EXPECT_EQ(Next("B", flag, companion, number), -1);
        EXPECT_EQ(number, "");
    }
    EXPECT_FALSE(Exists("missing"));
    EXPECT_EQ(Next("B", kSequencePeek), "000001");  // a peek needs no file
}

TEST_F(SequenceNumbers, AWorkFileLeftByACrashChangesNothing) {
    // A store that died before its rename leaves the old series whole beside a work file.
    Write("VANB.SEQ", SeriesFile("000020", "c"));
    Write("VANB.SEQ~", "\"0000");
    EXPECT_EQ(Next("B", kSequencePeek), "000021");
    EXPECT_EQ(Next("B", kSequenceStore), "000021");
    EXPECT_EQ(Read("VANB.SEQ"), SeriesFile("000021", "c"));
    EXPECT_FALSE(Exists("VANB.SEQ~"));
}

// Stepping a series in one write leaves the file as the same rounds of a peek and a store do.
TEST_F(SequenceNumbers, SteppingToATargetLeavesWhatPeeksAndStoresLeave) {
    struct Case {
        const char* file;  // nullptr: no file
        const char *target, *stopAt;
        std::int32_t count, queued, debit;
    } cases[] = {
        {"\"000040\"\r\n\"old\"\r\n", "000042", "000043", 2, 0, 0},   // two to go
        {"\"000041\"\r\n\"old\"\r\n", "000042", "000043", 2, 0, 0},   // one to go
        {"\"000042\"\r\n\"new\"\r\n", "000042", "000043", 2, 0, 0},   // done
        {"\"000007\"\r\n\"a\"b\"\r\n", "000042", "000043", 2, 0, 0},  // elsewhere
        {"\"000007\"\r\n\"old\"\r\n", "000042", "000043", 1, 0, 0},
        {nullptr, "000002", "000003", 2, 0, 0},
        {nullptr, "000042", "000043", 2, 0, 0},
        {"\"999998\"\r\n\"old\"\r\n", "000001", "000002", 2, 0, 0},   // wraps
        {"\"000040\"\r\n\"old\"\r\n", "000042", "000043", 2, 1, 0},   // records queued
        {"\"000040\"\r\n\"old\"\r\n", "000038", "000039", 2, 0, -1},  // counting down
        {"\"000040\"\r\n", "000042", "000043", 2, 0, 0},              // no companion line
    };
    auto& g = G();
    g.ProcessorLetter2 = 'r';
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "none") + " " + c.target);
        g.QueuedRecordCount = c.queued;
        g.FormKindD = c.debit;
        std::filesystem::remove(root + "VANB.SEQ");
        if (c.file) Write("VANB.SEQ", c.file);
        for (std::int32_t i = 0; i < c.count; ++i) {
            Str peek = "B", none = "-", number = "B";
            std::int32_t flag = kSequencePeek;
            NextSequenceNumber(peek, none, flag);
            if (peek == c.stopAt) break;
            Str companion = peek == c.target ? Str("done") : Str();
            flag = kSequenceStore;
            ASSERT_EQ(NextSequenceNumber(number, companion, flag), 0);
        }
        const std::string rounds = Read("VANB.SEQ");
        std::filesystem::remove(root + "VANB.SEQ");
        if (c.file) Write("VANB.SEQ", c.file);
        EXPECT_GE(StepSequenceNumber("B", c.target, c.stopAt, "done", c.count), 0);
        EXPECT_EQ(rounds, Read("VANB.SEQ"));
        EXPECT_FALSE(Exists("VANB.SEQ~"));
    }
}

// A store reaches the disk before the number is handed out: the work file flushed, renamed over
// the series, the folder flushed; a failed step hands out nothing, and a number whose folder
// flush failed is never handed out later either.
TEST_F(SequenceNumbers, AStoreFlushesTheFileAndItsFolderBeforeTheNumberIsHandedOut) {
    const std::vector<std::string> all = {"sync", "rename", "sync folder"};
    for (const std::string failing : {"", "sync", "rename", "sync folder"}) {
        SCOPED_TRACE(failing);
        Write("VANB.SEQ", SeriesFile("000020", "c"));
        Str companion, number;
        std::int32_t result = 0;
        std::vector<std::string> steps, folders;
        {
            testing::FileSteps watch("VANB.SEQ");
            watch.failing = failing;
            result = Next("B", kSequenceStore, companion, number);
            steps = watch.steps;
            folders = watch.folders;
        }
        std::vector<std::string> expected = all;
        if (!failing.empty())
            expected.erase(std::find(expected.begin(), expected.end(), failing) + 1,
                           expected.end());
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(result, failing.empty() ? 0 : -1);
        EXPECT_EQ(number, failing.empty() ? "000021" : "");
        const bool renamed = failing.empty() || failing == "sync folder";
        EXPECT_EQ(Read("VANB.SEQ"), SeriesFile(renamed ? "000021" : "000020", "c"));
        EXPECT_FALSE(Exists("VANB.SEQ~"));
        if (failing.empty()) {
            EXPECT_EQ(folders, std::vector<std::string>{root});
        }
        EXPECT_EQ(Next("B", kSequencePeek), renamed ? "000022" : "000021");
    }
}

}  // namespace
}  // namespace zov
