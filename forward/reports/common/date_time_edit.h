#pragma once
// The line's date and time edits: a fixed "MM/DD/YYYY" or "HH:MM:SS AM" text whose parts the
// user steps with keys or a spin button, without a calendar. The models here take the control's
// text and selection, act on a key, and hand back the new text and selection or a beep; the wx
// controls in windows/ only carry them.
#include <string>

#include "ui/field_exchange.h"

namespace fwd {

// Calendar helpers. Month indexes run 0-11; months 1-12.
bool IsLeapYear(long year);
int DaysInMonth(int monthIndex, long year);
bool IsValidDayMonthYear(long day, long month, long year);

struct DateParts {
    long month = 0, day = 0, year = 0;
};
// Splits at "/" and "-" (runs count as one); true only when month, day and year are all there.
bool ParseDateText(const std::string& text, DateParts& date);
bool IsValidDateText(const std::string& text);
// Missing parts come from today; a two-digit year 70-99 is 19xx and 0-38 is 20xx.
DateParts ParseDateDefaulted(const std::string& text);
std::string FormatDate(long day, long month, long year);

struct TimeParts {
    long hour = 12, minute = 0, second = 0;
    int pm = 0;
};
// Splits at ":" and " "; true only when hour, minute, second and the AM/PM part are all there.
// Missing parts keep the defaults (12:00:00 AM).
bool ParseTimeText(const std::string& text, TimeParts& time);
bool IsValidTime(long hour, long minute, long second, int pm);
bool IsValidTimeText(const std::string& text);
std::string FormatTime(long hour, long minute, long second, int pm);

// What a typed character did.
enum class KeyResult { Typed, Stepped, Beep, Dropped };
// Key-down codes the edits act on.
enum class ArrowKey { Left, Right, Up, Down, Other };

// What a spin button needs of its buddy.
class SpinBuddy {
  public:
    virtual ~SpinBuddy() = default;
    virtual bool HasFocus() const = 0;
    virtual void SetFocus() = 0;
    virtual void IncrementField() = 0;
    virtual void DecrementField() = 0;
};

// Text and selection of a single-line edit; exchanged as an edit's text.
class FieldEditModel : public ui::CEditText {
  public:
    std::string GetWindowText() const override { return text; }
    void SetWindowText(const std::string& value) override { text = value; }
    std::string text;
    int selStart = 0, selEnd = 0;
    void SetSel(int start, int end);

  protected:
    // Digits and backspace as the control itself would take them.
    void TypeIn(int ch);
};

class CDateEdit : public FieldEditModel, public SpinBuddy {
  public:
    void SetDate(long day, long month, long year);
    void SetToday();
    // Clamped to a real date.
    DateParts ReadDate() const;
    void NextDay();
    void PreviousDay();
    void NextMonth();
    void PreviousMonth();
    void NextYear();
    void PreviousYear();
    void IncrementField() override;
    void DecrementField() override;
    int FieldAtCaret() const;
    void SelectField(int field);
    void SelectNextField();
    void SelectPreviousField();

    KeyResult OnChar(int ch);
    // False: the key goes on to the control.
    bool OnKeyDown(ArrowKey key);

    bool HasFocus() const override { return focused; }
    void SetFocus() override { focused = true; }
    bool focused = false;

  private:
    void Write(const DateParts& d, int field);
};

class CTimeEdit : public FieldEditModel, public SpinBuddy {
  public:
    void SetTime(long hour, long minute, long second, int pm);
    void SetMidnight();
    void SetNow();
    TimeParts ReadTime() const;
    void HourUp();
    void HourDown();
    void MinuteUp();
    void MinuteDown();
    void SecondUp();
    void SecondDown();
    void SetAM();
    void SetPM();
    void ToggleAMPM();
    void IncrementField() override;
    void DecrementField() override;
    int FieldAtCaret() const;
    void SelectField(int field);
    void SelectNextField();
    void SelectPreviousField();

    KeyResult OnChar(int ch);
    bool OnKeyDown(ArrowKey key);

    bool HasFocus() const override { return focused; }
    void SetFocus() override { focused = true; }
    bool focused = false;

  private:
    void Write(const TimeParts& t, int field);
};

// Digits and control characters only; anything else is dropped without a beep.
KeyResult NumberEditChar(int ch);

// Both spin buttons: the up arrow (a negative step) steps the buddy's field at its caret up.
class CDateSpinButton {
  public:
    void SetBuddy(SpinBuddy* buddy) { buddy_ = buddy; }
    SpinBuddy* GetBuddy() const { return buddy_; }
    // The position-change notification; its result.
    int OnDeltaPos(int delta);

  private:
    SpinBuddy* buddy_ = nullptr;
};
using CTimeSpinButton = CDateSpinButton;

inline constexpr char kPromptValidDate[] = "Please enter a valid date in the form of MM/DD/YYYY.";
inline constexpr char kPromptValidTime[] = "Please enter a valid time in the form of HH:MM:SS AM.";

void DDX_DateEdit(ui::CDataExchange& dx, int controlId, std::string& value);
void DDX_TimeEdit(ui::CDataExchange& dx, int controlId, std::string& value);

}  // namespace fwd
