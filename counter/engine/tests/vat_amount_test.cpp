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

// Field 0 the amount, 1 the rate ("VA2"), 2 the tax ("VAT").
void TaxForm(const char* amount, const char* rate) {
    ResetEngineGlobals();
    auto& g = G();
    g.FormatSettings[31] = "..";
    g.FieldCodeList = "AMT|VA2|VAT|";
    g.AmountFieldIndex = 0;
    g.SecondAmountFieldIndex = -1;
    g.AccountFieldIndex = -1;
    g.FieldValueArray[0] = amount;
    g.FieldValueArray[1] = rate;
    g.FieldValueArray[2] = "x";
}

TEST(ComputeVatAmount, ExactTaxRoundedHalfUp) {
    struct Case {
        const char *amount, *rate;
        std::int32_t included, cardVat;
        const char* vat;
    } cases[] = {
        {"100.00", "17.50", 0, -1, "17.50"}, {"1.00", "17.50", 0, -1, "0.18"},
        {"1.50", "17.50", 0, -1, "0.26"},    {"117.50", "17.50", -1, -1, "17.50"},
        {"2.00", "17.50", -1, -1, "0.30"},   {"117.50", "17.50", 0, 0, "0.00"},
        {"-1.50", "17.50", 0, -1, "-0.26"},
    };
    for (const auto& c : cases) {
        TaxForm(c.amount, c.rate);
        G().OptionsField11Value = c.included;
        G().CardVatFlag = c.cardVat;
        std::int32_t row = 0, field = 2;
        ComputeVatAmount(row, field);
        EXPECT_EQ(c.vat, G().FieldValueArray[2])
            << c.amount << " " << c.included << " " << c.cardVat;
    }
    ResetEngineGlobals();
}

TEST(ComputeVatAmount, NothingWithoutItsFieldsAndNoTaxForASetupVCardOutsideSlotZero) {
    TaxForm("100.00", "17.50");
    std::int32_t row = 0, field = 0;
    ComputeVatAmount(row, field);
    EXPECT_EQ("100.00", G().FieldValueArray[0]);
    G().FieldCodeList = "AMT|RAT|VAT|";
    field = 2;
    ComputeVatAmount(row, field);
    EXPECT_EQ("x", G().FieldValueArray[2]);
    TaxForm("100.00", "17.50");
    G().ProcessorLetter1 = 'v';
    G().AccountFieldIndex = 3;
    G().CardTypeSlot = 1;
    ComputeVatAmount(row, field);
    EXPECT_EQ("0.00", G().FieldValueArray[2]);
    ResetEngineGlobals();
}

}  // namespace
}  // namespace zov::testing
