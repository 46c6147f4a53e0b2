// The industry values of a transaction and the addendum laid out for the merchant's industry.
#include "hostmsg/industry_addendum.h"

#include <iterator>
#include <string>
#include <vector>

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

// The places of the codes follow the form's code list from one transaction to the next.
TEST_F(IndustryAddendumTest, ValuesFollowTheCodeListOfEachForm) {
    auto& g = G();
    g.FieldValueArray[0] = "99999";
    g.FieldValueArray[2] = "02139";
    g.FieldValueArray[6] = "Smith";
    Build();
    EXPECT_EQ("02139", addendum);
    EXPECT_EQ("SMITH", name);
    g.FieldCodeList = "Zip|INV|ACT|cMA|cMa|Cmr|CMN|";
    Build();
    EXPECT_EQ("99999", addendum);
    EXPECT_EQ("SMITH", name);
    g.FieldCodeList = "ACT|INV|XYZ|cMA|cMa|Cmr|CMN|";
    Build();
    EXPECT_EQ("", addendum) << "no ZIP field";
    g.FieldCodeList = "ACT|INV|Zip|cMA|cMa|Cmr|CMN|";
    Build();
    EXPECT_EQ("02139", addendum);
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

// The text of length n with each value written from its 1-based position.
std::string Laid(std::size_t n, const std::vector<std::pair<std::size_t, std::string>>& parts) {
    std::string text(n, ' ');
    for (const auto& [position, value] : parts) text.replace(position - 1, value.size(), value);
    return text;
}

TEST_F(IndustryAddendumTest, MailOrderAutoRentalAndFoodLayouts) {
    enum Industry { kMail, kAuto, kFood };
    const std::string name20 = "SMITH" + std::string(15, ' ');
    struct Case {
        const char* title;
        Industry industry;
        const char* letter;
        std::string addendum;
    } cases[] = {
        {"mail order", kMail, "V",
         Laid(33, {{1, "1"}, {2, "6175550100"}, {12, "7788"}, {28, "20000Y"}})},
        {"mail order, processor 4", kMail, "4",
         "36" + Laid(33, {{1, "1"}, {2, "6175550100"}, {12, "7788"}, {28, "20000Y"}})},
        {"mail order, processor u", kMail, "u", "0000077881"},
        {"auto rental", kAuto, "V",
         Laid(106, {{1, "00001234"},
                    {9, "00007788"},
                    {17, "airport"},
                    {35, "ma"},
                    {37, "122826"},
                    {43, "000930"},
                    {49, "downtown"},
                    {67, "ny"},
                    {69, "123026"},
                    {75, "001000"},
                    {81, "SMITH"},
                    {101, "000000"}})},
        // MID(17, 20), MID(43, 4), MID(49, 20), MID(75, 4), MID(1, 8), 9 blanks, MID(81, 20),
        // 12 blanks, MMDD twice, the days, MID(101, 6), a blank; the reference at 82; "CN" in
        // slot 0 puts "1" at 101.
        {"auto rental, processor 4", kAuto, "4",
         Laid(116, {{1, "35"},
                    {3, "airport"},
                    {21, "ma"},
                    {23, "0009"},
                    {27, "downtown"},
                    {45, "ny"},
                    {47, "0010"},
                    {51, "00001234"},
                    {68, "SMITH"},
                    {82, "7788"},
                    {100, "1128"},
                    {104, "1230"},
                    {108, "03"},
                    {110, "000000"}})},
        {"auto rental, processor Y", kAuto, "Y",
         Laid(96, {{1, "7788"},
                   {10, "0001234"},
                   {17, "airport"},
                   {35, "ma122826"},
                   {43, "0009"},
                   {47, "downtown"},
                   {65, "ny123026"},
                   {73, "0010"},
                   {77, "SMITH"}})},
        {"auto rental, processor g", kAuto, "g", "hSMITHiAIRPORTjMA"},
        {"food or bar", kFood, "V",
         "0000420200001234"
         "00000123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto& g = G();
        g.FieldCodeList = "ACT|INV|Zip|cMA|cMa|CME|CMN|CMd|CMe|CMg|CMh|cme|cmg|";
        const char* values[] = {"123",      "7788",  "02139",   "12-28-2026", "12-30-2026",
                                "12.34",    "Smith", "airport", "ma",         "0930",
                                "downtown", "ny",    "1000"};
        for (std::size_t i = 0; i < std::size(values); ++i) g.FieldValueArray[i] = values[i];
        g.FormatSettings[4] = " 1 (617) 555-0100";
        g.ThirdAmountFieldIndex = 5;
        g.CardTypeSlot = 0;
        g.WorkString = "CN";
        g.ProcessorLetter = c.letter;
        g.IndustryMailOrder = c.industry == kMail;
        g.IndustryAutoRental = c.industry == kAuto;
        g.IndustryFoodOrBar = c.industry == kFood;
        Build();
        EXPECT_EQ(c.addendum, addendum);
        EXPECT_EQ(c.industry == kAuto ? "A" : "R", indicator);
        EXPECT_EQ(c.industry == kAuto ? "03" : "02", day) << "a later return time adds a day";
        EXPECT_EQ("7788", reference);
        EXPECT_EQ("122826", start);
        EXPECT_EQ("123026", end);
        EXPECT_EQ("SMITH", name);
    }
}

// The five values a batch file reads are the ones the whole build gives, in every industry.
TEST_F(IndustryAddendumTest, StayValuesAloneAreTheBuildsOwn) {
    auto& g = G();
    g.FieldCodeList = "ACT|INV|cMA|cMa|Cmr|CMg|cmg|";
    const struct {
        const char* what;
        std::int32_t lodging, autoRental;
        const char *reference, *start, *end, *rate, *pickUp, *back;
    } cases[] = {
        {"retail, no dates", 0, 0, "", "", "", "", "", ""},
        {"lodging", 1, 0, " \tfol9", "12-28-2026", "01-02-2027", "123.45", "", ""},
        {"auto rental back later", 0, 1, "ab", "12-28-2026", "12-30-2026", "9", "0930", "1000"},
        {"auto rental back earlier", 0, 1, "ab", "12-28-2026", "12-30-2026", "", "1000", "0930"},
        {"end before start", 1, 0, "x", "12-30-2026", "12-28-2026", "1.5", "", ""},
    };
    for (const auto& c : cases) {
        g.IndustryLodgingKind = c.lodging;
        g.IndustryAutoRental = c.autoRental;
        const char* values[] = {"1", c.reference, c.start, c.end, c.rate, c.pickUp, c.back};
        for (std::size_t i = 0; i < std::size(values); ++i) g.FieldValueArray[i] = values[i];
        ASSERT_TRUE(IndustryAddendumChangesNothing()) << c.what;
        Build();
        Str alone[5];
        IndustryStayValues(alone[0], alone[1], alone[2], alone[3], alone[4]);
        EXPECT_EQ(day, alone[0]) << c.what;
        EXPECT_EQ(start, alone[1]) << c.what;
        EXPECT_EQ(end, alone[2]) << c.what;
        EXPECT_EQ(reference, alone[3]) << c.what;
        EXPECT_EQ(rate, alone[4]) << c.what;
    }
}

// The values are written over what the caller's texts held (the last transaction's, or texts of
// other lengths), and come out as into empty texts.
TEST_F(IndustryAddendumTest, StayValuesOverKeptTextsAreTheValuesIntoEmptyOnes) {
    auto& g = G();
    const struct {
        const char *list, *reference, *start, *end, *rate;
    } cases[] = {
        {"ACT|INV|cMA|cMa|Cmr|", " \tfol9", "12-28-2026", "01-02-2027", "123.45"},
        {"ACT|INV|cMA|cMa|Cmr|", "abcd", "12-28-2026", "12-28-2026", "9"},
        {"ACT|INV|", "  ab", "", "", ""},
        {"ACT|INV|cMA|cMa|Cmr|", "x", "01-02-2027", "12-28-2026", "1.5"},
    };
    Str kept[5] = {"a kept text longer than its room", "k", "kept", "", "1234567"};
    for (const auto& c : cases) {
        g.FieldCodeList = c.list;
        const char* values[] = {"1", c.reference, c.start, c.end, c.rate};
        for (std::size_t i = 0; i < std::size(values); ++i) g.FieldValueArray[i] = values[i];
        Str fresh[5];
        IndustryStayValues(fresh[0], fresh[1], fresh[2], fresh[3], fresh[4]);
        IndustryStayValues(kept[0], kept[1], kept[2], kept[3], kept[4]);
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(fresh[i], kept[i]) << c.reference << " " << i;
    }
}

// Without reference or date codes in the form, field 1 and the transaction date stand in as a
// code lookup gives them: leading blanks off, a "~" stamp taken out.
TEST_F(IndustryAddendumTest, StayValuesOfAFormWithoutTheirCodes) {
    auto& g = G();
    g.FieldCodeList = "ACT|INV|";
    const struct {
        const char *field1, *date, *reference, *start;
    } cases[] = {
        {"  ab~1234~cd", "12-26-2026", "ABCD", "122626"},
        {"\tfolio 7", "12-26-2026", "FOLIO 7", "122626"},
        {"", "12-26-2026", "000042", "122626"},
        {"x", "12-2~2026~6-2026", "X", "122626"},
    };
    for (const auto& c : cases) {
        g.FieldValueArray[1] = c.field1;
        g.ExtensionValue1 = c.date;
        Str v[5];
        IndustryStayValues(v[0], v[1], v[2], v[3], v[4]);
        EXPECT_EQ("01", v[0]) << c.field1;
        EXPECT_EQ(c.start, v[1]) << c.date;
        EXPECT_EQ(c.start, v[2]) << c.date;
        EXPECT_EQ(c.reference, v[3]) << c.field1;
        EXPECT_EQ(IndustryReference(), v[3]) << c.field1;
    }
}

}  // namespace
}  // namespace zov::testing
