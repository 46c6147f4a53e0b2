#include "entry/card_capture.h"

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "entry/entry_screen.h"
#include "entry/field_entry.h"
#include "runtime/messages.h"

namespace zov::testing {
namespace {

// A licence read as the reader sends it after its "%": track 1 and track 2.
const std::string kLicence = "CAANYTOWN^DOE$JOHN$Q^123 MAIN ST^?;636014121234567=291219800115?";

struct CaptureForm : EngineTest {
    FieldEntryState s;
    void SetUp() override {
        EngineTest::SetUp();
        SetMessage(1, "OK");
        SetMessage(162, "REFUSED TYPE");
        G().WorkString = "C1";
        G().TodayText = "12-26-2026";
    }
    // The form's fields by code; the account and amount fields are found by their codes.
    void UseForm(const std::vector<std::string>& codes) {
        auto& g = G();
        g.FieldCodeList.clear();
        g.AccountFieldIndex = g.AmountFieldIndex = g.ExpiryFieldIndex = -1;
        g.SecondAmountFieldIndex = g.ThirdAmountFieldIndex = g.PromptFieldIndex = -1;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const auto n = static_cast<std::int32_t>(i);
            g.FieldCodes[i][0] = codes[i];
            g.FieldCodeList += codes[i] + "|";
            g.FieldTypes[i] = codes[i] == "AMT" ? 5 : 0;
            g.FieldMaxLengths[i] = 40;
            g.FieldEditable[i] = -1;
            if (codes[i] == "ACT") g.AccountFieldIndex = n;
            if (codes[i] == "AMT") g.AmountFieldIndex = n;
        }
        g.FieldCount = g.FormFieldTotal = static_cast<std::int32_t>(codes.size());
        g.CurrentField = 0;
        s.action = -2;
    }
    void Type(const std::string& keys) {
        s.entryText = keys;
        do {
            FieldEntry(s);
        } while (s.action == 0 && !s.entryText.empty());
    }
};

TEST_F(CaptureForm, LicenceSwipeFillsTheLicenceFieldsAndStaysOnTheAccount) {
    UseForm({"ACT", "CMN", "DLN", "DOB", "EXP", "AMT"});
    Type("%" + kLicence);
    auto& g = G();
    EXPECT_EQ(0, g.EntryMessage);
    EXPECT_EQ(kActionAgain, s.action);
    EXPECT_EQ("", g.FieldValueArray[0]);  // never taken for a bank card
    EXPECT_EQ("DOE JOHN Q", g.FieldValueArray[1]);
    EXPECT_EQ("L1234567", g.FieldValueArray[2]);
    EXPECT_EQ("01-15-1980", g.FieldValueArray[3]);
    EXPECT_EQ("2912", g.FieldValueArray[4]);
    EXPECT_EQ("636014", g.FieldValueArray[6].substr(103, 6));  // the laid-out swipe is kept
    // The account field lies before the fields filled and is empty: the entry goes on there.
    EXPECT_EQ(0, g.CurrentField);
    EXPECT_EQ("", g.Track2Text);
    EXPECT_EQ("", g.CardTypeName);
}

TEST_F(CaptureForm, LicenceSwipeOnAFormWithoutAccountMovesPastTheFilledFields) {
    UseForm({"CMN", "DLN", "DOB", "EXP", "AMT"});
    Type("%" + kLicence);
    auto& g = G();
    EXPECT_EQ(0, g.EntryMessage);
    EXPECT_EQ(3, g.CurrentField);  // the expiry, the last field filled
    EXPECT_EQ(kActionFieldDone, s.action);
    EXPECT_EQ("L1234567", g.FieldValueArray[1]);
    EXPECT_EQ("", g.FieldValueArray[4]);
}

TEST_F(CaptureForm, LicenceSwipeOnAFormWithNoPlaceForItChangesNoField) {
    UseForm({"ACT", "AMT"});
    Type("%" + kLicence);
    auto& g = G();
    EXPECT_EQ(0, g.EntryMessage);
    EXPECT_EQ(0, g.CurrentField);
    EXPECT_EQ(kActionAgain, s.action);
    EXPECT_EQ("", g.FieldValueArray[0]);
    EXPECT_EQ("", g.FieldValueArray[1]);
    EXPECT_EQ("BDAY:01-15-1980", g.CardholderName);  // the last prompt line shown
}

TEST_F(CaptureForm, ReaderIsBroughtToRestAfterTheCardSteps) {
    auto& g = G();
    const struct {
        const char* what;
        std::vector<std::string> form;
        std::string keys;
        std::int32_t atRest, armedAfter;
    } cases[] = {
        {"licence", {"CMN", "DLN", "AMT"}, "%" + kLicence, 0, 0},
        {"typed account", {"ACT", "AMT"}, "4111111111111111\r", 0, 0},
        {"already at rest", {"ACT", "AMT"}, "4111111111111111\r", -1, -1},
    };
    for (const auto& c : cases) {
        UseForm(c.form);
        g.FieldValueArray = {};
        g.PinPadArmed = -1;
        g.PinPadAtRest = c.atRest;
        Type(c.keys);
        EXPECT_EQ(c.armedAfter, g.PinPadArmed) << c.what;
    }
}

// Fleet cards of processor "Q" in card-type slot 4 (the fleet family of leading digits 69).
struct FleetCapture : CaptureForm {
    void SetUp() override {
        CaptureForm::SetUp();
        auto& g = G();
        const char* names[12] = {"VISA",  "MASTERCARD", "DISCOVER", "AMEX", "OTHER", "DEBIT",
                                 "CHECK", "HOUSE",      "",         "",     "",      ""};
        for (std::size_t i = 0; i < 12; ++i) {
            g.StrStore5x12Tables[0][i] = names[i];
            g.AuthProcessorLetters[i] = 'V';
        }
        g.AuthProcessorLetters[4] = 'Q';
        g.IndustryGasKind = -1;
        SetMessage(393, "FLEET 69");
        UseForm({"ACT", "EXP", "AMT"});
        g.ExpiryFieldIndex = 1;
    }
};

TEST_F(FleetCapture, SwipedAccountIsKeptInItsShortForm) {
    auto& g = G();
    g.ProcessorLetter1 = 'Q';
    const struct {
        const char* track2;
        const char* kept;
    } cases[] = {
        {"6900461234567890122=2512101", "1234567890122"},
        {"", "6900461234567890122"},  // a keyed number has no track to go by
    };
    for (const auto& c : cases) {
        g.FieldValueArray = {};
        g.EntryMessage = 0;
        std::int32_t day = 0, stepFlag = 0, expiryRequired = 0;
        Str track2 = c.track2, info, account = "6900461234567890122";
        SwipeAccept(day, track2, stepFlag, info, expiryRequired, g.EntryMessage, account);
        EXPECT_EQ(0, g.EntryMessage) << c.track2;
        EXPECT_EQ(4, g.CardTypeSlot) << c.track2;
        EXPECT_EQ(c.kept, g.FieldValueArray[0]) << c.track2;
        EXPECT_EQ(c.track2, track2);
    }
}

TEST_F(FleetCapture, HookRewritesOnlyProcessorQSlot4) {
    auto& g = G();
    const struct {
        char processor;
        std::int32_t slot;
        const char* account;
    } cases[] = {
        {'Q', 4, "1234567890122"},
        {'Q', 7, "6900461234567890122"},
        {'V', 4, "6900461234567890122"},
    };
    for (const auto& c : cases) {
        g.ProcessorLetter1 = c.processor;
        g.CardTypeSlot = c.slot;
        Str account = "6900461234567890122", track2 = "6900461234567890122=2512";
        FleetAccountHook(account, track2);
        EXPECT_EQ(c.account, account) << c.processor << c.slot;
    }
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

// A reader ends its record with Ctrl-W: the record is checked as a reader record (its third
// character must be "0"), where the same characters without Ctrl-W are a card swipe.
TEST_F(FleetCapture, CtrlWEndsAReaderRecord) {
    for (const bool reader : {false, true}) {
        auto& g = G();
        g.FieldValueArray = {};
        g.EntryMessage = 0;
        g.CurrentField = 0;
        s.action = -2;
        Type(std::string(";4111111111111111=2512?") + (reader ? "\x17" : ""));
        EXPECT_EQ(reader ? 172 : 0, g.EntryMessage) << reader;
        EXPECT_EQ(reader ? "" : "4111111111111111", g.FieldValueArray[0]) << reader;
    }
}

}  // namespace
}  // namespace zov::testing
