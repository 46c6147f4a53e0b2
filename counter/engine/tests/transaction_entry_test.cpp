// The field defaults of the transaction entry step.
#include "entry/transaction_entry.h"

#include "entry/completion.h"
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

TEST_F(TransactionEntryTest, ReportOptionsDefaultToTheSetFileOptions) {
    auto& g = G();
    g.OptionsField0Text = "YNE";
    Field(0, "RPS", "REPORT");
    TransactionFieldDefaults(args);
    EXPECT_EQ("YNE", g.FieldValueArray[0]);
}

// Tables "TB1" (two entries, stores its value), "TB2" (one entry, looked up only) and "TB3" (one
// entry, stores its value), as the table cache keeps them.
struct TableDefaults : TransactionEntryTest {
    void SetUp() override {
        TransactionEntryTest::SetUp();
        auto& g = G();
        g.TableCodeList = "TB1 TB2XTB3 ";
        g.TableLookupCache = "~TB1K1|ONE~TB1K2|TWO~TB2K9|NINE~TB3K7|SEVEN~";
        g.FirstEntryField = 0;
        g.CurrentField = 4;
        Field(0, "TB1", "A");
        Field(1, "xx1", "B");
        Field(2, "xx2", "C");
    }
};

TEST_F(TableDefaults, ATableWithChoicesGivesItsFirstKeyAndFillsTheNextField) {
    auto& g = G();
    TransactionFieldDefaults(args);
    EXPECT_EQ("K1", g.FieldValueArray[0]);
    EXPECT_EQ("ONE", g.FieldValueArray[1]);
    EXPECT_EQ("", g.FieldCodes[0][1]);
    EXPECT_EQ("@", g.FieldCodes[1][1]);
    EXPECT_EQ("", g.FieldCodes[2][1]);
    EXPECT_EQ(0, g.FirstEntryField);
    EXPECT_EQ(4, g.CurrentField);
}

TEST_F(TableDefaults, ASingleEntryTableSkipsItsFieldAndMovesTheFirstFieldToEnter) {
    struct Case {
        const char* code;
        const char *key, *next, *mark1;
        std::int32_t first;
    } cases[] = {
        {"TB2", "K9", "", "", 1},        // looked up only: the next field stays to be entered
        {"TB3", "K7", "SEVEN", "@", 2},  // both skipped: the form starts after them
    };
    for (const auto& c : cases) {
        auto& g = G();
        for (std::int32_t i = 0; i < 3; ++i) {
            g.FieldValueArray[i].clear();
            g.FieldCodes[i][1].clear();
        }
        g.FirstEntryField = 0;
        g.FieldCodes[0][0] = c.code;
        TransactionFieldDefaults(args);
        EXPECT_EQ(c.key, g.FieldValueArray[0]) << c.code;
        EXPECT_EQ(c.next, g.FieldValueArray[1]) << c.code;
        EXPECT_EQ("@", g.FieldCodes[0][1]) << c.code;
        EXPECT_EQ(c.mark1, g.FieldCodes[1][1]) << c.code;
        EXPECT_EQ(c.first, g.FirstEntryField) << c.code;
    }
}

TEST_F(TableDefaults, AKeptValueOrAFieldWithoutATableIsNotLookedUp) {
    auto& g = G();
    g.FieldValueArray[0] = "K2";
    g.FieldCodes[2][0] = "TBX";
    TransactionFieldDefaults(args);
    EXPECT_EQ("K2", g.FieldValueArray[0]);
    EXPECT_EQ("", g.FieldValueArray[1]);
    EXPECT_EQ("", g.FieldValueArray[3]);
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ("", g.FieldCodes[i][1]) << i;
    EXPECT_EQ(0, g.FirstEntryField);
}

TEST_F(TransactionEntryTest, RequestWithTrackDataInTheExpiryFieldStaysSwiped) {
    auto& g = G();
    g.SwitchGPos = 1;
    g.WorkString = "C1";
    g.AccountFieldIndex = -1;
    g.AmountFieldIndex = 0;
    g.ExpiryFieldIndex = 1;
    g.ThirdAmountFieldIndex = -1;
    g.FieldValueArray[0] = "10.00";
    g.FieldValueArray[1] = "2812;4111111111111111=28121010000000000?";
    g.CardSwiped = 0;
    std::int32_t result = -9;
    TransactionCompletion(result, args);
    EXPECT_EQ(kEntryNothingPending, result);
    EXPECT_EQ(-1, g.CardSwiped);
    EXPECT_EQ("2812", g.FieldValueArray[1].substr(0, 4));
}

}  // namespace
}  // namespace zov::testing
