// The day change of the data files: stamps, the settlement decision, the day-end marker, the
// month-end rewrite and the notice of a due settlement.
#include "hostmsg/auto_settle.h"

#include <sys/stat.h>

#include "dispatch_test_support.h"
#include "entry/screen_frame.h"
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
        g.SetupField10Code = 'r';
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
        g.ConfigNumber5 = keep;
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
