// Amounts, rates and card expiry dates as the form's field exchange reads and shows them.
#include "common/expiry_dates.h"
#include "form/amounts.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

struct AmountTest : StationTest {
    // Saves the one control's text through the routine: the value, or "refused" and the message.
    template <typename Routine>
    std::string Save(Routine routine, const std::string& typed, Cents& value) {
        ui::MemoryEdit edit(typed);
        ui::CDataExchange dx(true, [&](int id) { return id == 7 ? &edit : nullptr; });
        boxes.clear();
        routine(dx, 7, value);
        if (!dx.Failed()) return std::to_string(value);
        EXPECT_EQ(1u, boxes.size());
        return "refused " + (boxes.empty() ? std::string() : boxes[0]);
    }
};

TEST_F(AmountTest, AmountTextsByFormatAndLimit) {
    struct Case {
        int format;
        const char* text;
        const char* result;  // cents, or the message id of the refusal
        float maximum = 9999999.99f;
    } cases[] = {
        {0, "1234", "1234"},       {0, "5", "5"},           {0, "12.", "1200"},
        {0, " 12.5 ", "1250"},     {0, "", "0"},            {0, "1.234", "14307"},
        {0, "1.2.3", "14307"},     {0, "12a", "14307"},     {0, "1234567890", "14307"},
        {0, "999999999", "999999999"}, {0, "500.00", "50000", 500}, {0, "500.01", "14307", 500},
        {1, "12,50", "1250"},      {1, "12.50", "14306"},   {1, "1250", "1250"},
        {2, "1234567", "123456700"}, {2, "12345678", "14308"}, {2, "12.5", "14308"},
        {3, "12,5", "14308"},      {3, "500", "50000", 500}, {3, "501", "14308", 500},
    };
    for (const Case& c : cases) {
        app->m_nAmountFormat = c.format;
        app->m_fItem26 = c.maximum;
        Cents value = -1;
        const std::string got = Save(DDX_Amount, c.text, value);
        const bool refused = std::string(c.result).rfind("143", 0) == 0;
        EXPECT_EQ(refused ? "refused " + Msg(std::stoul(c.result)) : c.result, got)
            << c.format << " '" << c.text << "'";
    }
}

TEST_F(AmountTest, FormattingByFormat) {
    struct Case {
        int format;
        Cents amount;
        const char* text;
    } cases[] = {
        {0, 0, "0.00"},          {1, 0, "0,00"},         {2, 0, "0"},       {3, 0, "0"},
        {0, 5, "0.05"},          {0, 1250, "12.50"},     {1, 123456, "1234,56"},
        {2, 999999900, "9999999"}, {2, 150, "2"},        {0, 999999999, "9999999.99"},
        {0, 1000000000, "???"},  {1, 1000000000, "???"}, {2, 1000000000, "???"},
        {3, 1000000000, "???"},  {0, -1, "???"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, FormatAmount(c.amount, c.format)) << c.amount;
    app->m_nAmountFormat = 0;
    EXPECT_EQ("", FormatAmountOrBlank(0));
    EXPECT_EQ("0.01", FormatAmountOrBlank(1));

    // A value that cannot be shown leaves the control as it was.
    ui::MemoryEdit edit("old");
    SetAmountText(edit, 1000000000);
    SetRateText(edit, 15001);
    EXPECT_EQ("old", edit.GetWindowText());
    SetAmountOrBlankText(edit, 0);
    EXPECT_EQ("", edit.GetWindowText());
    EXPECT_EQ(1, edit.repaints);
}

TEST_F(AmountTest, RatesReadAndShownWithTwoDecimals) {
    struct Case {
        int format;
        const char* text;
        const char* result;
    } cases[] = {
        {0, "15", "1500"},   {0, "150", "15000"},  {0, "1500", "14316"}, {0, "150.01", "14316"},
        {0, "7.5", "750"},   {2, "7.25", "725"},   {1, "7,25", "725"},   {3, "7.25", "14317"},
        {0, "1.234", "14316"},
    };
    for (const Case& c : cases) {
        app->m_nAmountFormat = c.format;
        Cents value = -1;
        const std::string got = Save(DDX_Rate, c.text, value);
        const bool refused = std::string(c.result).rfind("143", 0) == 0;
        EXPECT_EQ(refused ? "refused " + Msg(std::stoul(c.result)) : c.result, got) << c.text;
    }
    EXPECT_EQ("15.00", FormatRate(1500, 0));
    EXPECT_EQ("150,00", FormatRate(15000, 3));
    EXPECT_EQ("???", FormatRate(15001, 0));

    // Loading shows the value in the format.
    app->m_nAmountFormat = 1;
    ui::MemoryEdit edit;
    ui::CDataExchange load(false, [&](int) { return &edit; });
    Cents rate = 1650;
    DDX_Rate(load, 1, rate);
    EXPECT_EQ("16,50", edit.GetWindowText());
}

TEST_F(AmountTest, TipDialogChecksEveryChangeAndAsksBeforeClosingEmpty) {
    app->m_nAmountFormat = 0;
    app->m_fItem26 = 1000.0f;
    ui::MemoryEdit edit;
    CAmountEntryDlg dlg(edit);
    dlg.OnInitDialog();
    EXPECT_EQ("", edit.GetWindowText());

    edit.SetWindowText("1x");
    dlg.OnAmountChange();
    EXPECT_EQ(std::vector<std::string>{Msg(kAmountMessageDot)}, boxes);
    EXPECT_EQ(1, dlg.focusReturns);
    EXPECT_FALSE(dlg.OnOK());

    edit.SetWindowText("250");
    boxes.clear();
    dlg.OnAmountChange();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ("2.50", dlg.m_strResult);

    // Empty: No stays in the dialog, Yes closes with no text.
    edit.SetWindowText("  ");
    for (int answer : {win32::kIdNo, win32::kIdYes}) {
        win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
        boxes.clear();
        EXPECT_EQ(answer == win32::kIdYes, dlg.OnOK());
        EXPECT_EQ(std::vector<std::string>{Msg(kAmountEmptyQuestion)}, boxes);
    }
    EXPECT_EQ("", dlg.m_strResult);
    EXPECT_EQ(2, dlg.focusReturns);
}

struct ExpiryTest : StationTest {
    std::string Save(void (*routine)(ui::CDataExchange&, int, std::string&), ui::MemoryEdit& edit) {
        ui::CDataExchange dx(true, [&](int) { return &edit; });
        boxes.clear();
        std::string value = "old";
        routine(dx, 3, value);
        if (!dx.Failed()) return value;
        EXPECT_EQ(std::vector<std::string>{Msg(kExpiryMessage)}, boxes);
        return "refused";
    }
};

TEST_F(ExpiryTest, ShapesAreNormalisedAndExpiredCardsRefused) {
    win32::clock::use_manual({2006, 1, 15, 10, 0, 0, 0});
    struct Case {
        const char* typed;
        const char* control;  // the control's text afterwards
        const char* plain;    // the plain variant's result
        const char* recent;   // the recent variant's result
    } cases[] = {
        {"706", "07/06", "07/06", "07/06"},
        {"7/06", "07/06", "07/06", "07/06"},
        {"0106", "01/06", "01/06", "01/06"},
        {"12/05", "12/05", "refused", "12/05"},
        {"13/05", "13/05", "refused", "refused"},
        {"12-05", "12-05", "refused", "refused"},
        {"123456", "123456", "refused", "refused"},
        {"2222", "2222", "2222", "2222"},
        {" ", " ", "", ""},
        {"0199", "01/99", "refused", "refused"},
        {"0138", "01/38", "01/38", "01/38"},
        {"12/03", "12/03", "refused", "refused"},
        {"12/04", "12/04", "refused", "12/04"},
        {"a/06", "a/06", "refused", "refused"},
        {"12", "12", "refused", "refused"},
    };
    for (const Case& c : cases) {
        ui::MemoryEdit plain(c.typed), recent(c.typed);
        EXPECT_EQ(c.plain, Save(DDX_ExpiryDate, plain)) << c.typed;
        EXPECT_EQ(c.control, plain.GetWindowText()) << c.typed;
        if (*c.recent) {
            EXPECT_EQ(c.recent, Save(DDX_ExpiryDateRecent, recent)) << c.typed;
        }
    }
}

TEST_F(ExpiryTest, RecentVariantReachesTwoYearsBack) {
    win32::clock::use_manual({2000, 3, 1, 10, 0, 0, 0});
    for (const char* typed : {"12/98", "12/97"}) {
        ui::MemoryEdit plain(typed), recent(typed);
        EXPECT_EQ("refused", Save(DDX_ExpiryDate, plain));
        EXPECT_EQ(std::string(typed) == "12/98" ? "12/98" : "refused",
                  Save(DDX_ExpiryDateRecent, recent));
    }
    ui::MemoryEdit edit;
    ui::CDataExchange load(false, [&](int) { return &edit; });
    std::string value = "07/061";
    DDX_ExpiryDate(load, 3, value);
    EXPECT_EQ("07/06", edit.GetWindowText());
}

}  // namespace
}  // namespace station::testing
