#include "ui/field_exchange.h"

#include <cctype>
#include <climits>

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
    if (!dx.m_bSaveAndValidate || (value >= low && value <= high)) return;
    std::string text = kPromptIntegerRange;
    text.replace(text.find("%1"), 2, std::to_string(low));
    text.replace(text.find("%2"), 2, std::to_string(high));
    win32::message_box(0, text, caption, win32::kMbOk | win32::kMbIconWarning);
    dx.Fail();
}

}  // namespace ui
