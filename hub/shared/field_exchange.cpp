#include "shared/field_exchange.h"

#include <cstdio>
#include <ctime>

#include "shared/program_strings.h"
#include "win32/message_box.h"

namespace orlen {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Formatted(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

}  // namespace

bool ParseDollarAmount(const std::string& whole, double& amount) {
    const std::string text = whole.substr(0, 18);
    std::size_t at = 0;
    const std::size_t end = text.size();
    while (at < end && text[at] == ' ') ++at;
    bool negative = false;
    if (at < end && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    std::uint64_t integer = 0;
    int digits = 0;
    for (; at < end && text[at] != '.' && text[at] != ' '; ++at) {
        if (!IsDigit(text[at]) || ++digits > 13) return false;
        integer = integer * 10 + std::uint64_t(text[at] - '0');
    }
    int cents = 0, decimals = 0;
    if (at < end) {
        ++at;  // the "." or blank that ended the integer part
        for (; at < end && text[at] != ' '; ++at) {
            if (!IsDigit(text[at]) || ++decimals > 2) return false;
            cents = cents * 10 + (text[at] - '0');
        }
        for (; at < end; ++at)
            if (text[at] != ' ') return false;
    }
    if (decimals == 1) cents *= 10;
    amount = double(integer) + cents / 100.0;
    if (negative) amount = -amount;
    return true;
}

void SetDollarText(FieldExchange& dx, int control, double amount) {
    if (amount == kNoAmount) return;
    dx.SetControlText(control, Formatted(amount).substr(0, 20));
}

const std::string& FormatDollarAmount(std::string& text, double amount) {
    text = amount == kNoAmount ? ProgramString(kStrNoAmount) : Formatted(amount);
    return text;
}

bool DDX_DollarAmount(FieldExchange& dx, int control, double& amount) {
    if (!dx.Saving()) {
        SetDollarText(dx, control, amount);
        return true;
    }
    if (ParseDollarAmount(dx.ControlText(control), amount)) return true;
    win32::message_box(win32::WindowHandle{}, ProgramString(kStrInvalidDollar), "", win32::kMbOk);
    dx.Fail(control);
    return false;
}

bool ParseMDYDate(const std::string& text, bool endOfDay, std::uint32_t& time) {
    const std::size_t slash1 = text.find('/');
    if (slash1 == std::string::npos) return false;
    const std::size_t slash2 = text.find('/', slash1 + 1);
    if (slash2 == std::string::npos) return false;
    auto number = [&](std::size_t from, std::size_t to, int& value) {
        if (from == to || to - from > 4) return false;
        value = 0;
        for (std::size_t i = from; i < to; ++i) {
            if (!IsDigit(text[i])) return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    int month = 0, day = 0;
    if (!number(0, slash1, month) || month < 1 || month > 12) return false;
    if (!number(slash1 + 1, slash2, day) || day < 1 || day > 31) return false;
    const std::size_t y = slash2 + 1;
    if (text.size() < y + 2 || !IsDigit(text[y]) || !IsDigit(text[y + 1])) return false;
    long year = 0;
    for (std::size_t i = y; i < text.size() && IsDigit(text[i]) && year < 100000; ++i)
        year = year * 10 + (text[i] - '0');
    year += year < 37 ? 2000 : 1900;
    if (year >= 2037) return false;
    if (year < 1970) {
        time = 0;
        return true;
    }
    std::tm fields{};
    fields.tm_year = int(year - 1900);
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = endOfDay ? 23 : 0;
    fields.tm_min = endOfDay ? 59 : 0;
    fields.tm_sec = endOfDay ? 59 : 0;
    fields.tm_isdst = -1;
    const std::time_t value = std::mktime(&fields);
    time = value < 0 ? 0 : std::uint32_t(value);
    return true;
}

bool DDX_MDYDate(FieldExchange& dx, int control, std::uint32_t& time, bool endOfDay) {
    if (!dx.Saving()) {
        const std::time_t value = time;
        std::tm fields{};
        localtime_r(&value, &fields);
        char text[16];
        std::strftime(text, sizeof text, "%m/%d/%y", &fields);
        dx.SetControlText(control, text);
        return true;
    }
    if (ParseMDYDate(dx.ControlText(control), endOfDay, time)) return true;
    win32::message_box(win32::WindowHandle{}, ProgramString(kStrInvalidDate), "",
                       win32::kMbOk | win32::kMbIconWarning);
    dx.Fail(control);
    return false;
}

}  // namespace orlen
