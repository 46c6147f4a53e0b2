#include "common/date_checks.h"

#include <cstring>

#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/clock.h"

namespace station {
namespace {

constexpr std::size_t kDateLength = 10;
constexpr int kOldestYears = 120;

bool IsSeparator(char c) { return c == '-' || c == '/' || c == '.'; }

int Number(const std::string& text, std::size_t from, std::size_t count) {
    int n = 0;
    for (std::size_t i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
    return n;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Ten characters, digits at the digit positions, the two separators alike; sep1 and sep2 are set.
bool HasDateShape(const std::string& text, int dateFormat, std::size_t& sep1, std::size_t& sep2) {
    const bool yearFirst = dateFormat == 2;
    sep1 = yearFirst ? 4 : 2, sep2 = yearFirst ? 7 : 5;
    if (text.size() != kDateLength) return false;
    for (std::size_t i = 0; i < kDateLength; ++i) {
        if (i == sep1 || i == sep2) continue;
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return IsSeparator(text[sep1]) && text[sep2] == text[sep1];
}

void ExchangeDate(ui::CDataExchange& dx, int controlId, std::string& value, int mode) {
    ui::CEditText* edit = dx.PrepareEditCtrl(controlId);
    if (!edit) return;
    if (!dx.m_bSaveAndValidate) {
        SetControlText(*edit, value);
        return;
    }
    if (ValidateDateControl(*edit, value, mode)) return;
    const int format = StationDateFormat();
    ShowMessage(format == 1 ? kDateMessageDmy : format == 2 ? kDateMessageYmd : kDateMessageMdy);
    dx.Fail();
}

}  // namespace

int StationDateFormat() {
    const CZOVgui32App* app = TheApp();
    return app && (app->m_nDateFormat == 1 || app->m_nDateFormat == 2) ? app->m_nDateFormat : 0;
}

bool IsValidDate(const std::string& text, int mode, int dateFormat) {
    std::size_t sep1, sep2;
    if (!HasDateShape(text, dateFormat, sep1, sep2)) return false;
    const bool yearFirst = dateFormat == 2;
    int year, month, day;
    if (dateFormat == 1) {
        day = Number(text, 0, 2), month = Number(text, 3, 2), year = Number(text, 6, 4);
    } else if (yearFirst) {
        year = Number(text, 0, 4), month = Number(text, 5, 2), day = Number(text, 8, 2);
    } else {
        month = Number(text, 0, 2), day = Number(text, 3, 2), year = Number(text, 6, 4);
    }
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    if (year < now.year - kOldestYears) return false;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    const long date = year * 10000L + month * 100L + day;
    const long today = now.year * 10000L + now.month * 100L + now.day;
    switch (mode) {
        case kDateToday:
            return date == today;
        case kDateTodayOrLater:
            return date >= today;
        case kDateBeforeToday:
            return date < today;
        default:
            return true;
    }
}

bool IsValidDate(const std::string& text, int mode) {
    return IsValidDate(text, mode, StationDateFormat());
}

bool ValidateDateControl(ui::CEditText& edit, std::string& out, int mode) {
    std::string text = edit.GetWindowText().substr(0, kDateLength);
    if (text.empty()) {
        out.clear();
        return true;
    }
    const bool valid = IsValidDate(text, mode);
    // Only a text in the format's shape is normalised; anything else stays as typed.
    std::size_t sep1, sep2;
    if (HasDateShape(text, StationDateFormat(), sep1, sep2)) {
        text[sep1] = text[sep2] = '-';
        edit.SetWindowText(text);
    }
    out = text;
    return valid;
}

void SetControlText(ui::CEditText& edit, const std::string& value) {
    edit.SetWindowText(value.substr(0, kDateLength));
    edit.UpdateWindow();
}

void DDX_DateText(ui::CDataExchange& dx, int controlId, std::string& value) {
    ExchangeDate(dx, controlId, value, kDateAny);
}

void DDX_BirthDate(ui::CDataExchange& dx, int controlId, std::string& value) {
    ExchangeDate(dx, controlId, value, kDateBeforeToday);
}

int StrCompare(const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str());
}

}  // namespace station
