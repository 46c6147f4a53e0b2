// The "U5" settings request: viewing a menu item and reassigning its password message.
#include <string>
#include <tuple>

#include "engine_fixture.h"
#include "entry/field_checks.h"
#include "runtime/messages.h"

namespace zov::testing {
namespace {

// Menu 2 item 3 is guarded by message 200 ("SECRET"); message 201 is a new password.
struct U5Request : EngineTest {
    FieldEntryState s;
    void SetUp() override {
        EngineTest::SetUp();
        auto& g = G();
        SetMessage(200, "SECRET   ");
        SetMessage(201, "ABCDEFGHIJKLMNOPQRST");
        std::int32_t mode = 0;
        MenuItemText(mode, -2, 0);
        for (std::int32_t m = 0; m <= 2; ++m)
            for (std::int32_t i = 0; i <= 3; ++i) {
                g.WorkString = "M" + std::to_string(m) + "I" + std::to_string(i) + "|";
                MenuItemText(mode, m, i);
            }
        MenuItemText(mode, -1, 0);
        mode = -200;
        MenuItemText(mode, 2, 3);
        g.WorkString = "U5";
        g.YesLetter = "Y";
        g.NoLetter = "N";
        g.AccountFieldIndex = g.ExpiryFieldIndex = g.AmountFieldIndex = -1;
        g.SecondAmountFieldIndex = g.ThirdAmountFieldIndex = g.PromptFieldIndex = -1;
        g.FieldCount = 5;
        // Shown lines go to standard output where the test can read them.
        g.EntryScreenFlag = -1;
        g.TraceLevel = 1;
    }
    // Checks field i with fields 0 to 4 holding the values given; returns what was shown.
    std::string Check(std::int32_t i, const std::vector<Str>& fields) {
        auto& g = G();
        for (std::size_t k = 0; k < fields.size(); ++k) g.FieldValueArray[k] = fields[k];
        g.CurrentField = i;
        g.EntryMessage = 0;
        ::testing::internal::CaptureStdout();
        FieldChecks(s, "\r");
        return ::testing::internal::GetCapturedStdout();
    }
    std::int32_t Recorded() const { return G().MenuMessageNumbers[2][3]; }
};

TEST_F(U5Request, ItemFieldShowsTheNamesAndTheRecordedNumber) {
    Check(1, {"2", "3", "", "", ""});
    EXPECT_EQ(0, G().EntryMessage);
    EXPECT_EQ("200", G().FieldValueArray[2]);
    EXPECT_EQ("M2I0 : M2I3", G().CardholderName);
}

TEST_F(U5Request, PasswordIsMaskedByAFixedLengthNeverItsOwn) {
    for (const char* number : {"200", "201"}) {
        const std::string shown = Check(2, {"2", "3", number, "", ""});
        EXPECT_NE(std::string::npos, shown.find(" password: ********\n")) << shown;
        EXPECT_EQ(std::string::npos, shown.find("*********")) << shown;
        EXPECT_EQ(std::string::npos, shown.find("SECRET")) << shown;
        EXPECT_EQ(std::string::npos, shown.find("ABCDEF")) << shown;
    }
    EXPECT_EQ(std::string::npos, Check(2, {"2", "3", "0", "", ""}).find("password"));
}

TEST_F(U5Request, ReassigningNeedsTheCurrentPassword) {
    struct Case {
        const char* answer;
        const char* current;
        std::int32_t message, recorded;
    } cases[] = {
        {"Y", "", 0, 200},        // the current password is still to come (field 4)
        {"Y", "SECRE", 1, 200},   // a wrong one
        {"Y", "secret", 1, 200},  // letter case counts
        {"N", "", 0, 200},        // not reassigning asks for nothing
        {"Y", "SECRET", 0, 201},  // trailing blanks of the message do not count
    };
    for (const auto& c : cases) {
        auto mode = -200;
        MenuItemText(mode, 2, 3);
        Check(3, {"2", "3", "201", c.answer, c.current});
        EXPECT_EQ(c.message, G().EntryMessage) << c.answer << " " << c.current;
        EXPECT_EQ(c.recorded, Recorded()) << c.answer << " " << c.current;
    }
}

// Typed in order, the current password comes after the answer: field 4 decides.
TEST_F(U5Request, TypedInOrderTheCurrentPasswordAtField4Decides) {
    for (const auto& [current, message, recorded] :
         {std::tuple{"SECRET", 0, 201}, std::tuple{"WRONG", 1, 200}, std::tuple{"", 1, 200}}) {
        auto mode = -200;
        MenuItemText(mode, 2, 3);
        Check(3, {"2", "3", "201", "Y", ""});
        EXPECT_EQ(0, G().EntryMessage);
        EXPECT_EQ(200, Recorded());
        Check(4, {"2", "3", "201", "Y", current});
        EXPECT_EQ(message, G().EntryMessage) << current;
        EXPECT_EQ(recorded, Recorded()) << current;
    }
    // A form with no field 4 cannot give the current password: refused at field 3.
    G().FieldCount = 4;
    Check(3, {"2", "3", "201", "Y", ""});
    EXPECT_EQ(1, G().EntryMessage);
}

TEST_F(U5Request, AnItemWithoutAPasswordIsReassignedFreelyAndZeroClearsIt) {
    auto mode = -9999;
    MenuItemText(mode, 2, 3);
    Check(3, {"2", "3", "201", "Y", ""});
    EXPECT_EQ(0, G().EntryMessage);
    EXPECT_EQ(201, Recorded());
    Check(4, {"2", "3", "201", "Y", ""});  // done at field 3: field 4 asks for nothing more
    EXPECT_EQ(0, G().EntryMessage);
    EXPECT_EQ(201, Recorded());
    Check(3, {"2", "3", "0", "Y", "ABCDEFGHIJKLMNOPQRST"});
    EXPECT_EQ(0, G().EntryMessage);
    EXPECT_EQ(0, Recorded());
}

TEST_F(U5Request, OutOfRangeNumbersAreRefused) {
    struct Case {
        std::int32_t field;
        const char *menu, *item, *number;
        std::int32_t message;
    } cases[] = {
        {2, "2", "3", "256", 1}, {2, "2", "3", "255", 0}, {3, "2", "3", "256", 0},
        {1, "2", "17", "", 1},   {1, "2", "16", "", 0},   {1, "13", "1", "", 1},
        {1, "-1", "1", "", 1},
        // A password message the message file cannot hold, whatever its sign.
        {2, "2", "3", "-1", 1},  {2, "2", "3", "-2147483648", 1},
        {3, "2", "3", "851", 1}, {3, "2", "3", "-2147483648", 1},
        {4, "2", "3", "-99999999999", 1},
    };
    for (const auto& c : cases) {
        Check(c.field, {c.menu, c.item, c.number, "N", ""});
        EXPECT_EQ(c.message, G().EntryMessage) << c.field << " " << c.menu << " " << c.item;
    }
    EXPECT_EQ(200, Recorded());
    // Nor is such a number recorded when the reassignment is asked for with the right password.
    Check(3, {"2", "3", "-2147483648", "Y", "SECRET"});
    EXPECT_EQ(1, G().EntryMessage);
    EXPECT_EQ(200, Recorded());
}

}  // namespace
}  // namespace zov::testing
