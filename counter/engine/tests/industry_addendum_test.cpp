// The industry values of a transaction and the addendum laid out for the merchant's industry.
#include "entry/industry_addendum.h"

#include "dispatch_test_support.h"

namespace zov::testing {
namespace {

struct IndustryAddendumTest : DispatchTest {
    Str day, start, end, charge, indicator, reference, rate, cme, cmw, tax, addendum, cmp, name;
    void SetUp() override {
        DispatchTest::SetUp();
        auto& g = G();
        g.FieldCodeList = "ACT|INV|Zip|cMA|cMa|Cmr|CMN|";
        g.ThirdAmountFieldIndex = -1;
        g.ExtensionValue1 = "12-26-2026";
        g.SequenceNumberText = "000042";
    }
    void Build() {
        BuildIndustryAddendum(day, start, end, charge, indicator, reference, rate, cme, cmw, tax,
                              addendum, cmp, name);
    }
};

TEST_F(IndustryAddendumTest, ARetailMerchantGetsTheZip) {
    auto& g = G();
    g.FieldValueArray[2] = "02139";
    Build();
    EXPECT_EQ("02139", addendum);
    EXPECT_EQ("R", indicator);
    EXPECT_EQ(" ", charge);
    EXPECT_EQ("01", day) << "no dates: one day";
    EXPECT_EQ("122626", start);
    EXPECT_EQ("N", cmp);
    EXPECT_EQ("000042", reference) << "no reference: the sequence number";
}

TEST_F(IndustryAddendumTest, LodgingLayoutHoldsDatesRateNightsAndCharge) {
    auto& g = G();
    g.IndustryLodgingKind = 1;
    g.AmountPercent = 10;
    g.CardTypeSlot = 0;
    g.WorkString = "CN";
    g.FieldValueArray[1] = "fol9";
    g.FieldValueArray[3] = "12-28-2026";
    g.FieldValueArray[4] = "01-02-2027";
    g.FieldValueArray[5] = "12345";
    g.FieldValueArray[6] = "Smith";
    Build();
    EXPECT_EQ("H", indicator);
    EXPECT_EQ("B", charge);
    EXPECT_EQ("05", day);
    EXPECT_EQ("12345", rate);
    EXPECT_EQ("SMITH", name);
    ASSERT_EQ(76u, addendum.size());
    EXPECT_EQ("FOL9", addendum.substr(0, 4));
    EXPECT_EQ("1228", addendum.substr(28, 4));
    EXPECT_EQ("0102", addendum.substr(32, 4));
    EXPECT_EQ("0123", addendum.substr(36, 4));
    EXPECT_EQ("SMITH", addendum.substr(40, 5));
    EXPECT_EQ("05B", addendum.substr(66, 3));
    EXPECT_EQ('1', addendum[75]);

    g.CardTypeSlot = 2;
    Build();
    EXPECT_EQ(" ", charge);
    EXPECT_EQ('0', addendum[75]);
}

}  // namespace
}  // namespace zov::testing
