#include "common/date_time_edit.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "win32/clock.h"
#include "win32/message_box.h"

namespace fwd {

namespace {

constexpr long kNumberLimit = 999999999;  // keeps every step and format within range

// Leading blanks, a sign and decimal digits, as a C reader of longs takes them; 0 when none.
long ReadNumber(const std::string& part) {
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t')) ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
    long value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
        value = std::min(kNumberLimit, value * 10 + (part[i] - '0'));
    return negative ? -value : value;
}

std::vector<std::string> Split(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (std::char_traits<char>::find(separators, std::char_traits<char>::length(separators), c)) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

int Count(const std::string& text, char c) {
    return static_cast<int>(std::count(text.begin(), text.end(), c));
}

int Pos(std::size_t p, std::size_t npos_as) {
    return static_cast<int>(p == std::string::npos ? npos_as : p);
}

void ClampDay(DateParts& d) {
    const int length = DaysInMonth(static_cast<int>(d.month - 1), d.year);
    if (d.day > length) d.day = length;
}

}  // namespace

bool IsLeapYear(long year) {
    if (year % 100 == 0) return year % 400 == 0;
    return year % 4 == 0;
}

int DaysInMonth(int monthIndex, long year) {
    if (monthIndex == 1) return IsLeapYear(year) ? 29 : 28;
    if (monthIndex == 3 || monthIndex == 5 || monthIndex == 8 || monthIndex == 10) return 30;
    return 31;
}

bool IsValidDayMonthYear(long day, long month, long year) {
    if (month < 1 || month > 12 || year < 0 || year > 2038) return false;
    return day >= 1 && day <= DaysInMonth(static_cast<int>(month - 1), year);
}

bool ParseDateText(const std::string& text, DateParts& date) {
    const std::vector<std::string> parts = Split(text, "/-");
    if (parts.size() < 3) return false;
    date = {ReadNumber(parts[0]), ReadNumber(parts[1]), ReadNumber(parts[2])};
    return true;
}

bool IsValidDateText(const std::string& text) {
    DateParts d;
    return ParseDateText(text, d) && IsValidDayMonthYear(d.day, d.month, d.year);
}

DateParts ParseDateDefaulted(const std::string& text) {
    const std::vector<std::string> parts = Split(text, "/-");
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    DateParts d{now.month, now.day, now.year};
    if (parts.size() == 1) {
        d.day = ReadNumber(parts[0]);
    } else if (parts.size() >= 2) {
        d.month = ReadNumber(parts[0]);
        d.day = ReadNumber(parts[1]);
        if (parts.size() >= 3) d.year = ReadNumber(parts[2]);
    }
    if (d.year >= 70 && d.year <= 99)
        d.year += 1900;
    else if (d.year >= 0 && d.year <= 38)
        d.year += 2000;
    return d;
}

std::string FormatDate(long day, long month, long year) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02ld/%02ld/%04ld", month, day, year);
    return buffer;
}

bool ParseTimeText(const std::string& text, TimeParts& time) {
    const std::vector<std::string> parts = Split(text, ": ");
    if (parts.size() > 0) time.hour = ReadNumber(parts[0]);
    if (parts.size() > 1) time.minute = ReadNumber(parts[1]);
    if (parts.size() > 2) time.second = ReadNumber(parts[2]);
    if (parts.size() > 3) time.pm = parts[3] == "PM" ? 1 : 0;
    return parts.size() >= 4;
}

bool IsValidTime(long hour, long minute, long second, int pm) {
    return hour >= 1 && hour <= 12 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 &&
           (pm == 0 || pm == 1);
}

bool IsValidTimeText(const std::string& text) {
    TimeParts t;
    return ParseTimeText(text, t) && IsValidTime(t.hour, t.minute, t.second, t.pm);
}

std::string FormatTime(long hour, long minute, long second, int pm) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld %s", hour, minute, second,
                  pm ? "PM" : "AM");
    return buffer;
}

void FieldEditModel::SetSel(int start, int end) {
    const int n = static_cast<int>(text.size());
    selStart = std::clamp(start, 0, n);
    selEnd = std::clamp(end, selStart, n);
}

void FieldEditModel::TypeIn(int ch) {
    SetSel(std::min(selStart, selEnd), std::max(selStart, selEnd));
    if (ch == 8) {
        if (selStart == selEnd && selStart > 0) --selStart;
        text.erase(static_cast<std::size_t>(selStart), static_cast<std::size_t>(selEnd - selStart));
    } else {
        text.replace(static_cast<std::size_t>(selStart), static_cast<std::size_t>(selEnd - selStart),
                     1, static_cast<char>(ch));
        ++selStart;
    }
    selEnd = selStart;
}

// Date edit.

void CDateEdit::SetDate(long day, long month, long year) {
    text = FormatDate(day, month, year);
    SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
}

void CDateEdit::SetToday() {
    const DateParts d = ParseDateDefaulted("");
    SetDate(d.day, d.month, d.year);
}

DateParts CDateEdit::ReadDate() const {
    DateParts d = ParseDateDefaulted(text);
    d.month = std::clamp(d.month, 1L, 12L);
    ClampDay(d);
    if (d.day <= 0) d.day = 1;
    return d;
}

void CDateEdit::Write(const DateParts& d, int field) {
    text = FormatDate(d.day, d.month, d.year);
    SelectField(field);
}

void CDateEdit::NextDay() {
    DateParts d = ReadDate();
    if (d.day == DaysInMonth(static_cast<int>(d.month - 1), d.year)) {
        d.day = 1;
        if (++d.month > 12) d.month = 1, ++d.year;
    } else {
        ++d.day;
    }
    Write(d, 1);
}

void CDateEdit::PreviousDay() {
    DateParts d = ReadDate();
    if (d.day == 1) {
        if (--d.month < 1) d.month = 12, --d.year;
        d.day = DaysInMonth(static_cast<int>(d.month - 1), d.year);
    } else {
        --d.day;
    }
    Write(d, 1);
}

void CDateEdit::NextMonth() {
    DateParts d = ReadDate();
    if (++d.month > 12) d.month = 1, ++d.year;
    ClampDay(d);
    Write(d, 0);
}

void CDateEdit::PreviousMonth() {
    DateParts d = ReadDate();
    if (--d.month < 1) d.month = 12, --d.year;
    ClampDay(d);
    Write(d, 0);
}

void CDateEdit::NextYear() {
    DateParts d = ReadDate();
    ++d.year;
    ClampDay(d);
    Write(d, 2);
}

void CDateEdit::PreviousYear() {
    DateParts d = ReadDate();
    --d.year;
    ClampDay(d);
    Write(d, 2);
}

void CDateEdit::IncrementField() {
    switch (FieldAtCaret()) {
        case 0: NextMonth(); break;
        case 1: NextDay(); break;
        default: NextYear(); break;
    }
}

void CDateEdit::DecrementField() {
    switch (FieldAtCaret()) {
        case 0: PreviousMonth(); break;
        case 1: PreviousDay(); break;
        default: PreviousYear(); break;
    }
}

int CDateEdit::FieldAtCaret() const {
    const std::size_t first = text.find('/'), last = text.rfind('/');
    if (first == std::string::npos) return 0;
    const auto at = static_cast<std::size_t>(std::max(selStart, 0));
    if (at <= first) return 0;
    return at > last ? 2 : 1;
}

void CDateEdit::SelectField(int field) {
    const std::size_t n = text.size();
    const int first = Pos(text.find('/'), n), last = Pos(text.rfind('/'), n);
    const int end = static_cast<int>(n);
    switch (field) {
        case 0: SetSel(0, first); break;
        case 1: SetSel(std::min(first + 1, end), std::max(first + 1, last)); break;
        default: SetSel(std::min(last + 1, end), end); break;
    }
}

void CDateEdit::SelectNextField() { SelectField((FieldAtCaret() + 1) % 3); }
void CDateEdit::SelectPreviousField() { SelectField((FieldAtCaret() + 2) % 3); }

KeyResult CDateEdit::OnChar(int ch) {
    if ((ch >= '0' && ch <= '9') || ch == 8) {
        TypeIn(ch);
        return KeyResult::Typed;
    }
    switch (ch) {
        case '+': case '=': case 'd': NextDay(); break;
        case '-': case 'D': case '_': case 's': PreviousDay(); break;
        case 'm': NextMonth(); break;
        case 'M': case 'n': PreviousMonth(); break;
        case 'y': NextYear(); break;
        case 'Y': case 't': PreviousYear(); break;
        case '.': case '>': IncrementField(); break;
        case ',': case '<': DecrementField(); break;
        case '/':
            if (Count(text, '/') < 2) {
                TypeIn(ch);
                return KeyResult::Typed;
            }
            SelectNextField();
            break;
        case '?':
            if (Count(text, '/') < 2) return KeyResult::Beep;
            SelectPreviousField();
            break;
        case '`': {
            const DateParts d = ParseDateDefaulted(text);
            SetDate(d.day, d.month, d.year);
            break;
        }
        case '~': SetToday(); break;
        default: return KeyResult::Beep;
    }
    return KeyResult::Stepped;
}

bool CDateEdit::OnKeyDown(ArrowKey key) {
    switch (key) {
        case ArrowKey::Left: SelectPreviousField(); return true;
        case ArrowKey::Right: SelectNextField(); return true;
        case ArrowKey::Up: IncrementField(); return true;
        case ArrowKey::Down: DecrementField(); return true;
        default: return false;
    }
}

// Time edit.

void CTimeEdit::SetTime(long hour, long minute, long second, int pm) {
    text = FormatTime(hour, minute, second, pm);
    SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
}

void CTimeEdit::SetMidnight() { SetTime(12, 0, 0, 0); }

void CTimeEdit::SetNow() {
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    const int hour = now.hour % 12 == 0 ? 12 : now.hour % 12;
    SetTime(hour, now.minute, now.second, now.hour >= 12 ? 1 : 0);
}

TimeParts CTimeEdit::ReadTime() const {
    TimeParts t;
    ParseTimeText(text, t);
    return t;
}

void CTimeEdit::Write(const TimeParts& t, int field) {
    text = FormatTime(t.hour, t.minute, t.second, t.pm);
    SelectField(field);
}

void CTimeEdit::HourUp() {
    TimeParts t = ReadTime();
    t.hour = t.hour % 12 + 1;
    Write(t, 0);
}

void CTimeEdit::HourDown() {
    TimeParts t = ReadTime();
    t.hour = t.hour == 1 ? 12 : t.hour - 1;
    Write(t, 0);
}

void CTimeEdit::MinuteUp() {
    TimeParts t = ReadTime();
    t.minute = (t.minute + 1) % 60;
    Write(t, 1);
}

void CTimeEdit::MinuteDown() {
    TimeParts t = ReadTime();
    t.minute = t.minute == 0 ? 59 : t.minute - 1;
    Write(t, 1);
}

void CTimeEdit::SecondUp() {
    TimeParts t = ReadTime();
    t.second = (t.second + 1) % 60;
    Write(t, 2);
}

void CTimeEdit::SecondDown() {
    TimeParts t = ReadTime();
    t.second = t.second == 0 ? 59 : t.second - 1;
    Write(t, 2);
}

void CTimeEdit::SetAM() {
    TimeParts t = ReadTime();
    t.pm = 0;
    Write(t, 3);
}

void CTimeEdit::SetPM() {
    TimeParts t = ReadTime();
    t.pm = 1;
    Write(t, 3);
}

void CTimeEdit::ToggleAMPM() {
    TimeParts t = ReadTime();
    t.pm = t.pm ? 0 : 1;
    Write(t, 3);
}

void CTimeEdit::IncrementField() {
    switch (FieldAtCaret()) {
        case 0: HourUp(); break;
        case 1: MinuteUp(); break;
        case 2: SecondUp(); break;
        default: ToggleAMPM(); break;
    }
}

void CTimeEdit::DecrementField() {
    switch (FieldAtCaret()) {
        case 0: HourDown(); break;
        case 1: MinuteDown(); break;
        case 2: SecondDown(); break;
        default: ToggleAMPM(); break;
    }
}

int CTimeEdit::FieldAtCaret() const {
    const std::size_t first = text.find(':'), last = text.rfind(':'), blank = text.find(' ');
    if (first == std::string::npos) return 0;
    const auto at = static_cast<std::size_t>(std::max(selStart, 0));
    if (at <= first) return 0;
    if (at <= last) return 1;
    return blank != std::string::npos && at > blank ? 3 : 2;
}

void CTimeEdit::SelectField(int field) {
    const std::size_t n = text.size();
    const int first = Pos(text.find(':'), n), last = Pos(text.rfind(':'), n);
    const int blank = Pos(text.find(' '), n), end = static_cast<int>(n);
    switch (field) {
        case 0: SetSel(0, first); break;
        case 1: SetSel(std::min(first + 1, end), std::max(first + 1, last)); break;
        case 2: SetSel(std::min(last + 1, end), std::max(last + 1, blank)); break;
        default: SetSel(std::min(blank + 1, end), end); break;
    }
}

void CTimeEdit::SelectNextField() { SelectField((FieldAtCaret() + 1) % 4); }
void CTimeEdit::SelectPreviousField() { SelectField((FieldAtCaret() + 3) % 4); }

KeyResult CTimeEdit::OnChar(int ch) {
    if ((ch >= '0' && ch <= '9') || ch == 8) {
        TypeIn(ch);
        return KeyResult::Typed;
    }
    const int colons = Count(text, ':');
    const bool blank = text.find(' ') != std::string::npos;
    switch (ch) {
        case '+': case '.': case '=': case '>': IncrementField(); break;
        case ',': case '-': case '<': case '_': DecrementField(); break;
        case 'h': HourUp(); break;
        case 'H': case 'g': HourDown(); break;
        case 'm': MinuteUp(); break;
        case 'M': case 'n': MinuteDown(); break;
        case 's': SecondUp(); break;
        case 'S': SecondDown(); break;
        case 'A': case 'a': SetAM(); break;
        case 'P': case 'p': SetPM(); break;
        case ':':
            if (colons < 2) {
                TypeIn(ch);
                return KeyResult::Typed;
            }
            if (!blank) return KeyResult::Beep;
            SelectNextField();
            break;
        case ';':
            if (colons < 2) return KeyResult::Beep;
            SelectPreviousField();
            break;
        case ' ':
            if (colons < 2) return KeyResult::Beep;
            if (!blank) {
                TypeIn(ch);
                return KeyResult::Typed;
            }
            SelectNextField();
            break;
        case '`': SetNow(); break;
        case '~': SetMidnight(); break;
        default: return KeyResult::Beep;
    }
    return KeyResult::Stepped;
}

bool CTimeEdit::OnKeyDown(ArrowKey key) {
    switch (key) {
        case ArrowKey::Left: SelectPreviousField(); return true;
        case ArrowKey::Right: SelectNextField(); return true;
        case ArrowKey::Up: IncrementField(); return true;
        case ArrowKey::Down: DecrementField(); return true;
        default: return false;
    }
}

KeyResult NumberEditChar(int ch) {
    if ((ch >= '0' && ch <= '9') || (ch >= 0 && ch < 0x20) || ch == 0x7f) return KeyResult::Typed;
    return KeyResult::Dropped;
}

int CDateSpinButton::OnDeltaPos(int delta) {
    if (!buddy_) return 0;
    if (!buddy_->HasFocus()) buddy_->SetFocus();
    if (delta < 0)
        buddy_->IncrementField();
    else
        buddy_->DecrementField();
    return 0;
}

namespace {

void ExchangeChecked(ui::CDataExchange& dx, int controlId, std::string& value,
                     bool (*valid)(const std::string&), const char* prompt) {
    ui::CEditText* control = dx.PrepareEditCtrl(controlId);
    if (!control) return;
    if (!dx.m_bSaveAndValidate) {
        control->SetWindowText(value);
        return;
    }
    const std::string text = control->GetWindowText().substr(0, 31);
    if (!valid(text)) {
        win32::message_box(0, prompt, {}, win32::kMbOk | win32::kMbIconWarning);
        dx.Fail();
        return;
    }
    value = text;
}

}  // namespace

void DDX_DateEdit(ui::CDataExchange& dx, int controlId, std::string& value) {
    ExchangeChecked(dx, controlId, value, IsValidDateText, kPromptValidDate);
}

void DDX_TimeEdit(ui::CDataExchange& dx, int controlId, std::string& value) {
    ExchangeChecked(dx, controlId, value, IsValidTimeText, kPromptValidTime);
}

}  // namespace fwd
