// The day change of the data files: stamps, the settlement decision, the day-end marker, the
// month-end rewrite and the notice of a due settlement.
#include "entry/auto_settle.h"

#include <sys/stat.h>

#include <array>

#include "dispatch_test_support.h"
#include "record/screen_frame.h"
#include "shared/scramble.h"
#include "win32/clock.h"

namespace zov::testing {
namespace {

std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\r\n";
}

// A sale of the amount, approved, as the data file holds it (main and continuation line).
std::string Sale(const std::string& amount, const std::string& flags = "") {
    std::vector<std::string> main = {"C1", "4111111111111111", "1299", amount};
    main.resize(22);
    return Quoted(main) + Quoted({"12-25-2026", "10:00:00", "APPROVED 1", flags, "", ""});
}

constexpr const char* kFile = "data/VANV.000";  // the data file of slot 0, processor "V"

struct AutoSettleTest : DispatchTest {
    std::vector<std::string> shown;
    void SetUp() override {
        DispatchTest::SetUp();
        SetMessage(kMsgDayChangeKey, "DAY");
        SetMessage(kMsgSettleListSlots, "W");
        SetMessage(kMsgPlainWorkName, "WRK");
        SetMessage(kMsgArchiveWorkName, "ARW");
        SetMessage(kMsgTotalsExtension, ".TOT");
        SetMessage(kMsgSettleDueNotice, "SETTLEMENT DUE");
        SetMessage(kMsgSettleDueNoData, "SETTLEMENT DUE, NO NOTICE FILE");
        SetMessage(kMsgPendingNoticeFile, "NTC");
        SetMessage(321, "C1");  // sales group 1, voids group 4
        SetMessage(324, "C2");
        auto& g = G();
        g.AuthProcessorLetters.fill('X');  // replies "APPROVED ..." are approvals
        g.DataFileLetters = "V";
        g.SettleProcessorLetters[0] = 'V';
        g.DataFileBase = "VAN";  // in the data directory
        g.PointZeros = ".000";
        g.ExtensionSep = ".";
        g.TodayText = "12-26-2026";
        g.SettleHour = 3;
        g.EntryScreenFlag = -1;
        g.WorkString = "C1";
        StoreFormatSetting(24, "0000");
        StoreFormatSetting(25, "2359");
        std::filesystem::create_directories(root + "data");
        SetEntryScreenRecorder([this](const Str& text, std::int32_t, std::int32_t column) {
            if (column == -1) shown.push_back(text);
        });
    }
    void TearDown() override {
        SetEntryScreenRecorder(nullptr);
        DispatchTest::TearDown();
    }
};

TEST_F(AutoSettleTest, StampsOfEachDay) {
    struct Case {
        const char* name;
        std::string before, after;
        std::int32_t state;
    } cases[] = {
        // Today's stamp: the file is left alone, whatever it holds.
        {"today", "\"12-26-2026\"\r\n" + Sale("1.00"), "\"12-26-2026\"\r\n" + Sale("1.00"), 0},
        // Only yesterday's stamp: renewed, no listing.
        {"stamp only", "\"12-25-2026\"\r\n", "\"12-26-2026\"\r\n", 0},
        // A new day with sales of this month: a settlement is due; the file stays as it is.
        {"new day", "\"12-25-2026\"\r\n" + Sale("1.00"), "\"12-25-2026\"\r\n" + Sale("1.00"), -1},
        // A new month: the file is begun again under today's stamp with all its records.
        {"new month", "\"11-30-2026\"\r\n" + Sale("1.00"), "\"12-26-2026\"\r\n" + Sale("1.00"), -1},
        // No file: it is begun.
        {"missing", "", "\"12-26-2026\"\r\n", 0},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(root + kFile);
        if (!c.before.empty()) Write(kFile, c.before);
        G().AutoSettleState = 7;
        AutoSettleCheck();
        EXPECT_EQ(c.after, Read(kFile)) << c.name;
        EXPECT_EQ(c.state, G().AutoSettleState) << c.name;
        EXPECT_EQ("C1", G().WorkString) << c.name;
        EXPECT_EQ(-1, G().EntryScreenFlag) << c.name;
        EXPECT_FALSE(Exists("data/VANV.WRK")) << c.name;
    }
}

TEST_F(AutoSettleTest, ADayEndMarkerClosesTheDayAndItsRecordsGoToTheMonthlyFile) {
    auto& g = G();
    g.SettleHour = -1;  // no working hour: the slot's letter is listed for the day-end marker
    g.SettleProcessorLetters[0] = 'W';
    Write(kFile, "\"12-25-2026\"\r\n" + Sale("1.00") + Sale("2.00", "A").replace(0, 4, "\"C4\""));
    AutoSettleCheck();
    EXPECT_EQ(0, g.AutoSettleState);
    const std::string kept = Read(kFile);
    EXPECT_EQ(0u, kept.find("\"12-26-2026\"\r\n\"C4\"")) << kept;  // the open record stays
    const std::string month = Read("data/VANV.612");
    EXPECT_NE(std::string::npos, month.find("\"C1\"")) << month;
    EXPECT_NE(std::string::npos, month.find("\"ST\"")) << month;
    EXPECT_NE(std::string::npos, month.find("OK AUTO")) << month;
    EXPECT_EQ(std::string::npos, month.find("\"C4\"")) << month;
    // The file as it was before the rollover stays under the archive work name.
    const std::string old = Read("data/VANV.ARW");
    EXPECT_EQ(0u, old.find("\"12-25-2026\"\r\n" + Sale("1.00"))) << old;
    EXPECT_NE(std::string::npos, old.find("OK AUTO")) << old;
    EXPECT_FALSE(Exists("data/VANV.WRK"));
}

// The debit slot's processor letter is the set file's slot-5 letter: "r" with setup code "r"
// closes its day without a marker.
TEST_F(AutoSettleTest, TheDebitSlotLetterOfTheSetFileDecidesTheDayEndMarker) {
    auto& g = G();
    for (const auto& [letter, marked] : {std::pair{'r', false}, std::pair{'Q', true}}) {
        SCOPED_TRACE(letter);
        std::filesystem::remove_all(root + "data");
        std::filesystem::create_directories(root + "data");
        g.SettleHour = -1;
        g.DataFileLetters = "     V";  // slot 5 only
        g.SettleProcessorLetters[5] = 'W';
        g.ProcessorLetter1 = 'r';
        g.ProcessorLetter2 = letter;
        Write(kFile, "\"12-25-2026\"\r\n" + Sale("1.00"));
        AutoSettleCheck();
        std::string all;
        for (const auto& f : std::filesystem::directory_iterator(root + "data"))
            all += Read("data/" + f.path().filename().string());
        EXPECT_EQ(marked, all.find("OK AUTO") != std::string::npos) << all;
    }
}

TEST_F(AutoSettleTest, TheSwitchRearmsAndTellsTheClerkOfADueSettlement) {
    auto& g = G();
    Write(kFile, "\"12-25-2026\"\r\n" + Sale("1.00"));
    std::int32_t rearm = 0;
    g.AutoSettleState = 1;
    AutoSettleSwitch(rearm);
    EXPECT_EQ(-1, g.AutoSettleState);

    std::int32_t ask = 2;
    AutoSettleSwitch(ask);
    EXPECT_EQ(1, g.AutoSettleState);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("SETTLEMENT DUE, NO NOTICE FILE", shown[0]);

    Write("VANDRELL.NTC", "pending\n");  // the file -535
    g.AutoSettleState = -1;
    AutoSettleSwitch(ask);
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ("SETTLEMENT DUE", shown[1]);
    EXPECT_EQ(2, ask);

    AutoSettleSwitch(ask);  // nothing once the clerk was told
    EXPECT_EQ(2u, shown.size());
}

TEST_F(AutoSettleTest, TheMonthOfADayFirstDateIsItsMonth) {
    win32::clock::use_manual({2027, 2, 5, 10, 0, 0, 5});
    StoreFormatSetting(30, "1");  // day first: 05-02-2027
    Write(kFile, "\"05-02-2027\"\n");
    AutoSettleCheck();
    EXPECT_EQ(".702", G().MonthSuffix);
}

TEST_F(AutoSettleTest, AMonthEndKeepsTheArchiveJustWrittenAndDeletesOnlyAnOlderMonth) {
    win32::clock::use_manual({2027, 2, 1, 10, 0, 0, 1});
    auto& g = G();
    g.TodayText = "02-01-2027";
    for (const std::int32_t keep : {1, 10}) {
        SCOPED_TRACE(keep);
        g.MerchantField5Value = keep;  // merchant line field 5
        Write("data/VANV.802", "old\n");
        Write("data/VANV.702", "archive\n");
        Write(kFile, "\"01-31-2027\"\n" + Sale("1.00"));
        std::int32_t mode = 0;
        Str name = "VANV.000";  // in the data directory
        ApplyStoredAnswers(mode, name);
        EXPECT_EQ(keep == 1, !Exists("data/VANV.802"));
        EXPECT_TRUE(Exists("data/VANV.702"));
    }
}

// The archive takes the records in the data file's stored form; with archive scrambling on, a
// record whose field 2 or 3 is long enough to be scrambled goes out scrambled, as the writer
// gives it.
TEST_F(AutoSettleTest, TheArchiveTakesRecordsAsStoredAndScramblesWhatTheWriterWould) {
    auto& g = G();
    const std::string plain = Sale("1.00"), wide = Sale("123456789.00");
    for (const std::int32_t scramble : {0, -1}) {
        SCOPED_TRACE(scramble);
        g.ScrambleArchiveSwitch = scramble;
        g.TraceLevel = 0;
        std::filesystem::remove(root + "data/VANV.612");
        Write(kFile, "\"12-25-2026\"\r\n" + plain + wide);
        std::int32_t mode = -1;
        Str name = "VANV.000";  // in the data directory
        ApplyStoredAnswers(mode, name);
        const std::string month = Read("data/VANV.612");
        EXPECT_EQ(0u, month.find(plain)) << month;
        EXPECT_EQ(scramble == 0, month.find(wide) != std::string::npos) << month;
        EXPECT_EQ(scramble != 0, month.find("\"eE") != std::string::npos) << month;
        EXPECT_EQ("\"12-26-2026\"\r\n", Read(kFile));
    }
}

TEST_F(AutoSettleTest, FilesOfTheRolloverAreTheOwnersOnly) {
    auto& g = G();
    g.SettleHour = -1;
    g.SettleProcessorLetters[0] = 'W';
    Write(kFile, "\"12-25-2026\"\n" + Sale("1.00"));
    std::filesystem::permissions(root + kFile, std::filesystem::perms(0644));
    AutoSettleCheck();
    for (const char* file : {kFile, "data/VANV.612", "data/VANV.ARW"}) {
        struct stat st {};
        ASSERT_EQ(0, ::stat((root + file).c_str(), &st)) << file;
        EXPECT_EQ(0600u, st.st_mode & 0777) << file;
    }
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

// The copy of a rollover as a read and write of each record in full: the open records to the
// current file, the others to the archive, each as it was read where the writer gives the same
// bytes.
void CopyRecordByRecord(const Str& file, std::int32_t current, std::int32_t archive) {
    auto& g = G();
    Str name = file;
    std::int32_t mode = kOpenRead, in = 0, status = 0;
    FileOpen(name, mode, in, status);
    ASSERT_EQ(0, status);
    Str stamp;
    std::int32_t item = 1;
    FileReadItem(in, stamp, item);
    while (FileEof(in) == 0) {
        std::int32_t read = kReadContinuation;
        ReadRecord(in, read);
        if (g.WorkString.empty() && g.FieldValueArray[0].empty()) continue;
        const Str& code = g.WorkString;
        const bool open = (code == "GA" || code == "C4" || code == "CA") &&
                          (g.ExtensionValue4.empty() || g.ExtensionValue4[0] == 'A' ||
                           g.ExtensionValue4[0] == 'C');
        std::int32_t target = open ? current : archive, extension = -1;
        std::int32_t scramble = !open && g.TraceLevel == 0 && g.ScrambleArchiveSwitch != 0;
        const bool asRead = scramble == 0 || !ScramblingChangesRecord();
        if (!(asRead && WriteRecordAsRead(target, RecordReadNumber())))
            WriteRecord(target, extension, scramble);
    }
    FileClose(in);
}

struct RecordLeft {
    Str code;
    std::array<Str, 27> fields;
    Str e1, e2, e3, e4, e5, e6;
    std::int32_t e3Length = 0;
    bool operator==(const RecordLeft&) const = default;
};
RecordLeft TheRecord() {
    const auto& g = G();
    return {g.WorkString,      g.FieldValueArray, g.ExtensionValue1,
            g.ExtensionValue2, g.ExtensionValue3, g.ExtensionValue4,
            g.ExtensionValue5, g.ExtensionValue6, g.ExtensionValue3Length};
}

// Every kind of line a data file may hold goes to the same file in the same bytes as a read and
// write of each record in full gives, and the record left behind is the one that leaves.
TEST_F(AutoSettleTest, TheArchiveCopyGivesWhatAFullReadAndWriteOfEachRecordGives) {
    auto& g = G();
    std::vector<std::string> empty(22);
    Str wholeLine;
    std::int32_t key = 0;
    StrScrambleHex(wholeLine, key, "\"C1\",\"4111111111111111\",\"1299\",\"3.00\"");
    std::vector<std::string> scrambledCard = {"C1", "4111", "1299", "eE0102030405060708090A"};
    scrambledCard.resize(22);
    std::vector<std::string> binary = {"C1", "4111111111111111", "1299", "4.00"};
    binary.resize(22);
    const std::string approved = Quoted({"12-25-2026", "10:00:00", "APPROVED 1", "", "", ""});
    const std::string body =
        Sale("1.00") + Sale("2.00", "A").replace(1, 2, "GA") +
        Sale("3.00", "X").replace(1, 2, "C4") +
        "C1,4111,1299,2.00\r\n12-25-2026,10:00:00,APPROVED 2,,,\r\n" + Quoted(scrambledCard) +
        approved + Quoted(binary) +
        Quoted({"12-25-2026", "10:00:00", "APPROVED 3", "", "0102030405060708090a0b", ""}) +
        Quoted(empty) + Quoted({"", "", "", "", "", ""}) + wholeLine + "\r\n" + approved +
        Sale("123456789.00") + "\r\n" + Sale("5.00");
    const std::string endings[] = {Sale("6.00"),
                                   Sale("7.00").substr(0, Sale("7.00").find('\n') + 1),
                                   Sale("8.00", "A").replace(1, 2, "GA")};
    for (const std::int32_t scramble : {0, -1}) {
        for (const std::string& last : endings) {
            SCOPED_TRACE(scramble);
            SCOPED_TRACE(last);
            g.ScrambleArchiveSwitch = scramble;
            g.TraceLevel = 0;
            const std::string old = "\"12-25-2026\"\r\n" + body + last;
            Write("data/model.000", old);
            Str current = root + "data/model.cur", archive = root + "data/model.arc";
            std::int32_t mode = kOpenWrite, currentNumber = 0, archiveNumber = 0, status = 0;
            FileOpen(current, mode, currentNumber, status);
            FileOpen(archive, mode, archiveNumber, status);
            CopyRecordByRecord(root + "data/model.000", currentNumber, archiveNumber);
            FileClose(currentNumber);
            FileClose(archiveNumber);
            const RecordLeft left = TheRecord();

            std::filesystem::remove(root + "data/VANV.612");
            Write(kFile, old);
            std::int32_t rollover = -1;
            Str name = "VANV.000";  // in the data directory
            ApplyStoredAnswers(rollover, name);
            EXPECT_EQ(Read("data/model.arc"), Read("data/VANV.612"));
            EXPECT_EQ("\"12-26-2026\"\r\n" + Read("data/model.cur"), Read(kFile));
            EXPECT_EQ(old, Read("data/VANV.ARW"));
            EXPECT_TRUE(left == TheRecord());
        }
    }
}

}  // namespace
}  // namespace zov::testing
