#include "common/date_time_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "win32/clock.h"
#include "win32/message_box.h"

namespace {

using namespace fwd;

class DateTimeEdit : public ::testing::Test {
  protected:
    void SetUp() override { win32::clock::use_manual({1999, 6, 15, 14, 5, 9, 2}); }
    void TearDown() override { win32::clock::use_real(); }
};

TEST_F(DateTimeEdit, DateStepsCrossMonthsYearsAndLeapDays) {
    struct Case {
        const char* start;
        std::function<void(CDateEdit&)> step;
        const char* result;
        int field;
    } cases[] = {
        {"02/29/1996", [](CDateEdit& e) { e.NextYear(); }, "02/28/1997", 2},
        {"12/31/1998", [](CDateEdit& e) { e.NextDay(); }, "01/01/1999", 1},
        {"03/01/2000", [](CDateEdit& e) { e.PreviousDay(); }, "02/29/2000", 1},
        {"03/01/1900", [](CDateEdit& e) { e.PreviousDay(); }, "02/28/1900", 1},
        {"01/01/1999", [](CDateEdit& e) { e.PreviousDay(); }, "12/31/1998", 1},
        {"01/31/1999", [](CDateEdit& e) { e.OnChar('m'); }, "02/28/1999", 0},
        {"01/15/1999", [](CDateEdit& e) { e.OnChar('M'); }, "12/15/1998", 0},
        {"12/15/1999", [](CDateEdit& e) { e.NextMonth(); }, "01/15/2000", 0},
        // Stepping mends what was typed: month clamped, day cut to the month.
        {"13/40/99", [](CDateEdit& e) { e.NextDay(); }, "01/01/2000", 1},
        {"00/00/1999", [](CDateEdit& e) { e.NextDay(); }, "01/02/1999", 1},
        {"", [](CDateEdit& e) { e.OnChar('d'); }, "06/16/1999", 1},
        // The grave accent rewrites without clamping; two-digit years by the window.
        {"1/2/98", [](CDateEdit& e) { e.OnChar('`'); }, "01/02/1998", -1},
        {"1/2/05", [](CDateEdit& e) { e.OnChar('`'); }, "01/02/2005", -1},
        {"1/2/45", [](CDateEdit& e) { e.OnChar('`'); }, "01/02/0045", -1},
        {"5", [](CDateEdit& e) { e.OnChar('`'); }, "06/05/1999", -1},
        {"13/45", [](CDateEdit& e) { e.OnChar('`'); }, "13/45/1999", -1},
        {"x", [](CDateEdit& e) { e.OnChar('~'); }, "06/15/1999", -1},
    };
    for (const Case& c : cases) {
        CDateEdit edit;
        edit.text = c.start;
        c.step(edit);
        EXPECT_EQ(edit.text, c.result) << c.start;
        if (c.field >= 0) {
            CDateEdit expected;
            expected.text = c.result;
            expected.SelectField(c.field);
            EXPECT_EQ(edit.selStart, expected.selStart) << c.start;
            EXPECT_EQ(edit.selEnd, expected.selEnd) << c.start;
        }
    }
}

TEST_F(DateTimeEdit, DateFieldAtCaretDrivesArrowsAndSeparators) {
    CDateEdit edit;
    edit.text = "06/15/1999";
    edit.SetSel(4, 4);  // in the day
    EXPECT_TRUE(edit.OnKeyDown(ArrowKey::Up));
    EXPECT_EQ(edit.text, "06/16/1999");
    EXPECT_EQ(edit.selStart, 3);
    EXPECT_EQ(edit.selEnd, 5);
    EXPECT_TRUE(edit.OnKeyDown(ArrowKey::Right));
    EXPECT_EQ(edit.selStart, 6);
    EXPECT_EQ(edit.selEnd, 10);
    EXPECT_EQ(edit.OnChar('.'), KeyResult::Stepped);
    EXPECT_EQ(edit.text, "06/16/2000");
    EXPECT_EQ(edit.OnChar('/'), KeyResult::Stepped);  // two "/" already: to the month
    EXPECT_EQ(edit.selStart, 0);
    EXPECT_EQ(edit.selEnd, 2);
    EXPECT_EQ(edit.OnChar('?'), KeyResult::Stepped);  // back from the month is the year
    EXPECT_EQ(edit.selStart, 6);
    EXPECT_FALSE(edit.OnKeyDown(ArrowKey::Other));

    CDateEdit typed;
    for (char c : std::string("1/2")) EXPECT_EQ(typed.OnChar(c), KeyResult::Typed);
    EXPECT_EQ(typed.OnChar('?'), KeyResult::Beep);
    EXPECT_EQ(typed.OnChar('/'), KeyResult::Typed);
    EXPECT_EQ(typed.OnChar('x'), KeyResult::Beep);
    EXPECT_EQ(typed.OnChar(8), KeyResult::Typed);
    EXPECT_EQ(typed.text, "1/2");
}

TEST(DateTimeChecks, DateAndTimeTexts) {
    struct Case {
        const char* text;
        bool date;
        bool valid;
    } cases[] = {
        {"1-2-1998", true, true},      {"01/02/98", true, true},    {"02/29/2000", true, true},
        {"12/31/2038", true, true},    {"13/01/1998", true, false}, {"02/30/1998", true, false},
        {"1/2", true, false},          {"01/01/2039", true, false}, {"00/10/1998", true, false},
        {"10:00:00 XM", false, true},  {"12:59:59 PM", false, true}, {"00:10:00 AM", false, false},
        {"12:60:00 AM", false, false}, {"10:00:00", false, false},   {"13:00:00 AM", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.date ? IsValidDateText(c.text) : IsValidTimeText(c.text), c.valid) << c.text;
    TimeParts t;
    ASSERT_TRUE(ParseTimeText("10:00:00 XM", t));
    EXPECT_EQ(t.pm, 0);
}

TEST_F(DateTimeEdit, TimeStepsWrapWithoutCarry) {
    struct Case {
        const char* start;
        std::function<void(CTimeEdit&)> step;
        const char* result;
    } cases[] = {
        {"12:30:00 PM", [](CTimeEdit& e) { e.HourUp(); }, "01:30:00 PM"},
        {"11:30:00 AM", [](CTimeEdit& e) { e.HourUp(); }, "12:30:00 AM"},
        {"01:30:00 AM", [](CTimeEdit& e) { e.HourDown(); }, "12:30:00 AM"},
        {"10:59:59 AM", [](CTimeEdit& e) { e.SecondUp(); }, "10:59:00 AM"},
        {"10:00:00 AM", [](CTimeEdit& e) { e.MinuteDown(); }, "10:59:00 AM"},
        {"10:00:00 AM", [](CTimeEdit& e) { e.OnChar('p'); }, "10:00:00 PM"},
        {"", [](CTimeEdit& e) { e.OnChar('m'); }, "12:01:00 AM"},
        {"3", [](CTimeEdit& e) { e.OnChar('h'); }, "04:00:00 AM"},
        {"x", [](CTimeEdit& e) { e.OnChar('`'); }, "02:05:09 PM"},
        {"x", [](CTimeEdit& e) { e.OnChar('~'); }, "12:00:00 AM"},
    };
    for (const Case& c : cases) {
        CTimeEdit edit;
        edit.text = c.start;
        c.step(edit);
        EXPECT_EQ(edit.text, c.result) << c.start;
    }
}

TEST_F(DateTimeEdit, TimeFieldsAndSeparatorKeys) {
    CTimeEdit edit;
    edit.text = "10:20:30 AM";
    edit.SetSel(10, 10);
    EXPECT_EQ(edit.FieldAtCaret(), 3);
    edit.IncrementField();
    EXPECT_EQ(edit.text, "10:20:30 PM");
    EXPECT_EQ(edit.OnChar(':'), KeyResult::Stepped);  // after AM/PM comes the hour
    EXPECT_EQ(edit.selStart, 0);
    EXPECT_EQ(edit.selEnd, 2);
    EXPECT_EQ(edit.OnChar(';'), KeyResult::Stepped);
    EXPECT_EQ(edit.selStart, 9);
    EXPECT_EQ(edit.OnChar(' '), KeyResult::Stepped);
    EXPECT_EQ(edit.selStart, 0);

    CTimeEdit typed;
    EXPECT_EQ(typed.OnChar(' '), KeyResult::Beep);
    for (char c : std::string("1:2:3")) EXPECT_EQ(typed.OnChar(c), KeyResult::Typed);
    EXPECT_EQ(typed.OnChar(':'), KeyResult::Beep);  // two ":" and no blank yet
    EXPECT_EQ(typed.OnChar(' '), KeyResult::Typed);
    EXPECT_EQ(typed.OnChar('q'), KeyResult::Beep);
    EXPECT_EQ(typed.text, "1:2:3 ");
}

TEST(NumberEdit, DigitsAndControlKeysOnlyAndNeverABeep) {
    for (int ch : {int{'0'}, int{'9'}, 8, 3, 22, 24})
        EXPECT_EQ(NumberEditChar(ch), KeyResult::Typed) << ch;
    for (int ch : {'a', ' ', '.', '-', '+'}) EXPECT_EQ(NumberEditChar(ch), KeyResult::Dropped) << ch;
}

TEST_F(DateTimeEdit, SpinUpArrowFocusesTheBuddyThenStepsItsCaretField) {
    CDateEdit edit;
    edit.text = "06/15/1999";
    edit.SetSel(8, 8);
    CDateSpinButton spin;
    EXPECT_EQ(spin.OnDeltaPos(-1), 0);  // no buddy yet: nothing
    spin.SetBuddy(&edit);
    EXPECT_EQ(spin.OnDeltaPos(-1), 0);
    EXPECT_TRUE(edit.focused);
    EXPECT_EQ(edit.text, "06/15/2000");
    spin.OnDeltaPos(1);
    spin.OnDeltaPos(1);
    EXPECT_EQ(edit.text, "06/15/1998");

    CTimeEdit time;
    time.text = "10:20:30 AM";
    time.SetSel(4, 4);
    CTimeSpinButton timeSpin;
    timeSpin.SetBuddy(&time);
    timeSpin.OnDeltaPos(-1);
    EXPECT_EQ(time.text, "10:21:30 AM");
}

TEST(DateTimeExchange, AFailedCheckShowsItsPromptKeepsTheValueAndNamesTheControl) {
    std::vector<std::string> shown;
    auto previous = win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        shown.push_back(r.text);
        return win32::kIdOk;
    });
    ui::MemoryEdit date("02/30/1998"), time("10:00:00 AM");
    ui::CDataExchange save(true, [&](int id) -> ui::CEditText* { return id == 1 ? &date : &time; });
    std::string dateValue = "old", timeValue;
    DDX_TimeEdit(save, 2, timeValue);
    DDX_DateEdit(save, 1, dateValue);
    EXPECT_EQ(timeValue, "10:00:00 AM");
    EXPECT_EQ(dateValue, "old");
    EXPECT_EQ(save.FailedControl(), 1);
    EXPECT_EQ(shown, std::vector<std::string>{kPromptValidDate});

    ui::CDataExchange load(false, [&](int) -> ui::CEditText* { return &date; });
    dateValue = "07/04/1998";
    DDX_DateEdit(load, 1, dateValue);
    EXPECT_EQ(date.GetWindowText(), "07/04/1998");
    win32::set_message_box_handler(previous);
}

}  // namespace
