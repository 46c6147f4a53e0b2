#include "shared/field_exchange.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "win32/message_box.h"

namespace orlen {
namespace {

TEST(DollarAmount, ParsesTheClerksForms) {
    const struct {
        const char* text;
        bool valid;
        double amount;
    } cases[] = {
        {".5", true, 0.50},          {"-3.25", true, -3.25},       {"12 34", true, 12.34},
        {"12 ", true, 12.00},        {"", true, 0},                {"   ", true, 0},
        {"+7.1", true, 7.10},        {"  42", true, 42},           {"9999999999999.99", true, 9999999999999.99},
        {"1.234", false, 0},         {"1,000.00", false, 0},       {"00000000000000", false, 0},
        {"12 34 5", false, 0},       {"1.2x", false, 0},           {"A", false, 0},
        // Only the first 18 characters count: the rest never makes the text invalid.
        {"000000000001.00   x", true, 1.00},
    };
    for (const auto& c : cases) {
        double amount = -99;
        EXPECT_EQ(ParseDollarAmount(c.text, amount), c.valid) << c.text;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(amount, c.amount) << c.text;
        }
    }
}

TEST(DollarAmount, FormatsAndKeepsTheNoValueMarker) {
    std::string text;
    EXPECT_EQ(FormatDollarAmount(text, 4294967295.0), "???");
    EXPECT_EQ(FormatDollarAmount(text, 1.005), "1.00");
    EXPECT_EQ(FormatDollarAmount(text, -3.25), "-3.25");
}

// A form of two controls that records how the exchange ended.
class Form : public FieldExchange {
  public:
    bool saving = true;
    std::map<int, std::string> text;
    std::vector<int> failed;
    bool Saving() const override { return saving; }
    std::string ControlText(int control) override { return text[control]; }
    void SetControlText(int control, const std::string& value) override { text[control] = value; }
    void Fail(int control) override { failed.push_back(control); }
};

class Boxes : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            shown.push_back(r);
            return win32::kIdOk;
        });
    }
    void TearDown() override { win32::set_message_box_handler(previous_); }
    std::vector<win32::MessageBoxRequest> shown;

  private:
    win32::MessageBoxHandler previous_;
};

TEST_F(Boxes, BadAmountIsReportedOnceAndFailsAtItsControl) {
    Form form;
    form.text[1005] = "1,000.00";
    double amount = 7;
    EXPECT_FALSE(DDX_DollarAmount(form, 1005, amount));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Invalid dollar format");
    EXPECT_EQ(shown[0].style, win32::kMbOk);
    EXPECT_EQ(form.failed, std::vector<int>{1005});

    form.saving = false;
    amount = 4294967295.0;
    form.text[1005] = "keep";
    EXPECT_TRUE(DDX_DollarAmount(form, 1005, amount));
    EXPECT_EQ(form.text[1005], "keep");
    amount = 12.5;
    EXPECT_TRUE(DDX_DollarAmount(form, 1005, amount));
    EXPECT_EQ(form.text[1005], "12.50");
}

std::tm Local(std::uint32_t time) {
    const std::time_t t = time;
    std::tm fields{};
    localtime_r(&t, &fields);
    return fields;
}

TEST(MDYDate, ReadsTwoDigitYearsIntoTheLocalCalendar) {
    const struct {
        const char* text;
        bool endOfDay;
        int year, month, day, hour, minute, second;
    } cases[] = {
        // The calendar rolls an impossible day into the next month.
        {"2/30/98", false, 1998, 3, 2, 0, 0, 0},
        {"2/30/98", true, 1998, 3, 2, 23, 59, 59},
        {"12/31/36", false, 2036, 12, 31, 0, 0, 0},
        {"07/04/70", false, 1970, 7, 4, 0, 0, 0},
        {"1/1/00", true, 2000, 1, 1, 23, 59, 59},
    };
    for (const auto& c : cases) {
        std::uint32_t time = 0;
        ASSERT_TRUE(ParseMDYDate(c.text, c.endOfDay, time)) << c.text;
        const std::tm t = Local(time);
        EXPECT_EQ(t.tm_year + 1900, c.year) << c.text;
        EXPECT_EQ(t.tm_mon + 1, c.month) << c.text;
        EXPECT_EQ(t.tm_mday, c.day) << c.text;
        EXPECT_EQ(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec,
                  c.hour * 3600 + c.minute * 60 + c.second)
            << c.text;
    }
    // Before 1970 there is no time value: 0.
    for (const char* text : {"1/1/69", "12/31/37"}) {
        std::uint32_t time = 5;
        ASSERT_TRUE(ParseMDYDate(text, false, time)) << text;
        EXPECT_EQ(time, 0u) << text;
    }
}

TEST(MDYDate, RefusesWhatIsNoDate) {
    for (const char* text : {"1/1/1998", "1/1/2037", "13/1/98", "0/1/98", "1/32/98", "1/0/98",
                             "1/1/9", "1/1/9x", "1-1-98", "", "/1/98", "a/1/98", "1/1"}) {
        std::uint32_t time = 77;
        EXPECT_FALSE(ParseMDYDate(text, false, time)) << text;
        EXPECT_EQ(time, 77u) << text;
    }
}

TEST_F(Boxes, DateExchangeReportsAndWritesBack) {
    Form form;
    form.text[7] = "1/1/1998";
    std::uint32_t time = 1;
    EXPECT_FALSE(DDX_MDYDate(form, 7, time, false));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Invalid date format");
    EXPECT_EQ(shown[0].style, win32::kMbOk | win32::kMbIconWarning);
    EXPECT_EQ(form.failed, std::vector<int>{7});

    form.text[7] = "2/30/98";
    ASSERT_TRUE(DDX_MDYDate(form, 7, time, true));
    form.saving = false;
    ASSERT_TRUE(DDX_MDYDate(form, 7, time, true));
    EXPECT_EQ(form.text[7], "03/02/98");
}

}  // namespace
}  // namespace orlen
