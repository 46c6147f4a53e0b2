// The tax line of a request: amount, tax and total as cents texts.
#include "hostmsg/vat_amount.h"

#include "engine_fixture.h"

namespace zov::testing {
namespace {

TEST(VatTotalLine, TotalAddsTheTaxOnceTheAmountIsBehindTheEntry) {
    struct Case {
        std::int32_t amountField, secondAmountField, vatField, currentField, included;
        const char *amount, *vat, *total;
    } cases[] = {
        {1, -1, 3, 2, 0, "11750", "1750", "13500"},  // tax added to the amount entered
        {1, -1, 3, 1, 0, "11750", "1750", "11750"},  // still on the amount field
        {1, -1, 3, 0, 0, "11750", "1750", "11750"},
        {1, -1, 3, 2, -1, "11750", "-1750", "11750"},  // tax contained in the amount
        {-1, 1, 3, 2, 0, "11750", "1750", "13500"},    // the second amount stands in
        {-1, 2, 3, 4, 0, "1750", "1750", "3500"},
        {1, -1, -1, 2, 0, "11750", "0", "11750"},  // no tax field
    };
    for (const auto& c : cases) {
        ResetEngineGlobals();
        auto& g = G();
        g.FormatSettings[31] = "..";
        g.FieldValueArray[1] = "117.50";
        g.FieldValueArray[2] = "17.50";
        g.FieldValueArray[3] = "17.50";
        g.AmountFieldIndex = c.amountField;
        g.SecondAmountFieldIndex = c.secondAmountField;
        g.CurrentField = c.currentField;
        g.OptionsField11Value = c.included;
        std::int32_t vatField = c.vatField;
        Str amount = "x", vat = "x", total = "x";
        VatTotalLine(vatField, amount, vat, total);
        const auto at = ::testing::Message() << c.amountField << "/" << c.secondAmountField
                                             << " at " << c.currentField << " " << c.included;
        EXPECT_EQ(c.amount, amount) << at;
        EXPECT_EQ(c.vat, vat) << at;
        EXPECT_EQ(c.total, total) << at;
        EXPECT_EQ(c.vatField, vatField);
    }
    ResetEngineGlobals();
}

}  // namespace
}  // namespace zov::testing
