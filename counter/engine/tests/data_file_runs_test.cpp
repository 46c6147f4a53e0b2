#include "dispatch/data_file_runs.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dispatch_test_support.h"

namespace zov::testing {
namespace {

struct StoredRecord {
    std::string code, flag;
    std::array<std::string, 27> fields;
};

// A data-file line pair (main line, second line) as the engine writes it.
std::string RecordLines(const std::string& code, const std::vector<std::string>& fields,
                        const std::string& flag) {
    std::string line = "\"" + code + "\"";
    for (std::size_t i = 0; i < 21; ++i)
        line += ",\"" + (i < fields.size() ? fields[i] : "") + "\"";
    return line + "\r\n\"\",\"\",\"\",\"" + flag + "\",\"\",\"\"\r\n";
}

struct RunTest : DispatchTest {
    std::string dataFile, copyFile, original;

    void SetUp() override {
        DispatchTest::SetUp();
        auto& g = G();
        Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT CMz |"}}, {{"C1", 0, 1}});
        SetMessage(529, root + "data/hold.tmp");
        SetMessage(537, "RUN");
        g.DataFileBase = root + "data/TST";
        g.DataFileLetters = "A" + std::string(11, ' ');
        // Visa in slot 0, MasterCard in slot 1; only slot 0 cards are held.
        g.StrStore5x12Tables[0][1] = "MASTERCARD";
        g.AuthProcessorLetters[1] = 'V';
        g.HoldRecordsOption = 1;
        dataFile = "data/TSTA.000";
        copyFile = "data/VANDRELL.RUN";
        original = "\"12/26/26\"\n" +
                   RecordLines("C1", {"5500000000000004", "1225", "12.50"}, "A") +
                   RecordLines("C1", {"5500000000000004", "1225", "7.00"}, "N") +
                   RecordLines("C1", {"4111111111111111", "1225", "3.00"}, "A");
        Write(dataFile, original);
        LibraryRequest("");
    }

    // Header and records of the data file, read back as the engine reads them.
    std::vector<StoredRecord> Stored(std::string* header = nullptr) {
        auto& g = G();
        Str name = root + dataFile;
        std::int32_t mode = kOpenRead, number = 0, status = 0;
        FileOpen(name, mode, number, status);
        EXPECT_EQ(0, status);
        std::vector<StoredRecord> records;
        if (status != 0) return records;
        Str first;
        std::int32_t whole = 1;
        FileReadItem(number, first, whole);
        if (header) *header = first;
        while (FileEof(number) == 0) {
            std::int32_t read = kReadContinuation;
            ReadRecord(number, read);
            if (g.WorkString.empty()) break;
            StoredRecord r{g.WorkString, g.ExtensionValue4, {}};
            for (std::size_t i = 0; i < r.fields.size(); ++i) r.fields[i] = g.FieldValueArray[i];
            records.push_back(r);
        }
        FileClose(number);
        return records;
    }

    static void StartRun(char mode) {
        G().CurrentProcessorCode = static_cast<unsigned char>(mode);
        Dispatch('B');
    }
};

TEST_F(RunTest, RunFlagsFollowTheModeLetter) {
    struct Case {
        char mode;
        std::int32_t autoRun, listRun, reread, append, copy, answerFile, merge;
    } cases[] = {
        {'A', -1, 0, 0, 0, -1, -1, 0},  {'X', 0, -1, 0, 0, -1, -1, 0},
        {'R', 0, -1, -1, 0, 0, -1, 0},  {'H', 0, -1, -1, 0, 0, -1, 0},
        {'M', 0, -1, 0, -1, -1, 0, -1}, {'F', 0, -1, 0, -1, -1, 0, -1},
        {'E', 0, -1, 0, -1, -1, 0, 0},  {'c', 0, -1, 0, 0, -1, -1, 0},
        {'D', 0, 0, 0, 0, -1, 0, 0},
    };
    for (const auto& c : cases) {
        G().CurrentProcessorCode = static_cast<unsigned char>(c.mode);
        DataFileRunState r;
        SetRunFlags(r);
        EXPECT_EQ(c.autoRun, r.autoRun) << c.mode;
        EXPECT_EQ(c.listRun, r.listRun) << c.mode;
        EXPECT_EQ(c.reread, r.rereadRun) << c.mode;
        EXPECT_EQ(c.append, r.appendRun) << c.mode;
        EXPECT_EQ(c.copy, r.copyRun) << c.mode;
        EXPECT_EQ(c.answerFile, r.answerFileRun) << c.mode;
        EXPECT_EQ(c.merge, r.mergeRun) << c.mode;
    }
    // Unattended with receipt texts, the review modes write no copy.
    auto& g = G();
    g.ExchangeKind = 9;
    g.ReceiptTextOption = -1;
    g.CurrentProcessorCode = 'X';
    DataFileRunState r;
    SetRunFlags(r);
    EXPECT_EQ(0, r.copyRun);
}

TEST_F(RunTest, RunRewritesTheDataFileWithTheFlagsOfEachRecord) {
    StartRun('X');
    EXPECT_EQ("U ", G().ProgramChain);
    EXPECT_FALSE(Exists(copyFile));  // the copy took the data file's place
    std::string header;
    const auto records = Stored(&header);
    EXPECT_EQ("\"12/26/26\"", header);  // the header line is copied unchanged
    ASSERT_EQ(3u, records.size());
    const char* amounts[] = {"12.50", "7.00", "3.00"};
    const char* flags[] = {"R", "N", "R"};  // approved records are marked revised
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ("C1", records[i].code) << i;
        EXPECT_EQ(amounts[i], records[i].fields[2]) << i;
        EXPECT_EQ(flags[i], records[i].flag) << i;
    }
    EXPECT_EQ("5500000000000004", records[1].fields[0]);
    EXPECT_EQ(std::filesystem::perms::none,
              std::filesystem::status(root + dataFile).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all));
    // The held card gathered at once (no one to ask): its count is the held field.
    EXPECT_EQ("4111111111111111", records[2].fields[0]);
    EXPECT_EQ(" 0", records[2].fields[3]);
}

TEST_F(RunTest, PassesGoFromFiveStraightToEight) {
    auto& g = G();
    // Slots 4, 5 and 7 have files, read by passes 5, 6 and 8.
    g.DataFileLetters = "    BC D    ";
    const std::string one =
        "\"12/26/26\"\n" + RecordLines("C1", {"5500000000000004", "1225", "1.00"}, "A");
    for (const char* name : {"data/TSTB.000", "data/TSTC.000", "data/TSTD.000"}) Write(name, one);
    StartRun('X');
    dataFile = "data/TSTB.000";
    EXPECT_EQ("R", Stored().at(0).flag);
    dataFile = "data/TSTC.000";
    EXPECT_EQ(one, Read(dataFile));  // pass 6 never ran
    dataFile = "data/TSTD.000";
    EXPECT_EQ("R", Stored().at(0).flag);
}

TEST_F(RunTest, RunStoppedBeforeItsEndLeavesTheDataFileAndHTheRestCopied) {
    auto& g = G();
    g.AuthProcessorLetters[1] = 'd';  // the first record's processor hands it back through H
    StartRun('O');
    // The approved record goes to processing; the run stops there for now.
    ASSERT_EQ(0u, g.ProgramChain.rfind("2 1H", 0)) << g.ProgramChain;
    EXPECT_EQ(original, Read(dataFile));
    EXPECT_TRUE(Exists(copyFile));

    g.ProgramChain.erase(0, 2);
    g.ProgramChain.erase(0, 2);
    Dispatch('H');
    EXPECT_EQ(0u, g.ProgramChain.rfind("U ", 0)) << g.ProgramChain;
    EXPECT_FALSE(Exists(copyFile));
    const auto records = Stored();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ("12.50", records[0].fields[2]);
    EXPECT_EQ("7.00", records[1].fields[2]);
    EXPECT_EQ("N", records[1].flag);
    EXPECT_EQ("4111111111111111", records[2].fields[0]);
}

TEST_F(RunTest, RefusedRecordSentAgainKeepsEveryRecordInTheFile) {
    auto& g = G();
    Write(dataFile, "\"12/26/26\"\n" +
                        RecordLines("C1", {"5500000000000004", "1225", "7.00"}, "N") +
                        RecordLines("C1", {"5500000000000004", "1225", "8.00"}, "A"));
    g.AuthProcessorLetters[1] = 'd';
    // The clerk answers the question of message 176 (send the refused record again) with yes.
    KeyScript("Y");
    g.AnswerKeys = "YN";
    StartRun('B');
    ASSERT_EQ(0u, g.ProgramChain.rfind("2 1H", 0)) << g.ProgramChain;
    // The rest of the file went to the copy, which replaced the data file at once.
    EXPECT_FALSE(Exists(copyFile));
    const auto records = Stored();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("7.00", records[0].fields[2]);
    EXPECT_EQ("N", records[0].flag);
    EXPECT_EQ("8.00", records[1].fields[2]);
}

// At the keys with nothing typed the edit of each record is abandoned: the record goes back to
// the file as it was read, whatever the mode letter would otherwise change in it.
TEST_F(RunTest, AbandonedEditsGoBackToTheFileAsRead) {
    for (const char mode : {'C', 'X', 'O'}) {
        SCOPED_TRACE(mode);
        auto& g = G();
        Write(dataFile, original);
        LibraryRequest("");
        g.SwitchGPos = 0;  // keyboard operation, no key to come
        g.ProgramChain.clear();
        StartRun(mode);
        for (int step = 0; step < 5 && g.ProgramChain.rfind("CE1E", 0) == 0; ++step) {
            g.ProgramChain.erase(0, 4);
            Dispatch('E');
        }
        EXPECT_EQ(12, DispatchState().runPass);  // no further pass after an abandoned edit
        const auto records = Stored();
        ASSERT_EQ(3u, records.size());
        const char* amounts[] = {"12.50", "7.00", "3.00"};
        const char* flags[] = {"A", "N", "A"};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ("C1", records[i].code) << i;
            EXPECT_EQ(amounts[i], records[i].fields[2]) << i;
            EXPECT_EQ(flags[i], records[i].flag) << i;
        }
    }
}

TEST_F(RunTest, PassFileNamesByModeLetter) {
    auto& g = G();
    SetMessage(543, "FFF");
    SetMessage(544, "III");
    g.DataFileLetters = "AB" + std::string(10, ' ');
    struct Case {
        char mode;
        std::int32_t pass;
        std::string name;
    } cases[] = {
        {'I', 1, g.DataFileBase + "Y.III"},
        {'F', 1, g.DataFileBase + "Y.FFF"},
        {'L', 3, g.DataFileBase + "G.000"},
        {'X', 2, g.DataFileBase + "B.000"},
        {'X', 3, " "},
    };
    for (auto& c : cases) {
        g.CurrentProcessorCode = static_cast<unsigned char>(c.mode);
        std::int32_t flag = -1;
        SelectRunDataFile(c.pass, flag);
        EXPECT_EQ(c.name, RunState().passDataFile) << c.mode << c.pass;
        EXPECT_EQ(0, flag);
    }
}

TEST_F(RunTest, MissingDataFileEndsTheRunWithMessage161) {
    std::filesystem::remove(root + dataFile);
    StartRun('X');
    EXPECT_EQ("U ", G().ProgramChain);
    EXPECT_EQ(-1, G().CurrentProcessorCode);  // the run has ended
    EXPECT_FALSE(Exists(copyFile));
    EXPECT_FALSE(Exists(dataFile));
}

TEST_F(RunTest, HeldRecordsButTheFirstGoToTheCopyFile) {
    const std::string held = RecordLines("C1", {"4111111111111111", "1225", "1.00"}, "A") +
                             RecordLines("P0", {"4111111111111111", "1225", "2.00"}, "A") +
                             RecordLines("P0", {"4111111111111111", "1225", "3.00"}, "A");
    Write("data/hold.tmp", held);
    Str name = root + copyFile;
    std::int32_t mode = kOpenWrite, status = 0;
    FileOpen(name, mode, RunState().copyFileNumber, status);
    ASSERT_EQ(0, status);
    CopyHeldRecords(-1);
    FileClose(RunState().copyFileNumber);
    const std::string copied = Read(copyFile);
    EXPECT_EQ(RecordLines("P0", {"4111111111111111", "1225", "2.00"}, "A") +
                  RecordLines("P0", {"4111111111111111", "1225", "3.00"}, "A"),
              copied);
}

// The record as read, edited, and written back through RewriteFileRecord to a file.
struct RewriteTest : RunTest {
    std::int32_t number = 0;
    void Prepare(const std::string& code, const std::vector<std::string>& read,
                 const std::vector<std::string>& edited) {
        auto& g = G();
        Str name = root + "out.dat";
        std::int32_t mode = kOpenWrite, status = 0;
        FileOpen(name, mode, number, status);
        ASSERT_EQ(0, status);
        g.WorkString = code;
        g.AmountFieldIndex = 2;
        g.ThirdAmountFieldIndex = -1;
        g.FormFieldTotal = 4;
        for (std::size_t i = 0; i < 21; ++i) {
            RunState().fileFields[i] = i < read.size() ? read[i] : "";
            g.FieldValueArray[i] = i < edited.size() ? edited[i] : "";
        }
    }
    std::string Written() {
        FileClose(number);
        return Read("out.dat");
    }
};

TEST_F(RewriteTest, KeptStoredRecordIsWrittenAsReadAndGoesOnAsCT) {
    auto& g = G();
    g.CurrentProcessorCode = 'T';
    Prepare("CA", {"4111111111111111", "1225", "10.00"}, {"4111111111111111", "1225", "12.00"});
    g.ExtensionValue4 = "A";
    std::int32_t write = -1, extra = 0, keep = -1, approved = -1, amount = 0, result = 0,
                 deleted = 0, second = 0;
    RewriteFileRecord(write, number, extra, keep, approved, amount, result, deleted, second);
    EXPECT_EQ(RecordLines("CA", {"4111111111111111", "1225", "10.00"}, "").substr(0, 60),
              Written().substr(0, 60));
    EXPECT_EQ("CT", g.WorkString);
    EXPECT_EQ("12.00", g.FieldValueArray[2]);  // the transaction keeps its edit
}

TEST_F(RewriteTest, ChangeMaskMarksChangedFieldsButNeverTheFirst) {
    auto& g = G();
    g.CurrentProcessorCode = 'B';
    Prepare("C1", {"4111", "1225", "10.00", "", "0"}, {"5500", "1225", "12.00", "0", "0"});
    // Field 4, after the last field in use, is the mask; it is rebuilt when not all blank.
    std::int32_t write = 0, extra = -1, keep = 0, approved = 0, amount = 0, result = 0, deleted = 0,
                 second = 0;
    RewriteFileRecord(write, number, extra, keep, approved, amount, result, deleted, second);
    EXPECT_EQ("0110", g.FieldValueArray[4]);  // fields 2 and 3 changed; field 0 is not marked
    EXPECT_EQ("", Written());                 // no write flag: nothing written
}

// The hold question 142 asked of a clerk at the keys: yes holds, no abandons, Esc gathers.
TEST_F(RunTest, HoldQuestionFollowsTheClerksAnswer) {
    struct Case {
        const char* keys;
        const char* chain;
        std::int32_t pass, held;
    } cases[] = {
        {"Y", "2 ", 1, 1},     // yes: held, then (no further answer) gathered and sent on
        {"N", "U ", 12, 0},    // no: the transaction is abandoned, no further pass
        {"\x1b", "2 ", 1, 0},  // Esc: holding stops, the transaction goes on
    };
    for (const auto& c : cases) {
        auto& g = G();
        g.ProgramChain.clear();
        DispatchState().runPass = 1;
        LibraryRequest("\"C1\",\"4111111111111111\",\"1225\",\"12.50\"");
        g.CardRangeFlag = 1;
        KeyScript(c.keys);
        g.AnswerKeys = "YN";
        Dispatch();
        EXPECT_EQ(c.chain, g.ProgramChain) << c.keys;
        EXPECT_EQ(c.pass, DispatchState().runPass) << c.keys;
        EXPECT_EQ(c.held, DispatchState().heldCount) << c.keys;
        if (c.held != 0) {
            // The gathered transaction is the held one, with the count in its last field.
            EXPECT_EQ("4111111111111111", g.FieldValueArray[0]);
            EXPECT_EQ(" 1", g.FieldValueArray[static_cast<std::size_t>(g.FormFieldTotal - 1)]);
        }
        std::int32_t script = kKeyScriptFileNumber;
        FileClose(script);
        g.KeyScriptPlay = 0;
        g.EntryScreenFlag = 0;
    }
}

}  // namespace
}  // namespace zov::testing
