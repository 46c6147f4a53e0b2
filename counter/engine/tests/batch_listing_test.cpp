// The batch review's totals walk over a data file.
#include "review/batch_listing.h"

#include "dispatch_test_support.h"

namespace zov::testing {
namespace {

struct Stored {
    std::string code, amount, reply, flags, date = "12-26-2026";
};

std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\n";
}

std::string DataFile(const std::vector<Stored>& records, const std::string& stamp = "12-26-2026") {
    std::string text = stamp.empty() ? "" : "\"" + stamp + "\"\n";
    for (const auto& r : records) {
        std::vector<std::string> main = {r.code, "4111111111111111", "1299", r.amount};
        main.resize(22);
        text += Quoted(main);
        text += Quoted({r.date, "10:00:00", r.reply, r.flags, "", ""});
    }
    return text;
}

struct BatchListingTest : DispatchTest {
    void SetUp() override {
        DispatchTest::SetUp();
        SetMessage(322, "C1 C2");
        SetMessage(324, "CR");
        SetMessage(kMsgDamagedRecord, "DAMAGED ");
        Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Void|aSC2 VOID,ACT EXP AMT |",
                "Refund|aSCR REFUND,ACT EXP AMT |"}},
              {{"C1", 0, 1}, {"C2", 0, 2}, {"CR", 0, 3}, {"ST", 0, 1}});
        auto& g = G();
        g.AuthProcessorLetters.fill('X');  // replies "APPROVED ..." are approvals
        g.TodayText = "12-26-2026";
        g.WorkString = "SU";
        StoreFormatSetting(24, "0000");  // the day's start and end times of the set file
        StoreFormatSetting(25, "2359");
        std::filesystem::create_directories(root + "data");
    }
    struct Totals {
        Str text1, text3, text6;
        std::int32_t n2 = 0, n4 = 0, n5 = 0, n7 = 0;
    };
    Totals Walk(const std::string& file) {
        Totals t;
        t.text1 = root + file;
        BatchListing(t.text1, t.n2, t.text3, t.n4, t.n5, t.text6, t.n7);
        return t;
    }
};

TEST_F(BatchListingTest, ApprovedRecordsAreCountedAndRefundsTakenOff) {
    Write("data/VANV.000", DataFile({{"C1", "10.00", "APPROVED 1", ""},
                                     {"C1", "5.00", "APPROVED 2", ""},
                                     {"CR", "3.00", "APPROVED 3", ""},
                                     {"C1", "2.00", "REFUSED", ""},      // not approved
                                     {"C1", "7.00", "APPROVED 4", "R"},  // refused later
                                     {"ST", "", "OK AUTO", "S"}}));      // settlement record
    G().FieldValueArray[5] = "REQUEST";
    const Totals t = Walk("data/VANV.000");
    EXPECT_EQ("", t.text1);
    EXPECT_EQ("1200", t.text3);  // 10.00 + 5.00 - 3.00
    EXPECT_EQ(1, t.n5);          // two sales, one refund
    EXPECT_EQ(1, t.n2);
    EXPECT_EQ(3, t.n4);  // the refund counts twice more in the second net count
    EXPECT_EQ(0, t.n7);  // counted records are numbered in a settling section only
    EXPECT_EQ("SU", G().WorkString);
    EXPECT_EQ("REQUEST", G().FieldValueArray[5]);
}

TEST_F(BatchListingTest, AVoidedRecordIsTakenBackInItsCounterEntry) {
    Write("data/VANV.000",
          DataFile({{"C1", "4.00", "APPROVED 1", "V"}, {"C1", "1.00", "APPROVED 2", ""}}));
    G().SettlementPhase = -1;
    const Totals t = Walk("data/VANV.000");
    EXPECT_EQ("100", t.text3);
    EXPECT_EQ(2, t.n7);
}

TEST_F(BatchListingTest, AReportRequestCountsOnlyTheDaysInItsRange) {
    Write("data/VANV.000", DataFile({{"C1", "4.00", "APPROVED 1", "", "12-25-2026"},
                                     {"C1", "1.00", "APPROVED 2", ""}}));
    G().WorkString = "RC";  // no start date: today
    EXPECT_EQ("100", Walk("data/VANV.000").text3);
    G().WorkString = "SU";  // a settlement takes every record
    EXPECT_EQ("500", Walk("data/VANV.000").text3);
}

TEST_F(BatchListingTest, ANamedFileIsCountedByTheProcessorOfItsCardType) {
    Write("data/VANF.000", DataFile({{"C1", "10.00", "APPROVED 1", ""},
                                     {"C1", "5.00", "APPROVED 2", ""},
                                     {"CR", "3.00", "APPROVED 3", ""}}));
    auto& g = G();
    g.DataFileLetters = "VF";
    g.CardTypeSlot = 1;  // processor "F" counts its sales less its returns
    g.CurrentProcessorCode = 'V';
    const Totals t = Walk("data/VANF.000");
    EXPECT_EQ(2, t.n2);
    EXPECT_EQ(1, t.n4);
    EXPECT_EQ('V', g.CurrentProcessorCode);
}

TEST_F(BatchListingTest, AFileWithoutItsStampIsReadFromItsFirstRecord) {
    Write("data/VANV.000", DataFile({{"C1", "4.00", "APPROVED 1", ""}}, ""));
    EXPECT_EQ("400", Walk("data/VANV.000").text3);
}

TEST_F(BatchListingTest, ADamagedRecordAbandonsTheWalk) {
    Write("data/VANV.000", DataFile({{"C1", "4.00", "APPROVED 1", ""}}) + "\"ZZ\",\"x\"\n");
    const Totals t = Walk("data/VANV.000");
    EXPECT_EQ("\x1b", t.text1);
    EXPECT_EQ(0u, G().ExtensionValue3.find("DAMAGED ")) << G().ExtensionValue3;
}

TEST_F(BatchListingTest, TheResetReadsNoFileAndGivesNoResults) {
    Write("data/VANV.000", DataFile({{"C1", "4.00", "APPROVED 1", ""}}));
    Totals t;
    t.text1 = "~";
    t.n5 = 77;
    G().DataFileLetters = "V";
    G().DataFileBase = root + "data/VAN";
    G().PointZeros = ".000";
    BatchListing(t.text1, t.n2, t.text3, t.n4, t.n5, t.text6, t.n7);
    EXPECT_EQ("~", t.text1);
    EXPECT_EQ("", t.text3);
    EXPECT_EQ(77, t.n5);
    t.text1.clear();  // the same call without the reset walks the card type's file
    BatchListing(t.text1, t.n2, t.text3, t.n4, t.n5, t.text6, t.n7);
    EXPECT_EQ("400", t.text3);
}

}  // namespace
}  // namespace zov::testing
