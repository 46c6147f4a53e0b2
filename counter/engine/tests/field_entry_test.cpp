#include "entry/field_entry.h"

#include <string>

#include "engine_fixture.h"
#include "entry/card_capture.h"
#include "entry/completion.h"
#include "entry/field_checks.h"
#include "runtime/messages.h"

namespace zov::testing {
namespace {

void SetMessage(std::int32_t n, const Str& text) {
    Str kept = G().WorkString;
    G().WorkString = text;
    MsgText(-n);
    G().WorkString = kept;
}

// A card form: 0 account, 1 expiry, 2 amount, 3 name, 4 a date; VISA in slot 0.
struct EntryForm : EngineTest {
    FieldEntryState s;
    void SetUp() override {
        EngineTest::SetUp();
        auto& g = G();
        SetMessage(1, "OK");
        SetMessage(360, "VI");
        SetMessage(4, "NO NAME");
        SetMessage(166, "AMOUNT REFUSED");
        SetMessage(162, "REFUSED TYPE");
        g.StrStore5x12Tables[0][0] = "VISA";
        g.AuthProcessorLetters[0] = 'V';
        g.WorkString = "C1";
        const char* codes[] = {"ACT", "EXP", "AMT", "CMN", "DAT"};
        const std::int32_t types[] = {0, 0, 5, 1, 2}, lengths[] = {19, 4, 9, 26, 10};
        g.FieldCodeList.clear();
        for (int i = 0; i < 5; ++i) {
            g.FieldCodes[i][0] = codes[i];
            g.FieldCodeList += std::string(codes[i]) + "|";
            g.FieldTypes[i] = types[i];
            g.FieldMaxLengths[i] = lengths[i];
            g.FieldEditable[i] = -1;
        }
        g.FieldCount = 5;
        g.AccountFieldIndex = 0;
        g.ExpiryFieldIndex = 1;
        g.AmountFieldIndex = 2;
        g.SecondAmountFieldIndex = g.ThirdAmountFieldIndex = g.PromptFieldIndex = -1;
        g.FormatSettings[31] = "..";
        g.CurrentField = 0;
        s.action = -2;
    }
    // Steps the form with the queued keys until the action is not 0 or the keys run out.
    void Type(const std::string& keys) {
        s.entryText = keys;
        do {
            FieldEntry(s);
        } while (s.action == 0 && !s.entryText.empty());
    }
};

const std::string kPan = "4111111111111111";

TEST_F(EntryForm, SwipeOfBothTracksFillsAccountExpiryAndName) {
    Type("%B" + kPan + "^SMITH/JOHN^0512101123456?;" + kPan + "=0512101123456?");
    auto& g = G();
    EXPECT_EQ(0, g.EntryMessage);
    EXPECT_EQ(kPan, g.FieldValueArray[0]);
    EXPECT_EQ("0512", g.FieldValueArray[1].substr(0, 4));
    EXPECT_GT(g.FieldValueArray[1].size(), 4u);  // the parsed data follows the expiry
    EXPECT_EQ("SMITH/JOHN", g.FieldValueArray[3]);
    EXPECT_EQ("VISA: SMITH/JOHN", g.CardholderName);
    EXPECT_EQ(1, g.CurrentField);
}

TEST_F(EntryForm, TracksThatDisagreeOnTheExpiryAreRefused) {
    Type("%B" + kPan + "^SMITH/JOHN^0612101123456?;" + kPan + "=0512101123456?");
    EXPECT_EQ(172, G().EntryMessage);
    EXPECT_EQ(-2, s.action);
}

TEST_F(EntryForm, KeyedBAndDigitsAtTheAccountField) {
    Type("B" + kPan + "\r");
    EXPECT_EQ(kPan, G().FieldValueArray[0]);
    EXPECT_EQ(0, G().EntryMessage);
}

TEST_F(EntryForm, ShortNumberNotStartingWithBIsRefused) {
    Type(";1234\r");
    EXPECT_EQ(172, G().EntryMessage);
}

TEST_F(EntryForm, F10NeedsAFieldBesidesTheAccount) {
    auto& g = G();
    g.FieldValueArray[0] = kPan;
    s.entryKey = std::string("\0D", 2);
    FieldEntry(s);
    EXPECT_EQ(8, g.EntryMessage);
    EXPECT_EQ(-2, s.action);
    g.FieldValueArray[2] = "1.00";
    s.entryKey = std::string("\0D", 2);
    FieldEntry(s);
    EXPECT_EQ(5, s.action);
}

TEST_F(EntryForm, EscActions) {
    s.entryKey = "\x1b";
    FieldEntry(s);
    EXPECT_EQ(4, s.action);
    s.lastPass = -1;
    s.entryKey = "\x1b";
    FieldEntry(s);
    EXPECT_EQ(11, s.action);
    s.lastPass = 0;
    s.formFlag23 = -1;
    G().WorkString = "P1";
    s.entryKey = "\x1b";
    FieldEntry(s);
    EXPECT_EQ(6, s.action);
}

TEST_F(EntryForm, NoKeySourceReturnsAtOnce) {
    FieldEntry(s);
    EXPECT_EQ(4, s.action);
}

TEST_F(EntryForm, DateDigitsAreRefusedByPosition) {
    auto& g = G();
    g.CurrentField = 4;
    Type("13");
    EXPECT_EQ("1", g.FieldValueArray[4]);
    g.FieldValueArray[4].clear();
    g.EntryCursor = 0;
    Type("0230");
    EXPECT_EQ("02-3", g.FieldValueArray[4]);
}

TEST_F(EntryForm, DeleteKeyRemovesTheCharacterAtTheCursor) {
    auto& g = G();
    g.CurrentField = 3;
    g.FieldValueArray[3] = "ABC";
    s.action = 0;
    g.EntryCursor = 1;
    s.entryKey = std::string("\0S", 2);
    FieldEntry(s);
    EXPECT_EQ("AC", g.FieldValueArray[3]);
}

TEST_F(EntryForm, MonthFirstDatesAreCheckedForRealDays) {
    struct Case {
        const char* date;
        std::int32_t order, message;
    } cases[] = {{"02-29-1999", 0, 170}, {"02-29-2000", 0, 0},  {"04-31-1998", 0, 170},
                 {"12-31-2099", 0, 0},   {"01-01-2100", 0, 170}, {"31-12-1999", 1, 0},
                 {"02-29-1900", 0, 170}};
    for (const auto& c : cases) {
        auto& g = G();
        g.FormatSettings[30] = std::to_string(c.order);
        g.CurrentField = 4;
        g.FieldValueArray[4] = c.date;
        s.entryKey = "\r";
        FieldEntry(s);
        EXPECT_EQ(c.message, g.EntryMessage) << c.date;
    }
}

TEST_F(EntryForm, NegativeMinimumLengthAllowsEmpty) {
    auto& g = G();
    g.CurrentField = 3;
    g.FieldMinLengths[3] = -4;
    for (auto [value, message] : {std::pair<const char*, int>{"", 0}, {"ABC", 169}, {"ABCD", 0}}) {
        g.FieldValueArray[3] = value;
        s.entryKey = "\r";
        FieldEntry(s);
        EXPECT_EQ(message, g.EntryMessage) << value;
    }
}

TEST_F(EntryForm, U4ShowsAMessageText) {
    auto& g = G();
    SetMessage(250, "TWO FIFTY");
    SetMessage(150, "ONE FIFTY");
    g.WorkString = "U4";
    g.AccountFieldIndex = g.ExpiryFieldIndex = g.AmountFieldIndex = -1;
    g.FieldTypes[0] = 0;
    g.FieldValueArray[0] = "250";
    s.entryKey = "\r";
    FieldEntry(s);
    EXPECT_EQ("TWO FIFTY", g.FieldValueArray[1]);
    EXPECT_EQ(0, g.EntryMessage);
    g.FieldValueArray[0] = "150";
    s.entryKey = "\r";
    FieldEntry(s);
    EXPECT_EQ("ONE FIFTY", g.FieldValueArray[1]);
    EXPECT_EQ(1, g.EntryMessage);
}

TEST_F(EntryForm, RequestFileNegativeAmountIsAnsweredN166) {
    auto& g = G();
    g.SwitchGPos = 2;
    g.KeyboardMode = 'B';
    g.AccountFieldIndex = g.ExpiryFieldIndex = -1;
    g.FieldValueArray[2] = "-5.00";
    TransactionEntryArgs args;
    std::int32_t result = 0;
    TransactionCompletion(result, args);
    EXPECT_EQ(2, result);
    EXPECT_EQ("NAMOUNT REFUSED", g.AnswerText);
}

}  // namespace
}  // namespace zov::testing
