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

// A data-file line pair (main line, second line) as the engine writes it; the second line holds
// the stored host reply and the flag text.
std::string RecordLines(const std::string& code, const std::vector<std::string>& fields,
                        const std::string& flag, const std::string& reply = "APPROVED") {
    std::string line = "\"" + code + "\"";
    for (std::size_t i = 0; i < 21; ++i)
        line += ",\"" + (i < fields.size() ? fields[i] : "") + "\"";
    return line + "\r\n\"\",\"\",\"" + reply + "\",\"" + flag + "\",\"\",\"\"\r\n";
}

struct RunTest : DispatchTest {
    std::string dataFile, copyFile, original;

    void SetUp() override {
        DispatchTest::SetUp();
        auto& g = G();
        Menus(
            {{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT CMz |", "Void|aSC4 VOID,ACT EXP AMT CMz |"}},
            {{"C1", 0, 1}, {"C4", 0, 2}});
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
        // Stored sales ("C4"), the second one refused.
        original = "\"12/26/26\"\r\n" +
                   RecordLines("C4", {"5500000000000004", "1225", "12.50"}, "A") +
                   RecordLines("C4", {"5500000000000004", "1225", "7.00"}, "N") +
                   RecordLines("C4", {"4111111111111111", "1225", "3.00"}, "A");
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
    // The approved sales are marked revised; the refused one is not taken. The set-up of the
    // first leaves the request's fields, which the last is matched with, as they were.
    const char* flags[] = {"R", "N", "R"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ("C4", records[i].code) << i;
        EXPECT_EQ(amounts[i], records[i].fields[2]) << i;
        EXPECT_EQ(flags[i], records[i].flag) << i;
    }
    EXPECT_EQ("5500000000000004", records[1].fields[0]);
    EXPECT_EQ(std::filesystem::perms::none,
              std::filesystem::status(root + dataFile).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all));
    EXPECT_EQ("4111111111111111", records[2].fields[0]);
    EXPECT_EQ("", records[1].fields[3]);
    for (const auto& record : records) EXPECT_EQ("1225", record.fields[1]);  // as stored, MMYY
}

// Mode "C" takes only approved stored sales; every record it does not take goes back as read,
// although the selection left each of them marked approved.
TEST_F(RunTest, ModeCStoresOnlyTheSaleItTookAsChanged) {
    const std::string sale = RecordLines("C4", {"5500000000000004", "1225", "12.50"}, "A");
    const std::string others[] = {RecordLines("C1", {"5500000000000004", "1225", "12.50"}, "A"),
                                  RecordLines("C4", {"5500000000000004", "1225", "12.50"}, "N")};
    Write(dataFile, "\"12/26/26\"\r\n" + others[0] + sale + others[1]);
    StartRun('C');
    EXPECT_FALSE(Exists(copyFile));
    const auto records = Stored();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ("CO", records[1].code);
    EXPECT_EQ("1225", records[1].fields[1]);  // the expiry as stored
    const std::string text = Read(dataFile);
    EXPECT_EQ(0u, text.find("\"12/26/26\"\r\n" + others[0])) << text;
    EXPECT_EQ(text.size() - others[1].size(), text.rfind(others[1])) << text;
}

// What the selection reads and passes over (a held "P" record under the skip flag, a code the
// code list does not know) stays in the file with every other record, in its place. The sales
// taken keep their expiry as stored, whichever order it is in.
TEST_F(RunTest, RecordsPassedOverStayInTheFileByteForByte) {
    const std::string text = "\"12/26/26\"\r\n" +
                             RecordLines("P0", {"4111111111111111", "1225", "1.00"}, "A") +
                             RecordLines("C1", {"5500000000000004", "1225", "2.00"}, "A") +
                             RecordLines("C9", {"5500000000000004", "2512", "2.00"}, "A") +
                             RecordLines("C1", {"5500000000000004", "2512", "2.00"}, "A") +
                             RecordLines("C1", {"5500000000000004", "925", "2.00"}, "A") +
                             RecordLines("P0", {"4111111111111111", "1225", "4.00"}, "A");
    Write(dataFile, text);
    DispatchState().scratchSkip = -1;
    StartRun('B');
    EXPECT_FALSE(Exists(copyFile));
    EXPECT_EQ(text, Read(dataFile));
}

// An automatic "R" run lists the status text of each record it takes on the report printer.
TEST_F(RunTest, AutomaticReportRunListsEachStatusText) {
    auto& g = G();
    SetMessage(10, "DATE");
    SetMessage(11, "TIME");
    SetMessage(77, "PAGE");
    g.TodayText = "12-26-2026";
    g.PrinterSetting = root + "LIST.PRN";
    g.ReportToPrinter = -1;
    Write("data/R.DAT",
          RecordLines("C4", {"5500000000000004", "1225", "12.50"}, "A", "APPROVED 123456"));
    // The run as the set-up hands it over: automatic, its file open, no further pass.
    g.CurrentProcessorCode = 'R';
    auto& s = DispatchState();
    SetRunFlags(RunState());
    s.fileRun = -1;
    RunState().autoRun = -1;
    RunState().listRun = 0;
    s.passState = 1;
    s.runPass = 12;
    Str name = root + "data/R.DAT";
    std::int32_t mode = kOpenRead, status = 0;
    FileOpen(name, mode, s.runFileNumber, status);
    ASSERT_EQ(0, status);
    Dispatch('E');
    const std::string margin(10, ' ');
    EXPECT_EQ(margin + "\r\n     DATE:12-26-2026 TIME:10:00:00 PAGE: 1\r\n" + margin + "\r\n" +
                  std::string(20, ' ') + "APPROVED 123456\r\n\x0c",
              Read("LIST.PRN"));
    // The record stays as it was read.
    EXPECT_EQ("5500000000000004", g.FieldValueArray[0]);
    EXPECT_EQ("12.50", g.FieldValueArray[2]);
    EXPECT_EQ("C4", RunState().recordCode);
}

TEST_F(RunTest, ResetEntryMarksTheRecordApproved) {
    RunState().recordApproved = 0;
    Dispatch('P');
    EXPECT_EQ(-1, RunState().recordApproved);
}

// A referral refused in mode "X" on a form with an "Apv" field: the clerk re-enters the record,
// which comes back as processed and takes the interpreted reply as its approval.
TEST_F(RunTest, ReferralInModeXComesBackAsAProcessedRecord) {
    auto& g = G();
    Menus({{"Credit|C|", "Void|aSC4 VOID,ACT EXP AMT Apv |"}}, {{"C4", 0, 1}});
    SetMessage(609, "REFERRAL");
    g.HoldRecordsOption = 0;
    g.SwitchGPos = 0;  // keyboard operation
    // The run's current record, refused by the host after its processing.
    g.CurrentProcessorCode = 'X';
    auto& s = DispatchState();
    SetRunFlags(RunState());
    s.fileRun = -1;
    RunState().runCode = "C4";
    RunState().recordCode = "C4";
    RunState().recordTaken = -1;
    RunState().recordApproved = 0;  // refused
    g.WorkString = "C4";
    std::int32_t form = kFormByCode;
    EntryFormRun(form);
    ASSERT_NE(-1, CodeListIndex("Apv"));
    g.FieldValueArray[0] = "5500000000000004";
    g.FieldValueArray[1] = "2512";
    g.FieldValueArray[2] = "12.50";
    s.keptStatusText = "AB1234 REFERRAL";
    g.ExtensionValue3 = s.keptStatusText;
    g.ExtensionValue3Length = static_cast<std::int32_t>(g.ExtensionValue3.size());
    KeyScript("\r\r\r\r");  // the clerk confirms the fields
    Dispatch('A');
    EXPECT_EQ(1, s.reEntryFlag);
    EXPECT_EQ(-1, RunState().autoRun);
    EXPECT_EQ(0, s.passState);
    EXPECT_EQ(0u, g.ProgramChain.rfind("2H", 0)) << g.ProgramChain;
    EXPECT_EQ("C4", g.WorkString);
    bool approval = false;
    for (std::int32_t i = 3; i < g.FormFieldTotal && i < 21; ++i)
        approval = approval || g.FieldValueArray[static_cast<std::size_t>(i)] == "AB1234";
    EXPECT_TRUE(approval) << g.FormFieldTotal;
}

// Mode "H" walks the monthly files of each card-type position over the request's date range and
// only then goes on to the next position.
TEST_F(RunTest, HistoryRunWalksTheMonthsOfTheRange) {
    auto& g = G();
    g.DataFileLetters = " B" + std::string(10, ' ');
    g.FieldBackupCopy[0] = "12-15-2027";
    g.FieldBackupCopy[1] = "02-03-2028";
    const std::string month = "\"12/26/26\"\r\n" + RecordLines("C4", {"5500000000000004"}, "A");
    Write("data/TSTB.712", month);
    Write("data/TSTB.802", month);
    StartRun('H');
    EXPECT_EQ(-1, RunState().runOpened);
    EXPECT_EQ(root + "data/TSTB.802", RunState().dataPath);  // the last month with a file
    EXPECT_EQ(0, RunState().passFlag);                       // the walk has ended
    EXPECT_EQ("12-15-2027", g.FieldBackupCopy[0]);           // and given the range back
    EXPECT_EQ("02-03-2028", g.FieldBackupCopy[1]);
    EXPECT_EQ(month, Read("data/TSTB.712"));
}

TEST_F(RunTest, PassesGoFromFiveStraightToEight) {
    auto& g = G();
    // Slots 4, 5 and 7 have files, read by passes 5, 6 and 8.
    g.DataFileLetters = "    BC D    ";
    const std::string one =
        "\"12/26/26\"\r\n" + RecordLines("C4", {"5500000000000004", "1225", "1.00"}, "A");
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
    Write(dataFile, "\"12/26/26\"\r\n" +
                        RecordLines("C1", {"5500000000000004", "1225", "7.00"}, "N") +
                        RecordLines("C1", {"5500000000000004", "1225", "8.00"}, "A"));
    g.AuthProcessorLetters[1] = 'd';
    // The clerk answers the question of message 176 (send the refused record again) with yes.
    KeyScript("Y");
    g.AnswerKeys = "YN";
    g.AnswerText = "Y KEPT";
    StartRun('B');
    ASSERT_EQ(0u, g.ProgramChain.rfind("2 1H", 0)) << g.ProgramChain;
    EXPECT_EQ("Y KEPT", g.AnswerText);  // the review clears its own answer, not the caller's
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
            EXPECT_EQ("C4", records[i].code) << i;
            EXPECT_EQ(amounts[i], records[i].fields[2]) << i;
            EXPECT_EQ(flags[i], records[i].flag) << i;
        }
    }
}

// The single-file modes read the file their letter names; none of them finds "no transactions".
TEST_F(RunTest, SingleFileModesReadTheFileTheirLetterNames) {
    auto& g = G();
    SetMessage(513, "DLN");
    SetMessage(522, "MLS");
    g.SetBaseName = root + "data/VANDRELL.";
    g.InboundFileName = root + "data/INBOUND.TXT";
    const std::string records = RecordLines("C1", {"5500000000000004", "1225", "1.00"}, "A") +
                                RecordLines("C1", {"5500000000000004", "1225", "2.00"}, "A");
    struct Case {
        char mode;
        const char* file;
    } cases[] = {{'V', "data/VANDRELL.DLN"}, {'M', "data/VANDRELL.MLS"}, {'E', "data/INBOUND.TXT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Write(c.file, records);
        LibraryRequest("");
        g.ProgramChain.clear();
        StartRun(c.mode);
        EXPECT_EQ(-1, RunState().runOpened);  // a pass was opened: no message 161
        EXPECT_EQ(root + c.file, RunState().dataPath);
        EXPECT_FALSE(Exists(copyFile));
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

// A reread run takes every stored sale of its file in its first pass and leaves the file as it
// was: the held record before them is passed over, and no record gets defaults or its expiry
// turned round.
TEST_F(RunTest, RereadRunTakesEveryStoredSaleInItsFirstPass) {
    auto& g = G();
    SetMessage(538, "RPT");
    g.SetBasePath = root + "data/VANDRELL.";
    const std::string text = "\"12/26/26\"\r\n" +
                             RecordLines("P0", {"4111111111111111", "1227", "1.00"}, "A") +
                             RecordLines("C1", {"5500000000000004", "1227", "12.50"}, "A") +
                             RecordLines("C1", {"4111111111111111", "0328", "7.00"}, "A") +
                             RecordLines("C1", {"5500000000000004", "1227", "3.00"}, "A");
    Write("data/VANDRELL.RPT", text);
    StartRun('R');
    EXPECT_EQ(-1, RunState().runOpened);
    EXPECT_EQ(3, RunState().takenCount);
    EXPECT_EQ(1, DispatchState().runPass) << "the run's one file is read once";
    EXPECT_EQ(text, Read("data/VANDRELL.RPT"));
    EXPECT_FALSE(Exists(copyFile));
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
