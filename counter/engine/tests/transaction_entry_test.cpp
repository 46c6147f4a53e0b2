// The field defaults of the transaction entry step.
#include "entry/transaction_entry.h"

#include "files_test_support.h"
#include "program/field_values.h"

namespace zov::testing {
namespace {

struct TransactionEntryTest : FilesTest {
    TransactionEntryArgs args;
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.EntryScreenFlag = -1;
        g.FieldCount = 5;
        g.AmountFieldIndex = -1;
        g.FormLetter = 'T';
        StoreFormatSetting(5, "SPRINGFIELD");
        StoreFormatSetting(6, "IL");
        StoreFormatSetting(7, "62701");
        SetMessage(11, "TIME");
        args.entryCount = 1;
    }
    void Field(std::int32_t i, const Str& code, const Str& label, std::int32_t length = 20) {
        auto& g = G();
        g.FieldCodes[i][0] = code;
        g.FieldLabels[i] = label;
        g.FieldMaxLengths[i] = length;
    }
};

TEST_F(TransactionEntryTest, LocationDefaultsFillOnlyEmptyFields) {
    auto& g = G();
    Field(0, "xCt", "City");
    Field(1, "xSt", "STATE");
    Field(2, "ZIp", "Postal");
    Field(3, "xCp", "code pays");
    Field(4, "xC2", "CITY");
    g.FieldValueArray[4] = "KEPT";
    TransactionFieldDefaults(args);
    EXPECT_EQ("SPRINGFIELD", g.FieldValueArray[0]);
    EXPECT_EQ("IL", g.FieldValueArray[1]);
    EXPECT_EQ("62701", g.FieldValueArray[2]);
    EXPECT_EQ("IL", g.FieldValueArray[3]);
    EXPECT_EQ("KEPT", g.FieldValueArray[4]);
    EXPECT_EQ("SPRINGFIELD", g.FieldBackupCopy[0]);
}

TEST_F(TransactionEntryTest, TimeLabelDefaults) {
    auto& g = G();
    Field(0, "STM", "START TIME", 4);
    Field(1, "ETM", "END TIME", 4);
    TransactionFieldDefaults(args);
    EXPECT_EQ("0000", g.FieldValueArray[0]);
    EXPECT_EQ("2359", g.FieldValueArray[1]);
    g.FieldValueArray[0].clear();
    g.FieldValueArray[1].clear();
    g.FormLetter = 'S';
    g.SettleHour = 7;
    TransactionFieldDefaults(args);
    EXPECT_EQ("0700", g.FieldValueArray[0]);
    EXPECT_EQ("0700", g.FieldValueArray[1]);
}

TEST_F(TransactionEntryTest, DefaultsAreStoredOnlyWhileTheEntryScreenIsUp) {
    auto& g = G();
    g.EntryScreenFlag = 0;
    Field(0, "xCt", "CITY");
    TransactionFieldDefaults(args);
    EXPECT_EQ("", g.FieldValueArray[0]);
}

TEST_F(TransactionEntryTest, VatFieldIsFoundAndTakesTheSkipMark) {
    auto& g = G();
    Field(0, "AAA", "A");
    Field(1, "VAT", "TAX");
    g.FieldCodes[0][1] = "@";
    g.FieldCodeList = "AAA|VAT|";
    TransactionFieldDefaults(args);
    EXPECT_EQ(1, g.VatFieldIndex);
    EXPECT_EQ("@", g.FieldCodes[1][1]);
}

}  // namespace
}  // namespace zov::testing
