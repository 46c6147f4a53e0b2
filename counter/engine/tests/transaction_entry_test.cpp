// The field defaults of the transaction entry step.
#include "entry/transaction_entry.h"

#include "config/entry_form.h"
#include "entry/completion.h"
#include "files_test_support.h"
#include "menu_fixture.h"
#include "record/field_values.h"
#include "record/screen_frame.h"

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

// On an "R" form the defaults stop at field 8 (or at "CMM") and go on with field 20, by its own
// code.
TEST_F(TransactionEntryTest, RFormJumpsToTheLastFieldWithItsOwnCode) {
    auto& g = G();
    g.FormLetter = 'R';
    Field(7, "QUa", "QTY");
    Field(8, "QUa", "QTY");
    Field(20, "SUM", "SUMMARY");
    TransactionFieldDefaults(args);
    EXPECT_EQ("1", g.FieldValueArray[7]);
    EXPECT_EQ("", g.FieldValueArray[8]);
    EXPECT_EQ("D", g.FieldValueArray[20]);
}

// The step's keystroke output starts empty, so a step that ends early hands back none from
// before; the dispatcher's key text is left alone.
TEST_F(TransactionEntryTest, AStepEndingEarlyLeavesNoOldKeystrokes) {
    auto& g = G();
    g.CurrentProcessorCode = 'T';  // no screen set-up
    g.FormKindD = -1;
    g.HostModeFlag = -1;
    args.testKeystrokes = "OLD\r";
    args.escapeText = "K";
    args.swipedData = "x";
    std::int32_t result = -9;
    TransactionEntryStep(result, args);
    EXPECT_EQ(kEntryEndRun, result);
    EXPECT_EQ("", args.testKeystrokes);
    EXPECT_EQ("K", args.escapeText);
    EXPECT_EQ("0", args.swipedData);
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

// The settlement group's summary of the data files of the merchant in force.
namespace zov::testing {
namespace {

std::string SaleRecord(const std::string& amount) {
    return "\"C1\",\"4111111111111111\",\"1299\",\"" + amount +
           "\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
           "\"\",\"\"\n\"12-26-2026\",\"10:00:00\",\"APPROVED 1\",\"\",\"\",\"\"\n";
}

struct SettlementSummaryTest : FilesTest {
    TransactionEntryArgs args;
    std::vector<std::pair<std::string, std::int32_t>> lines;  // text and column (-1: message)
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        // The sale code "C1" with its form, and the approval word replies are judged by.
        g.CardTypeFileName = ZOV_ENGINE_TESTDATA_DIR "/dispatch/forms.def";
        std::int32_t load = kFormLoadDefinitions;
        EntryFormRun(load);
        LoadMenus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |"}}, {{"C1", 0, 1}});
        SetMessage(35, "APPROVED");
        SetMessage(351, "TIP TAX CSH AMT EXP ACT");  // the role codes: amount, expiry, account
        g.WorkString = "..";
        FormatSetting(-31);
        SetMessage(kMsgSummaryTotal, "TOTAL");
        SetMessage(kMsgSummaryCount, " COUNT");
        SetMessage(kMsgSummaryEnd, " END");
        SetMessage(kMsgNoDataFiles, "NO DATA FILES");
        SetMessage(321, "C1");  // sales are group 1
        g.AuthProcessorLetters.fill('X');  // replies "APPROVED ..." are approvals
        g.CurrentProcessorCode = 'Z';      // one data file per data-file letter
        g.DataFileBase = root + "data/VAN";
        g.DataFileLetters = "VM         ";
        g.ColonText = ":";
        g.SpaceText = " ";
        g.OptionsField2Mode = 0;  // no merchant list
        g.WorkString = "SU";
        g.CardTypeSlot = 7;
        StoreFormatSetting(1, "SHOP");
        g.StrStore5x12Tables[4][0] = "VISA";
        g.StrStore5x12Tables[4][1] = "MC";
        SetEntryScreenRecorder([this](const Str& text, std::int32_t, std::int32_t column) {
            lines.emplace_back(text, column);
        });
    }
    void TearDown() override {
        SetEntryScreenRecorder(nullptr);
        FilesTest::TearDown();
    }
};

TEST_F(SettlementSummaryTest, OneLinePerCardTypeWithItsNameAmountAndCount) {
    Write("data/VANV.000", "\"12-26-2026\"\n" + SaleRecord("10.00") + SaleRecord("2.00"));
    Write("data/VANM.000", "\"12-26-2026\"\n" + SaleRecord("3.50"));
    TransactionSettlementSummary(args);
    const std::string pad(2, ' ');
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("V:SHOPVISA       " + pad + "TOTAL= 12.00 COUNT 2 END", lines[0].first);
    EXPECT_EQ("M:SHOPMC         " + pad + "TOTAL= 3.50 COUNT 1 END", lines[1].first);
    EXPECT_EQ(0, lines[1].second);
    EXPECT_EQ("SU", G().WorkString);
    EXPECT_EQ(7, G().CardTypeSlot);
}

// Message 49 when the inbound file is missing: the first answer letter ends the step, the
// second creates the file empty, the third goes on without it.
TEST_F(SettlementSummaryTest, MissingInboundFileQuestion) {
    struct Case {
        const char* keys;
        std::int32_t result;
        bool created;
    } cases[] = {{"Y", kEntryEndRun, false}, {"N", kEntryGoOn, true}, {"Q", kEntryGoOn, false}};
    LoadMenus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT |", "Settle|aSST SETTLE,|"}},
              {{"C1", 0, 1}, {"ST", 0, 2}});
    for (const Case& c : cases) {
        auto& g = G();
        g.FormMenu = 0;
        g.FormItem = 2;
        std::filesystem::remove(root + "in.txt");
        g.InboundFileName = root + "in.txt";
        g.AnswerKeys = "YNQ";
        g.CommField11Mode = -1;
        g.WorkString = "ST";
        args = TransactionEntryArgs();
        KeyScript(c.keys);
        std::int32_t result = -9;
        TransactionEntryStep(result, args);
        EXPECT_EQ(c.result, result) << c.keys;
        EXPECT_EQ(c.created, Exists("in.txt")) << c.keys;
    }
}

// The header's title is the label of the transaction code's own menu item.
TEST_F(SettlementSummaryTest, HeaderTitleIsTheCodesMenuItem) {
    auto& g = G();
    std::vector<std::pair<Str, std::int32_t>> drawn;  // text and row
    SetEntryScreenRecorder([&drawn](const Str& text, std::int32_t row, std::int32_t) {
        drawn.emplace_back(text, row);
    });
    g.EntryScreenFlag = -1;
    g.CommField11Mode = -1;
    g.WorkString = "C1";
    g.TxnCodeNumber = 0;
    g.FormMenu = 0;
    g.FormItem = 1;
    std::int32_t result = -9;
    TransactionEntryStep(result, args);
    bool found = false;
    for (const auto& [text, row] : drawn) {
        if (row == 3) {
            EXPECT_EQ("Sale", text);
            found = true;
            break;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(SettlementSummaryTest, NoDataFileShowsMessage42) {
    G().DataFileLetters = "           ";
    TransactionSettlementSummary(args);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("NO DATA FILES", lines[0].first);
    EXPECT_EQ(-1, lines[0].second);
}

}  // namespace
}  // namespace zov::testing
