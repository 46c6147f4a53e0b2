// The field and context routines of the transaction entry, and the marker choice of the field
// checks, on a form of account, expiry, amount and invoice fields.
#include "entry/field_context.h"

#include "dispatch/marker_field.h"
#include "dispatch_test_support.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/record_helpers.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

struct FieldContextTest : DispatchTest {
    void SetUp() override {
        DispatchTest::SetUp();
        auto& g = G();
        Menus({{"Credit|C|", "Sale|aSC1 SALE,ACT EXP AMT INV |"}}, {{"C1", 0, 1}});
        g.WorkString = "C1";
        std::int32_t mode = kFormByCode;
        EntryFormRun(mode);
        for (std::int32_t i = 0; i < g.FieldCount; ++i) g.FieldCodes[i][1] = "X";
    }
};

TEST_F(FieldContextTest, SetRecordFieldWithoutTheEntryScreenOnlyStores) {
    auto& g = G();
    ASSERT_EQ(0, g.EntryScreenFlag);
    SetRecordField(0, 2, "7.50");
    EXPECT_EQ("7.50", g.FieldValueArray[2]);
    g.EntryScreenFlag = -1;  // echoed to the inert screen as well
    SetRecordField(0, 1, "2512");
    EXPECT_EQ("2512", g.FieldValueArray[1]);
}

TEST_F(FieldContextTest, NextApplicableFieldMovesByLettersAndStopsAtTheEnd) {
    auto& g = G();
    ASSERT_EQ(4, g.FieldCount);
    g.FieldCodes[1][1] = "Q";  // the expiry field does not apply to entry letters "X"
    std::int32_t cleared = 5;
    g.CurrentField = 0;
    NextApplicableField(1, 0, "X", "", "", cleared, 0, 0);
    EXPECT_EQ(2, g.CurrentField);
    EXPECT_EQ(0, cleared);
    NextApplicableField(1, 0, "", "", "", cleared, 0, 0);  // no letter: nothing applies
    EXPECT_EQ(4, g.CurrentField);
    NextApplicableField(1, -1, "", "", "", cleared, 0, 0);  // from the last field
    EXPECT_EQ(g.FieldCount, g.CurrentField);
    g.CurrentField = 1;
    NextApplicableField(1, -1, "", "", "", cleared, 0, 0);  // take-all
    EXPECT_EQ(2, g.CurrentField);
}

TEST_F(FieldContextTest, BackwardMovePassesEmptyFieldsUnlessKept) {
    auto& g = G();
    g.FieldValueArray[0] = "4111111111111111";
    g.FieldValueArray[2] = "";
    g.CurrentField = 3;
    g.FieldValueArray[3] = "";
    std::int32_t cleared = 0;
    NextApplicableField(-1, -1, "", "", "", cleared, 0, 0);
    EXPECT_EQ(g.FirstEntryField, g.CurrentField);
    g.CurrentField = 3;
    NextApplicableField(-1, -1, "", "", "", cleared, 0, -1);
    EXPECT_EQ(3, g.CurrentField);
}

TEST_F(FieldContextTest, BackStepAfterTheExpiryClearsBackToTheAccountField) {
    auto& g = G();
    ASSERT_EQ(0, g.AccountFieldIndex);
    ASSERT_EQ(1, g.ExpiryFieldIndex);
    g.EntryStartField = -1;
    g.FieldValueArray[0] = "4111111111111111";
    g.FieldValueArray[1] = "2512";
    g.CurrentField = 2;
    g.CardholderName = "SMITH/JOHN";
    Str typed = "7", t1, t2, t3, text = "x";
    std::int32_t status = 9, device = 1, cleared = 0, number = 4, keepEmpty = 0;
    FieldBackStep(typed, t1, 0, status, 0, device, t2, t3, cleared, number, text, keepEmpty, 0);
    EXPECT_EQ(0, g.CurrentField);
    EXPECT_EQ("", g.FieldValueArray[0]);
    EXPECT_EQ("", g.FieldValueArray[1]);
    EXPECT_EQ("", typed);
    EXPECT_EQ("", g.CardholderName);  // the prompt goes with the typed text
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, number);
    EXPECT_EQ("", text);

    // With the keep-text flag the typed text and the prompt stay.
    g.CurrentField = 2;
    g.CardholderName = "SMITH/JOHN";
    typed = "7";
    FieldBackStep(typed, t1, -1, status, 0, device, t2, t3, cleared, number, text, keepEmpty, 0);
    EXPECT_EQ(0, g.CurrentField);
    EXPECT_EQ("7", typed);
    EXPECT_EQ("SMITH/JOHN", g.CardholderName);

    g.CurrentField = 0;  // at the entry start nothing happens
    g.EntryStartField = 0;
    status = 9;
    FieldBackStep(typed, t1, 0, status, 0, device, t2, t3, cleared, number, text, keepEmpty, 0);
    EXPECT_EQ(9, status);
}

TEST_F(FieldContextTest, AmountVarianceAgainstTheIndustryLimit) {
    SetMessage(781, "25");
    SetMessage(783, "15");
    SetMessage(793, "20");
    const struct {
        const char* a;
        const char* b;
        std::int32_t slot, lodging, result;
    } cases[] = {
        {"12000", "10000", 0, 0, 1},                            // 20 % over a limit of 15
        {"12000", "10000", 1, 0, 0},                            // slot 1: message 793, 20
        {"12000", "10000", 0, 1, -1},                           // lodging: message 781, 25
        {"8000", "10000", 0, 0, 1},                             // the difference counts either way
        {"10100", "10000", 3, 0, 1},                            // slots above 1: limit 0
        {"10000", "10000", 3, 0, 0},  {"500", "50", 0, 0, -1},  // b below 100: percentage 0
    };
    for (const auto& c : cases) {
        auto& g = G();
        g.CardTypeSlot = c.slot;
        g.IndustryLodgingKind = c.lodging;
        std::int32_t result = 7;
        AmountVarianceCheck(result, c.a, c.b);
        EXPECT_EQ(c.result, result) << c.a << " " << c.b << " slot " << c.slot;
    }
}

TEST_F(FieldContextTest, PasswordWithoutKeysIsRefused) {
    SetMessage(600, "secret");
    std::int32_t result = 5;
    AskPassword(600, result);
    EXPECT_EQ(0, result);
}

TEST_F(FieldContextTest, ContextKeepsItsTwoValues) {
    std::int32_t a = 3, b = -7;
    SaveRestoreContext(0, a, b);
    a = 0;
    b = 0;
    SaveRestoreContext(1, a, b);
    EXPECT_EQ(3, a);
    EXPECT_EQ(-7, b);
}

TEST_F(FieldContextTest, RecordFileHoldsTheRecordAsItsOnlyLine) {
    auto& g = G();
    std::int32_t a = 1, b = 2;
    SaveRestoreContext(0, a, b);
    g.WorkString = "C1";
    g.FieldValueArray[0] = "4111111111111111";
    a = b = 0;
    Str name = root + "one.rec";
    WriteRecordFile(name, a, b);
    const std::string text = Read("one.rec");
    EXPECT_EQ(0u, text.find("\"C1\",\"4111111111111111\"")) << text;
    EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(1, a);
    EXPECT_EQ(2, b);
}

TEST_F(FieldContextTest, ExpiryFieldKeepsFourCharactersAndLosesTheTrack) {
    auto& g = G();
    Str track = "x", account = "y", expiry = "z";
    g.FieldValueArray[1] = "2512";
    SplitExpiryTrack(track, account, expiry);
    EXPECT_EQ("", track);
    EXPECT_EQ("", account);
    EXPECT_EQ("2512", g.FieldValueArray[1]);
    g.FieldValueArray[1] = "2512;4111111111111111=25121010000000000?";
    SplitExpiryTrack(track, account, expiry);
    EXPECT_EQ(-1, g.CardSwiped);
    EXPECT_EQ("2512" + track, g.FieldValueArray[1]);
}

TEST_F(FieldContextTest, DateTimeStampAndEntryTimer) {
    auto& g = G();
    g.TodayText = "12-26-2026";
    SetTxnDateTime();
    EXPECT_EQ("12-26-2026", g.ExtensionValue1);
    EXPECT_EQ("10:00:00", g.ExtensionValue2);
    Str timer = "old";
    g.CardSwiped = 0;
    RestartEntryTimer(timer);
    EXPECT_NE("old", timer);
    EXPECT_EQ(-1, g.CardSwiped);
}

TEST_F(FieldContextTest, MarkerFieldChoice) {
    const struct {
        std::int32_t field, amountField;
        const char* amount;
        char processor;
        const char* a;
        const char* b;
    } cases[] = {
        {2, 2, "0.00", 'Q', "", "H"}, {2, 2, "0.00", 'V', "H", ""}, {2, 2, "1.00", 'Q', "H", ""},
        {1, 2, "0.00", 'Q', "H", ""}, {-1, -1, "", 'Q', "", "H"},
    };
    for (const auto& c : cases) {
        auto& g = G();
        g.AmountFieldIndex = c.amountField;
        g.CardTypeSlot = 4;
        g.SettleProcessorLetters[4] = c.processor;
        Str a = "?", b = "?";
        ChooseMarkerField(c.field, c.amount, a, b);
        EXPECT_EQ(c.a, a) << c.field << c.amount << c.processor;
        EXPECT_EQ(c.b, b) << c.field << c.amount << c.processor;
    }
}

}  // namespace
}  // namespace zov::testing
