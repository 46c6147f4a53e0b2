// The settlement record builder's working values over a pass input file of the installation.
#include "program/settle_builder.h"

#include "files_test_support.h"
#include "hostmsg/industry_addendum.h"
#include "hostmsg/stored_answer_walk.h"
#include "program/settle_records.h"
#include "settle_test_support.h"

namespace zov::testing {
namespace {

struct SettleBuilderValuesTest : SettleInstallationTest {
    SettleModuleState s;
    void SetUp() override {
        SettleInstallationTest::SetUp();
        ASSERT_EQ("", Answer("I1").substr(0, 0));
        s.passSlot = 4;
        s.recordLength = 1000;
        s.recordCounter = 0;
    }
    void Input(const std::string& records) { OpenWalkOn(records); }
};

// The short detail records read no industry value, but taking the values still stamps an
// undated transaction with the day and time.
TEST_F(SettleBuilderValuesTest, AnUndatedTransactionIsStampedWhateverRecordItGoesTo) {
    auto& g = G();
    for (const char processor : {'0', '5', 'c'}) {
        std::vector<std::string> sale = {"C1", "4111111111111111", "1227", "10.00"};
        sale.resize(22);
        Input(Quoted(sale) + Quoted({"", "", "AUTHORIZATION 00123456", "A", "", "000001"}));
        g.BatchProcessorCode = processor;
        s = SettleModuleState{};
        s.passSlot = 4;
        s.recordLength = 1000;
        s.recordCounter = 0;
        s.builderResult = 1;
        BuildSettlementRecords(s);
        EXPECT_EQ(1, s.recordCounter) << processor;
        EXPECT_EQ(g.TodayText, g.ExtensionValue1) << processor;
        EXPECT_EQ("10:00:00", g.ExtensionValue2) << processor;
    }
}

// The expiry's halves change places except for the processors that keep it as keyed; "2222"
// (no expiry) stands for "1212" either way.
TEST_F(SettleBuilderValuesTest, TheExpiryIsTurnedUnlessTheProcessorKeepsIt) {
    auto& g = G();
    const struct {
        char processor;
        const char *keyed, *expiry;
    } cases[] = {
        {'0', "0899", "9908"}, {'0', "2222", "1212"}, {'0', "123", "2312"}, {'0', "12", "1212"},
        {'g', "0899", "0899"}, {'g', "2222", "1212"}, {'p', "123", "123"},  {'0', "089912", "9908"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> sale = {"C1", "4111111111111111", c.keyed, "10.00"};
        sale.resize(22);
        Input(Quoted(sale) + Quoted({"12-26-2026", "10:00:00", "AUTHORIZATION 00123456", "A", "",
                                     "000001"}));
        g.BatchProcessorCode = c.processor;
        s = SettleModuleState{};
        s.passSlot = 4;
        s.recordLength = 1000;
        s.builderResult = 1;
        BuildSettlementRecords(s);
        EXPECT_EQ(c.expiry, s.expiry) << c.processor << " " << c.keyed;
    }
}

// The batch file's detail carries the stay dates and day count of a lodging or cruise merchant,
// as the industry addendum gives them for the record; a merchant of another industry has none.
TEST_F(SettleBuilderValuesTest, ABatchFileDetailCarriesTheStayOfALodgingOrCruiseMerchant) {
    auto& g = G();
    const struct {
        const char* what;
        std::int32_t lodging, cruise;
    } cases[] = {{"hotel", 1, 0}, {"sundries", 2, 0}, {"cruise", 0, -1}, {"retail", 0, 0}};
    for (const auto& c : cases) {
        std::vector<std::string> sale = {"C1", "4111111111111111", "1227", "10.00"};
        sale.resize(22);
        Input(Quoted(sale) +
              Quoted({"12-20-2026", "10:00:00", "AUTHORIZATION 00123456", "A", "", "000001"}));
        g.BatchProcessorCode = '9';
        g.IndustryLodgingKind = c.lodging;
        g.IndustryCruise = c.cruise;
        s = SettleModuleState{};
        s.passSlot = 4;
        s.recordLength = 1000;
        s.builderResult = 1;
        BuildSettlementRecords(s);
        Str day, start, end, reference, rate;
        IndustryStayValues(day, start, end, reference, rate);
        ASSERT_EQ(6u, start.size()) << c.what;
        ASSERT_GE(s.settleBlock.size(), 200u) << c.what;
        const std::string stay = s.settleBlock.substr(169, 14);
        if (c.lodging != 0 || c.cruise != 0)
            EXPECT_EQ(start + end + day, stay) << c.what;
        else
            EXPECT_EQ(std::string::npos, stay.find(start)) << c.what << ": " << stay;
    }
}

// The date and time keys and the code-list fields are taken only for the detail
// layouts that read them, afresh for each record they lay out, whatever letter came before.
TEST_F(SettleBuilderValuesTest, ADetailLayoutTakesItsOwnRecordsKeysAfterAShortDetail) {
    auto& g = G();
    s = SettleModuleState{};
    const struct {
        char processor;
        const char *date, *time;
    } records[] = {{'0', "12-20-2026", "10:00:00"},
                   {'f', "12-21-2026", "11:30:00"},
                   {'9', "12-22-2026", "12:45:00"},
                   {'f', "12-23-2026", "13:15:00"}};
    for (const auto& r : records) {
        std::vector<std::string> sale = {"C1", "4111111111111111", "1227", "10.00"};
        sale.resize(22);
        Input(Quoted(sale) + Quoted({r.date, r.time, "AUTHORIZATION 00123456", "A", "", "000001"}));
        g.BatchProcessorCode = r.processor;
        s.passSlot = 4;
        s.recordLength = 1000;
        s.builderResult = 1;
        s.settleBlock.clear();
        s.endOfBatch = 0;
        BuildSettlementRecords(s);
        if (r.processor != 'f') continue;
        const std::string key = StrLeft(StrMidFrom(r.time, 1), 2) + StrMid(r.time, 4, 2) +
                                StrMid(r.time, 7, 2) + StrLeft(r.date, 2) + StrMid(r.date, 4, 2) +
                                StrMid(r.date, 9, 2);
        EXPECT_NE(std::string::npos, s.settleBlock.find(key)) << r.date << ": " << s.settleBlock;
        EXPECT_EQ(key.substr(0, 6), s.timeKey) << r.date;
    }
}

// The fields each code list marks follow the form's code list and field total, whichever form
// came before.
TEST_F(FilesTest, SettlementFieldIndexesFollowEachForm) {
    const struct {
        const char* list;
        std::int32_t total, cms, cmt, cmr, ad1, ste;
    } cases[] = {
        {"CMS|CMt|CMr|AD1|CMe|", 4, 0, 1, 2, 3, 4},
        {"CMS|CMt|CMr|AD1|CMe|", 2, 0, 1, 2, -1, -1},
        {"xxx|CMt|xxx|CMI|sTe|", 4, -1, 3, -1, -1, 4},
        {"CMS|xxx|CMw|xxx|CMe|", 4, 0, -1, 2, -1, 4},
        {"a01|CMT|CMp|CMa|STE|CMZ|", 20, 5, 1, 2, 3, 4},
        {"CMS|CMt|CMr|AD1|CMe|", 4, 0, 1, 2, 3, 4},
    };
    auto& g = G();
    for (const auto& c : cases) {
        g.FieldCodeList = c.list;
        g.FormFieldTotal = c.total;
        SettleModuleState s;
        FindFieldIndexes(s);
        const std::array<std::int32_t, 5> got{s.cmsField, s.cmtField, s.cmrField, s.ad1Field,
                                              s.steField};
        const std::array<std::int32_t, 5> want{c.cms, c.cmt, c.cmr, c.ad1, c.ste};
        EXPECT_EQ(want, got) << c.list << " " << c.total;
    }
}

}  // namespace
}  // namespace zov::testing
