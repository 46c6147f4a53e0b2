// The checks at the end of a field's entry: amounts against the base amount, the mail-order
// variance, the purchase card's saved total and the maximum; the totals and dates that follow an
// accepted amount; the nightly rate of a stay; the table lookup of a typed field; the merchant
// selection.
#include "entry/field_checks.h"

#include <map>
#include <string>
#include <vector>

#include "entry/amount_marks.h"
#include "record/field_values.h"
#include "runtime/numbered_files.h"
#include "set_file_support.h"

namespace zov::testing {
namespace {

struct FieldSpec {
    const char* code;
    std::int32_t type;
};

// A form of the fields given, none of them in a role unless a test says so; amounts with ".".
void Form(const std::vector<FieldSpec>& fields) {
    auto& g = G();
    g.FieldCodeList.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        g.FieldCodes[i][0] = fields[i].code;
        g.FieldTypes[i] = fields[i].type;
        g.FieldCodeList += std::string(fields[i].code) + "|";
    }
    g.FieldCount = static_cast<std::int32_t>(fields.size());
    g.AccountFieldIndex = g.ExpiryFieldIndex = g.AmountFieldIndex = -1;
    g.SecondAmountFieldIndex = g.ThirdAmountFieldIndex = g.PromptFieldIndex = -1;
    g.VatFieldIndex = -1;
    g.FormatSettings[31] = "..";
    g.AnswerKeys = "YNX";
}

struct FieldChecksTest : FilesTest {
    FieldEntryState s;

    // The clerk's answers to the questions come from a keystroke script.
    void Answers(const std::string& keys) { KeyScript(keys); }
    // Checks field i holding value; returns EntryMessage.
    std::int32_t Check(std::int32_t i, const Str& value) {
        auto& g = G();
        g.FieldValueArray[i] = value;
        g.CurrentField = i;
        g.EntryMessage = 0;
        g.RtMessageText.clear();
        FieldChecks(s, "\r");
        return g.EntryMessage;
    }
};

// Field 0 the base amount, 1 a further amount such as a tip, 3 a tax amount.
struct AmountChecks : FieldChecksTest {
    void SetUp() override {
        FieldChecksTest::SetUp();
        SetMessage(22, "AMOUNT TOO LARGE");
        SetMessage(735, "OUTSIDE VARIANCE");
        SetMessage(783, "15");
        Prepare();
    }
    // The form as each case starts from: nobody at the keys, nothing saved, no options.
    void Prepare() {
        auto& g = G();
        Form({{"AMT", 5}, {"TIP", 5}, {"CMN", 0}, {"VTT", 5}});
        g.AmountFieldIndex = 0;
        g.FieldValueArray.fill(Str());
        g.FieldBackupCopy.fill(Str());
        g.FieldValueArray[0] = "10.00";
        g.CurrentProcessorCode = 'V';
        g.EntryScreenFlag = g.KeyScriptPlay = 0;
        g.IndustryMailOrder = g.PurchaseCardMode = g.RestartLimit = 0;
        g.ExtensionValue4.clear();
        s = FieldEntryState();
    }
};

TEST_F(AmountChecks, MoreThanTwiceTheBaseAndAbove2000CentsIsQuestioned) {
    struct Case {
        const char* amount;
        const char* answer;  // "" when no one answers
        bool asked;
        std::int32_t message;
    } cases[] = {
        {"20.01", "", true, 0},    // no one to ask: the amount stands
        {"20.01", "Y", true, 22},  // any answer but the third letter refuses
        {"20.01", "N", true, 22}, {"20.01", "X", true, 0},
        {"19.99", "Y", false, 0},  // not above 2000 cents
        {"20.00", "Y", false, 0},  // not above twice the base
    };
    for (const auto& c : cases) {
        Prepare();
        if (*c.answer) Answers(c.answer);
        EXPECT_EQ(c.message, Check(1, c.amount)) << c.amount << " " << c.answer;
        EXPECT_EQ(c.asked, G().RtMessageText.rfind("AMOUNT TOO LARGE", 0) == 0) << c.amount;
    }
}

TEST_F(AmountChecks, MailOrderAmountBeyondTheVarianceNeedsAYes) {
    auto& g = G();
    struct Case {
        const char* amount;
        const char* answer;
        std::int32_t message;
    } cases[] = {
        {"15.00", "Y", 0},    // 50 % over the authorized 10.00, confirmed
        {"15.00", "N", 735},  // not confirmed
        {"15.00", "X", 735},  // no answer either
        {"11.50", "N", 0},    // 15 %: within the limit, nothing asked
        {"9.00", "N", 0},     // below the authorized amount
    };
    for (const auto& c : cases) {
        Prepare();
        g.IndustryMailOrder = -1;
        g.ExtensionValue4 = "A1000~1000";
        Answers(c.answer);
        EXPECT_EQ(c.message, Check(1, c.amount)) << c.amount << " " << c.answer;
    }
    Prepare();
    g.ExtensionValue4 = "A1000~1000";
    g.IndustryMailOrder = -1;
    g.CurrentProcessorCode = 'C';  // processor "C" and the base field are not compared
    EXPECT_EQ(0, Check(1, "15.00"));
    g.CurrentProcessorCode = 'V';
    g.CardTypeSlot = 1;
    EXPECT_EQ(0, Check(1, "15.00"));
}

TEST_F(AmountChecks, SlotsFromSevenRefuseAnAmountAboveTheBase) {
    G().CardTypeSlot = 7;
    EXPECT_EQ(kMsgAmountRefused, Check(1, "10.01"));
    EXPECT_EQ(0, Check(1, "10.00"));
    G().CardTypeSlot = 6;
    EXPECT_EQ(0, Check(1, "10.01"));
}

TEST_F(AmountChecks, MaximumCountsTheAmountTheCompanionAndTheThirdAmountsPercent) {
    auto& g = G();
    g.FormatSettings[26] = "1250";
    EXPECT_EQ(0, Check(1, "12.49"));
    EXPECT_EQ(kMsgAmountTooLarge, Check(1, "12.50"));
    EXPECT_EQ(kMsgAmountTooLarge, Check(1, "-1.00"));
    EXPECT_EQ(kMsgAmountTooLarge, Check(1, "0000000001"));  // ten characters

    // The companion amount (base plus tax, the base lying before the field) reaches it.
    g.RestartLimit = 3;
    g.VatFieldIndex = 3;
    g.FieldValueArray[3] = "2.50";
    EXPECT_EQ(kMsgAmountTooLarge, Check(1, "1.00"));
    g.FieldValueArray[3] = "2.49";
    EXPECT_EQ(0, Check(1, "1.00"));

    // The third amount with its percentage added.
    g.RestartLimit = 0;
    g.ThirdAmountFieldIndex = 1;
    g.AmountPercent = 10;
    EXPECT_EQ(kMsgAmountTooLarge, Check(1, "11.37"));
    EXPECT_EQ(0, Check(1, "11.36"));
}

TEST_F(AmountChecks, AcceptedAmountIsRewrittenAndTheFormMovesOn) {
    auto& g = G();
    EXPECT_EQ(0, Check(0, "5"));
    EXPECT_EQ("0.05", g.FieldValueArray[0]);
    EXPECT_EQ(1, g.CurrentField);
    EXPECT_EQ("5", s.baseAmount);

    g.CurrentProcessorCode = 'T';
    Check(0, "5.00");
    EXPECT_EQ(0, g.CurrentField);
    g.CurrentProcessorCode = 'V';
    g.ThirdAmountFieldIndex = 1;
    Check(0, "5.00");
    EXPECT_EQ(0, g.CurrentField);
    EXPECT_EQ("500", s.baseAmount);
}

// Purchase cards of processor "B": the amounts up to the restart limit (here the tax field 3)
// may not give a companion amount above what the form held when it was saved.
TEST_F(AmountChecks, CompanionAboveTheSavedTotalRestoresTheSavedForm) {
    struct Case {
        const char* tax;
        const char* setting28;
        std::int32_t message;
    } cases[] = {
        {"3.00", "1", 730},  // 10.00 + 3.00 above 10.00 + 2.00
        {"2.00", "1", 0},
        {"2.00", "0", 730},  // setting 28 "0": the base alone counts
    };
    for (const auto& c : cases) {
        Prepare();
        auto& g = G();
        g.PurchaseCardMode = 1;
        g.CurrentProcessorCode = 'B';
        g.RestartLimit = 3;
        g.VatFieldIndex = 3;
        g.FormatSettings[28] = c.setting28;
        g.FieldBackupCopy[0] = "10.00";
        g.FieldBackupCopy[1] = "";
        g.FieldBackupCopy[2] = "SMITH";
        g.FieldBackupCopy[3] = "2.00";
        g.FieldValueArray[2] = "JONES";
        g.FieldValueArray[3] = c.tax;
        EXPECT_EQ(c.message, Check(1, "1.00")) << c.tax << " " << c.setting28;
        if (c.message != 0) {
            EXPECT_EQ(0, g.CurrentField);
            EXPECT_EQ("10.00", g.FieldValueArray[0]);
            EXPECT_EQ("", g.FieldValueArray[1]);
            EXPECT_EQ("SMITH", g.FieldValueArray[2]);
            EXPECT_EQ("2.00", g.FieldValueArray[3]);
        } else {
            EXPECT_EQ("1.00", g.FieldValueArray[1]);
            EXPECT_EQ("JONES", g.FieldValueArray[2]);
        }
    }
    Prepare();
    // A card capture does not compare.
    auto& g = G();
    g.PurchaseCardMode = 1;
    g.CurrentProcessorCode = 'B';
    g.RestartLimit = 3;
    g.VatFieldIndex = 3;
    g.FieldValueArray[3] = "9.00";
    s.captureFlag = -1;
    EXPECT_EQ(0, Check(1, "1.00"));
}

TEST_F(AmountChecks, ZeroBaseAmountOfListedProcessorsIsRefused) {
    auto& g = G();
    g.ProcessorLetter = "A";
    EXPECT_EQ(kMsgAmountRefused, Check(0, "0.00"));
    g.ProcessorLetter = "Q";
    EXPECT_EQ(0, Check(0, "0.00"));
    g.WorkString = "GA";
    EXPECT_EQ(kMsgAmountRefused, Check(0, "0.00"));
    g.FieldCodes[0][0] = "AMF";
    EXPECT_EQ(0, Check(0, "0.00"));
}

// Form: 0 base amount, 1 "CME" (an amount), 2 its neighbour. The authorized amount is the last
// item of the record's amount history.
TEST_F(FieldChecksTest, CmeTotalsFollowTheAuthorizedAmount) {
    Form({{"AMT", 5}, {"CME", 5}, {"CMN", 0}});
    auto& g = G();
    g.AmountFieldIndex = 0;
    g.ExtensionValue4 = "A900~1500";
    g.FieldBackupCopy[1] = "5.00";
    g.CurrentProcessorCode = 'C';
    Check(0, "10.00");
    EXPECT_EQ("5.00", g.FieldValueArray[1]);  // below the authorized 15.00: the saved value
    Check(0, "30.00");
    EXPECT_EQ("20.00", g.FieldValueArray[1]);  // 30.00 - 15.00 + 5.00

    g.CurrentProcessorCode = 'Y';
    Check(1, "2.00");
    EXPECT_EQ("17.00", g.FieldValueArray[0]);  // the authorized amount and the entry
    g.CurrentProcessorCode = 'V';
    Check(1, "3.00");
    EXPECT_EQ("17.00", g.FieldValueArray[0]);
}

TEST_F(FieldChecksTest, ProcessorXGetsTheEndDateFromTheAmountAndTheDailyRate) {
    Form({{"AMT", 5}, {"Cmr", 5}, {"cMA", 2}, {"cMa", 2}});
    auto& g = G();
    g.AmountFieldIndex = 0;
    g.CurrentProcessorCode = 'X';
    g.FieldValueArray[1] = "100.00";
    g.FieldValueArray[2] = "12-20-2026";
    Check(0, "300.00");
    EXPECT_EQ("12-23-2026", g.FieldValueArray[3]);
    g.FieldValueArray[3].clear();
    Check(0, "99.00");  // less than a day
    EXPECT_EQ("", g.FieldValueArray[3]);
}

// Form: 0 base amount, 1 arrival, 2 departure, 3 the nightly rate.
TEST_F(FieldChecksTest, StayDatesGiveTheNightlyRate) {
    Form({{"AMT", 5}, {"cMA", 2}, {"CMD", 2}, {"Cmr", 5}});
    auto& g = G();
    g.AmountFieldIndex = 0;
    g.FieldValueArray[0] = "100.00";
    g.FieldValueArray[1] = "12-20-2026";
    struct Case {
        std::int32_t processor, lodging, kind;
        const char* date;
        const char* rate;
    } cases[] = {
        {'D', 1, 1, "12-24-2026", "25.00"}, {'d', 2, 6, "12-23-2026", "33.33"},
        {'V', 1, 1, "12-24-2026", ""},      {'D', 0, 1, "12-24-2026", ""},
        {'D', 1, 7, "12-24-2026", ""},      {'D', 1, 1, "12-32-2026", ""},
    };
    for (const auto& c : cases) {
        g.CurrentProcessorCode = c.processor;
        g.IndustryLodgingKind = c.lodging;
        g.FormKind = c.kind;
        g.FieldValueArray[3].clear();
        Check(2, c.date);
        EXPECT_EQ(c.rate, g.FieldValueArray[3]) << c.processor << " " << c.date;
    }
    // The base amount must come before the date.
    g.AmountFieldIndex = 3;
    g.CurrentProcessorCode = 'D';
    g.FormKind = 1;
    g.FieldValueArray[3] = "1.00";
    Check(2, "12-24-2026");
    EXPECT_EQ("1.00", g.FieldValueArray[3]);
}

TEST_F(FieldChecksTest, TypedKeyOfATableFieldFillsTheNextField) {
    Form({{"STA", 0}, {"STN", 0}});
    auto& g = G();
    g.TableCodeList = "STA ";
    g.TableLookupCache = "~STANY|NEW YORK~STAVT|VERMONT~";
    Check(0, "VT");
    EXPECT_EQ("VERMONT", g.FieldValueArray[1]);
    s.captureFlag = -1;  // not for card data
    Check(0, "NY");
    EXPECT_EQ("VERMONT", g.FieldValueArray[1]);
}

TEST_F(FieldChecksTest, ExpiryFieldTakesTheFleetEntryModesFromTrackTwo) {
    Form({{"ACT", 0}, {"EXP", 0}});
    auto& g = G();
    g.AccountFieldIndex = 0;
    g.ExpiryFieldIndex = 1;
    g.ProcessorLetter1 = 'Q';
    g.FormKindC = -1;
    g.CardTypeCode = "TE";
    g.FieldValueArray[0] = "7071234567890123";
    s.cardTypeInfo = "0";  // what the swipe left: not track data
    struct Case {
        const char *track2, *letters;
    } cases[] = {
        {"", "*@X"},                                    // no track: both prompts asked
        {";7071234567890123=2812000000010000?", "*X"},  // prompt bits 1 at position 30
    };
    for (const auto& c : cases) {
        g.Track2Text = c.track2;
        s.modeText2.clear();
        Check(1, "2812");
        EXPECT_EQ(c.letters, s.modeText2) << c.track2;
    }
}

TEST(ZeroAmountMarks, OnlyAZeroBaseAmountOfProcessorQMarksTheSecond) {
    struct Case {
        const char* amount;
        std::int32_t field;
        const char* letter;
        const char *first, *second;
    } cases[] = {
        {"0", 2, "Q", "", "H"}, {"000", 2, "Q", "", "H"}, {"1", 2, "Q", "H", ""},
        {"0", 3, "Q", "H", ""}, {"0", 2, "V", "H", ""},
    };
    for (const auto& c : cases) {
        ResetEngineGlobals();
        G().AmountFieldIndex = 2;
        G().ProcessorLetter = c.letter;
        std::int32_t field = c.field;
        Str amount = c.amount, first = "?", second = "?";
        ZeroAmountMarks(field, amount, first, second);
        EXPECT_EQ(c.first, first) << c.amount << c.field << c.letter;
        EXPECT_EQ(c.second, second) << c.amount << c.field << c.letter;
    }
    ResetEngineGlobals();
}

// A merchant-numbered installation: the merchant comes from field 0 or a "CMM" field.
struct MerchantSelection : SetFileTest {
    FieldEntryState s;
    void SetUp() override {
        SetFileTest::SetUp();
        WriteSetFile("SHOPBASE.SET", "FIRST MERCHANT");
        WriteSetFile("SHOP0002.SET", "SECOND MERCHANT");
        Form({{"MER", 0}, {"CMN", 0}, {"CMM", 0}});
        G().MerchantField7Mode = 1;
    }
    std::int32_t Check(std::int32_t i, std::int32_t kind, const Str& value) {
        auto& g = G();
        Form({{"MER", 0}, {"CMN", 0}, {"CMM", 0}});  // as the load may have left it
        g.FormKind = kind;
        g.FieldValueArray[0] = value;
        g.FieldValueArray[1].clear();
        g.CurrentField = i;
        g.EntryMessage = 0;
        s.action = 0;
        s.restartField = 0;
        FieldChecks(s, "\r");
        return g.EntryMessage;
    }
};

TEST_F(MerchantSelection, LoadedMerchantRestartsTheFormAndAMissingOneIsRefused) {
    struct Case {
        std::int32_t field, kind;
        const char* merchant;
        std::int32_t message, action, restart;
    } cases[] = {
        {0, 1, "7", 1, 0, 0},                        // no set file for merchant 7
        {0, 1, "2", 0, 1, 1}, {0, 1, "2", 0, 0, 0},  // already the merchant in force
        {0, 6, "7", 0, 0, 0},                        // kind 6 selects no merchant at field 0
        {2, 6, "7", 1, 0, 0},                        // but a "CMM" field does
        {0, 8, "7", 1, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.message, Check(c.field, c.kind, c.merchant)) << c.field << " " << c.kind;
        EXPECT_EQ(c.action, s.action) << c.field << " " << c.kind << " " << c.merchant;
        EXPECT_EQ(c.restart, s.restartField) << c.field << " " << c.kind;
    }
    EXPECT_EQ("SECOND MERCHANT", FormatSetting(1));
}

TEST_F(AmountChecks, TheTaxIsWorkedOutOnceAmountAndRateAreEntered) {
    auto& g = G();
    Form({{"AMT", 5}, {"VA2", 0}, {"CMN", 0}, {"VAT", 5}});
    g.AmountFieldIndex = 0;
    g.VatFieldIndex = 3;
    g.FieldValueArray[0] = "100.00";
    EXPECT_EQ(0, Check(1, ""));
    EXPECT_EQ("", g.FieldValueArray[3]);  // no rate yet
    EXPECT_EQ(0, Check(1, "17.50"));
    EXPECT_EQ("17.50", g.FieldValueArray[3]);
}

}  // namespace
}  // namespace zov::testing
