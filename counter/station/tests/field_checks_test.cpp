// Dates and account numbers typed by the clerk, as the dialogs' field exchange sees them.
#include "common/account_checks.h"
#include "common/date_checks.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

struct FieldCheckTest : StationTest {
    void SetUp() override {
        StationTest::SetUp();
        win32::clock::use_manual({2026, 12, 28, 10, 0, 0, 1});
    }
    // Saves the one control's text through the routine; the stored value, or "refused".
    template <typename Routine>
    std::string Save(Routine routine, const std::string& typed, ui::MemoryEdit& edit) {
        edit.SetWindowText(typed);
        ui::CDataExchange dx(true, [&](int id) { return id == 7 ? &edit : nullptr; });
        std::string value = "old";
        routine(dx, 7, value);
        return dx.Failed() ? "refused" : value;
    }
};

TEST_F(FieldCheckTest, DatesByFormatAndMode) {
    struct Case {
        int format;
        const char* text;
        int mode;
        bool valid;
    } cases[] = {
        {0, "12/31/1999", kDateAny, true},
        {0, "12-31/1999", kDateAny, false},
        {0, "02-29-2000", kDateAny, true},
        {0, "02-29-2001", kDateAny, false},
        {0, "02-29-2100", kDateAny, false},
        {0, "02-29-2096", kDateAny, true},
        {1, "31-04-2020", kDateAny, false},
        {1, "30.04.2020", kDateAny, true},
        {2, "2020-02-29", kDateAny, true},
        {2, "20-02-2020", kDateAny, false},
        {0, "12-31-1906", kDateAny, true},
        {0, "12-31-1905", kDateAny, false},
        {0, "13-01-2020", kDateAny, false},
        {0, "00-10-2020", kDateAny, false},
        {0, "1-1-2020", kDateAny, false},
        {0, "12-28-2026", kDateToday, true},
        {0, "12-27-2026", kDateToday, false},
        {0, "12-28-2026", kDateTodayOrLater, true},
        {0, "12-27-2026", kDateTodayOrLater, false},
        {0, "12-28-2026", kDateBeforeToday, false},
        {0, "12-27-2026", kDateBeforeToday, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, IsValidDate(c.text, c.mode, c.format)) << c.format << " " << c.text;
}

TEST_F(FieldCheckTest, DateExchangeNormalisesAndNamesTheFormatOnFailure) {
    ui::MemoryEdit edit;
    app->m_nDateFormat = 0;
    EXPECT_EQ("12-31-1999", Save(DDX_DateText, "12/31/1999", edit));
    EXPECT_EQ("12-31-1999", edit.GetWindowText());
    // Judged by the first ten characters, which the control is left showing.
    EXPECT_EQ("12-31-1999", Save(DDX_DateText, "12.31.1999xyz", edit));
    EXPECT_EQ("12-31-1999", edit.GetWindowText());
    EXPECT_EQ("", Save(DDX_DateText, "", edit));
    EXPECT_TRUE(boxes.empty());

    const std::pair<int, unsigned> messages[] = {{0, 14310}, {1, 14309}, {2, 14315}};
    for (auto [format, message] : messages) {
        app->m_nDateFormat = format;
        boxes.clear();
        EXPECT_EQ("refused", Save(DDX_DateText, "99-99-9999", edit));
        EXPECT_EQ(std::vector<std::string>{Msg(message)}, boxes);
    }

    app->m_nDateFormat = 0;
    EXPECT_EQ("refused", Save(DDX_BirthDate, "12-28-2026", edit));
    EXPECT_EQ("07-04-1965", Save(DDX_BirthDate, "07/04/1965", edit));

    // Loading shows ten characters and repaints.
    std::string value = "01-02-2003 and more";
    ui::CDataExchange load(false, [&](int) { return &edit; });
    DDX_DateText(load, 7, value);
    EXPECT_EQ("01-02-2003", edit.GetWindowText());
    EXPECT_GT(edit.repaints, 0);
}

TEST_F(FieldCheckTest, AccountNumbers) {
    struct Case {
        bool waiver;
        const char* typed;
        const char* stored;  // "refused" when the exchange fails
    } cases[] = {
        {false, "9876543210012341234", "9876543210012341234"},
        {false, "4111111111111111", "4111111111111111"},
        {false, "4111111111111112", "refused"},
        {false, "4111 1111 1111 1111", "refused"},
        {false, "  4111111111111111 ", "4111111111111111"},
        {false, "98765432100123412345", "9876543210012341234"},
        {false, "", ""},
        {true, "4111111111111112", "4111111111111112"},
        {true, "41111111111a1112", "refused"},
    };
    for (const Case& c : cases) {
        app->m_bMod10Waiver = c.waiver;
        boxes.clear();
        ui::MemoryEdit edit;
        const std::string stored = Save(DDX_AccountNumber, c.typed, edit);
        EXPECT_EQ(c.stored, stored) << c.typed;
        EXPECT_EQ(
            stored == "refused" ? std::vector<std::string>{Msg(14303)} : std::vector<std::string>{},
            boxes);
    }
    // Loading cuts to 19 characters.
    ui::MemoryEdit edit;
    std::string value = "12345678901234567890";
    ui::CDataExchange load(false, [&](int) { return &edit; });
    DDX_AccountNumber(load, 7, value);
    EXPECT_EQ("1234567890123456789", edit.GetWindowText());
}

TEST(Luhn, DigitsOnlyAndEmptyPasses) {
    EXPECT_TRUE(CheckLuhn(""));
    EXPECT_TRUE(CheckLuhn("79927398713"));
    EXPECT_FALSE(CheckLuhn("79927398710"));
    EXPECT_FALSE(CheckLuhn("7992739871x"));
}

}  // namespace
}  // namespace station::testing
