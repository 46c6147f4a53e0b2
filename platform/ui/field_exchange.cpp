#include "ui/field_exchange.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdio>

#include "win32/message_box.h"

namespace ui {

bool ParseInteger(const std::string& text, long long& value) {
    std::size_t i = 0;
    const auto blank = [&](std::size_t at) {
        return at < text.size() && std::isspace(static_cast<unsigned char>(text[at]));
    };
    while (blank(i)) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::size_t digits = i;
    long long n = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (i == digits) return false;
    while (blank(i)) ++i;
    if (i != text.size()) return false;
    n = negative ? -n : n;
    if (n > INT_MAX || n < INT_MIN) return false;
    value = n;
    return true;
}

void DDX_Text(CDataExchange& dx, int controlId, int& value, const std::string& caption) {
    if (dx.Failed()) return;
    CEditText* edit = dx.PrepareEditCtrl(controlId);
    if (!edit) return;
    if (!dx.m_bSaveAndValidate) {
        edit->SetWindowText(std::to_string(value));
        return;
    }
    long long n = 0;
    if (!ParseInteger(edit->GetWindowText(), n)) {
        win32::message_box(0, kPromptInteger, caption, win32::kMbOk | win32::kMbIconWarning);
        dx.Fail();
        return;
    }
    value = static_cast<int>(n);
}

void DDV_MinMaxInt(CDataExchange& dx, int value, int low, int high, const std::string& caption) {
    if (dx.Failed()) return;
    if (!dx.m_bSaveAndValidate || (value >= low && value <= high)) return;
    std::string text = kPromptIntegerRange;
    text.replace(text.find("%1"), 2, std::to_string(low));
    text.replace(text.find("%2"), 2, std::to_string(high));
    win32::message_box(0, text, caption, win32::kMbOk | win32::kMbIconWarning);
    dx.Fail();
}

bool ParseReal(const std::string& text, double& value) {
    std::size_t i = 0, end = text.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < end && blank(text[i])) ++i;
    while (end > i && blank(text[end - 1])) --end;
    const std::size_t start = i;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - from;
    };
    if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < end && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    if (i != end) return false;
    std::size_t from = start;
    if (text[from] == '+') ++from;
    double d = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + from, text.data() + end, d);
    if (ec != std::errc() || ptr != text.data() + end) return false;
    if (d == 0.0 && text[start] != '0') return false;
    value = d;
    return true;
}

std::string FormatReal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", DBL_DIG, value);
    return text;
}

void DDX_Check(CDataExchange& dx, int controlId, int& value) {
    if (dx.Failed()) return;
    CValueControl* control = dx.PrepareCtrl(controlId);
    if (!control) return;
    if (dx.m_bSaveAndValidate)
        value = control->GetValue();
    else
        control->SetValue(value != 0 ? 1 : 0);
}

void DDX_CBIndex(CDataExchange& dx, int controlId, int& index) {
    if (dx.Failed()) return;
    CValueControl* control = dx.PrepareCtrl(controlId);
    if (!control) return;
    if (dx.m_bSaveAndValidate)
        index = control->GetValue();
    else
        control->SetValue(index);
}

void DDX_Radio(CDataExchange& dx, int firstId, int& index) { DDX_CBIndex(dx, firstId, index); }

void DDX_Text(CDataExchange& dx, int controlId, std::string& value) {
    if (dx.Failed()) return;
    CEditText* edit = dx.PrepareEditCtrl(controlId);
    if (!edit) return;
    if (dx.m_bSaveAndValidate)
        value = edit->GetWindowText();
    else
        edit->SetWindowText(value);
}

std::string MaxCharsText(int limit) {
    std::string text = kPromptMaxChars;
    text.replace(text.find("%1"), 2, std::to_string(limit));
    return text;
}

void DDV_MaxChars(CDataExchange& dx, const std::string& value, int limit,
                  const std::string& caption) {
    if (dx.Failed()) return;
    if (!dx.m_bSaveAndValidate) {
        // The last prepared control is the edit this check follows.
        if (CEditText* edit = dx.PrepareEditCtrl(dx.LastControl())) edit->SetLimitText(limit);
        return;
    }
    if (static_cast<int>(value.size()) <= limit) return;
    win32::message_box(0, MaxCharsText(limit), caption, win32::kMbOk | win32::kMbIconWarning);
    dx.Fail();
}

void DDX_Text(CDataExchange& dx, int controlId, double& value, const std::string& caption) {
    if (dx.Failed()) return;
    CEditText* edit = dx.PrepareEditCtrl(controlId);
    if (!edit) return;
    if (!dx.m_bSaveAndValidate) {
        edit->SetWindowText(FormatReal(value));
        return;
    }
    if (!ParseReal(edit->GetWindowText(), value)) {
        win32::message_box(0, kPromptReal, caption, win32::kMbOk | win32::kMbIconWarning);
        dx.Fail();
    }
}

}  // namespace ui
