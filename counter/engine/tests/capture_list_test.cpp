// One step of the walk of a host capture list against the own transaction file.
#include "program/capture_list.h"

#include <cstdio>

#include "files_test_support.h"
#include "record/field_values.h"
#include "record/record_line.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

using testing::FilesTest;

struct CaptureListTest : FilesTest {
    std::int32_t flag3 = 0, heading = 0, approval = 0, form = 0, reply = -1, own = 0, flag9 = 0,
                 flag10 = 0, count = 0, end = 0;
    Str output, list;

    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.DataFileBase = root + "DATA";
        g.AmountFieldIndex = 4;
        g.ListProcessorCode = 'x';
        output = root + "OUT.TXT";
        list = root + "LIST.TXT";
    }
    void OpenOwn(const std::string& bytes) {
        Write("OWN.TXT", bytes);
        Str name = root + "OWN.TXT";
        std::int32_t mode = kOpenRead, status = 0;
        FileOpen(name, mode, own, status);
        ASSERT_EQ(status, 0);
    }
    void Step() {
        CaptureListStep(output, list, flag3, heading, approval, form, reply, own, flag9, flag10,
                        count, end);
    }
};

// "CTR" at 1-3, filler to 26, from 27 the account and the amount.
const std::string kCtrLine = "CTR" + std::string(23, '-') + "000123456789/00012345";

TEST_F(CaptureListTest, CtrFieldsOfTheLine) {
    Str account, amount;
    ASSERT_TRUE(CaptureCtrFields(kCtrLine, 0, account, amount));
    EXPECT_EQ(account, "123456789");
    EXPECT_EQ(amount, "000123.45");
    EXPECT_FALSE(CaptureCtrFields("CTR" + std::string(23, '-') + "0001234", 0, account, amount));
}

TEST_F(CaptureListTest, UnmatchedOwnRecordsAreCopiedAndLineMakesNewRecord) {
    Write("LIST.TXT", "NOT A CTR LINE\n" + kCtrLine + "\n");
    // The own records as the close appended them, one line each.
    OpenOwn(
        "\"C1\",\"\",\"\",\"999\",\"2512\",\"1.00\"\n"
        "\"C1\",\"\",\"\",\"888\",\"2512\",\"2.00\"\n");
    // The first own record is pending, as the caller leaves it.
    std::int32_t mode = kReadReplace;
    ReadRecord(own, mode);
    ASSERT_EQ(G().WorkString, "C1");
    Step();
    EXPECT_EQ(end, 0);
    EXPECT_EQ(heading, -1);
    const std::string copied = Read("OUT.TXT");
    EXPECT_NE(copied.find("\"999\""), std::string::npos);
    EXPECT_NE(copied.find("\"888\""), std::string::npos);
    auto& g = G();
    EXPECT_EQ(g.WorkString, "C1");
    EXPECT_EQ(g.FieldValueArray[2], "123456789");
    EXPECT_EQ(g.FieldValueArray[4], "000123.45");
    EXPECT_EQ(g.CardTypeSlot, 3);
    EXPECT_EQ(g.ProcessorLetter, "x");
    EXPECT_EQ(g.ExtensionValue4.substr(1), "00012345");
    const std::string stored = Read("DATAA.000");
    EXPECT_NE(stored.find("\"123456789\""), std::string::npos);
}

TEST_F(CaptureListTest, MatchingOwnRecordIsTaken) {
    Write("LIST.TXT", kCtrLine + "\n");
    OpenOwn("");
    G().WorkString = "C4";
    G().FieldValueArray[2] = "123456789";
    G().FieldValueArray[4] = "123.45";
    Step();
    EXPECT_FALSE(Exists("OUT.TXT"));
    EXPECT_EQ(G().WorkString, "C4");
    EXPECT_NE(Read("DATAA.000").find("\"C4\""), std::string::npos);
}

TEST_F(CaptureListTest, FormCLineForLetterD) {
    G().ProcessorLetter1 = 'd';
    G().DataFileLetters = "VVVVVVVVVVVV";
    form = -1;
    std::string line = "C " + std::string("KEY0000000000001") + std::string(7, ' ') +
                       "4111111111111111" + "0001234" + "1225" + "REPLY TEXT";
    ASSERT_EQ(line.substr(48, 4), "1225");
    Write("LIST.TXT", line + "\n");
    OpenOwn("");
    Step();
    auto& g = G();
    EXPECT_EQ(g.FieldValueArray[3], "2512");
    EXPECT_EQ(g.FieldValueArray[0], "KEY0000000000001");
    EXPECT_EQ(g.FieldValueArray[4], "00012.34");
    EXPECT_EQ(g.ExtensionValue3, "REPLY TEXT");
    // The letter of the slot that the account check found; a blank there is "C".
    Str letter = StrMid(g.DataFileLetters, g.CardTypeSlot + 1, 1);
    if (letter.empty() || letter == " ") letter = "C";
    EXPECT_TRUE(Exists("DATA" + letter + ".000"));
}

TEST_F(CaptureListTest, BothEndedShowsMessageUnlessAFlagIsSet) {
    SetMessage(163, "CAPTURE LIST DONE");
    G().TraceLevel = 1;  // the message line goes to standard output
    G().EntryScreenFlag = -1;
    for (std::int32_t f : {0, -1}) {
        Write("LIST.TXT", "");
        OpenOwn("");
        G().WorkString.clear();
        flag9 = f;
        ::testing::internal::CaptureStdout();
        Step();
        std::fflush(stdout);
        const std::string shown = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(end, -1);
        EXPECT_EQ(shown.find("CAPTURE LIST DONE") != std::string::npos, f == 0) << f;
        Str none;
        std::int32_t status = 0;
        Str lineOut;
        FileReadNextLine(none, status, lineOut);  // close the list reader
        FileClose(own);
    }
}

TEST_F(CaptureListTest, AnEndedListTakesNoOwnRecordButCopiesTheRest) {
    G().ProcessorLetter1 = '9';  // a prefix of nine: any account would match a line
    Write("LIST.TXT", "");
    OpenOwn("\"C1\",\"\",\"\",\"888\",\"2512\",\"2.00\"\n");
    G().WorkString = "C1";
    G().FieldValueArray.fill(Str());
    G().FieldValueArray[2] = "999";
    Step();
    EXPECT_EQ(end, -1);
    const std::string copied = Read("OUT.TXT");
    EXPECT_NE(copied.find("\"999\""), std::string::npos) << copied;
    EXPECT_NE(copied.find("\"888\""), std::string::npos) << copied;
    EXPECT_FALSE(Exists("DATAA.000")) << "nothing was taken";
}

TEST_F(CaptureListTest, RecordThatCannotBeStoredIsNotApproved) {
    Write("LIST.TXT", kCtrLine + "\n");
    OpenOwn("");
    G().DataFileBase = root + "no-such-dir/DATA";
    approval = -1;
    Step();
    EXPECT_EQ(approval, 0);
}

}  // namespace
}  // namespace zov
