#include "common/expiry_dates.h"

#include "shell/station_strings.h"
#include "win32/clock.h"

namespace station {
namespace {

constexpr std::size_t kReadLength = 5;
constexpr int kRecentYears = 2, kLastTwentiethCenturyYear = 39;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool DigitsExcept(const std::string& text, std::size_t slash) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != slash && !IsDigit(text[i])) return false;
    return slash == std::string::npos || text[slash] == '/';
}

// MM/YY from the accepted shapes; empty when the text has none of them.
std::string Normalised(const std::string& text) {
    switch (text.size()) {
        case 3:
            if (DigitsExcept(text, std::string::npos))
                return "0" + text.substr(0, 1) + "/" + text.substr(1);
            break;
        case 4:
            if (text[1] == '/' && DigitsExcept(text, 1)) return "0" + text;
            if (DigitsExcept(text, std::string::npos)) return text.substr(0, 2) + "/" + text.substr(2);
            break;
        case 5:
            if (DigitsExcept(text, 2)) return text;
            break;
    }
    return {};
}

bool ReadExpiry(ui::CEditText& edit, std::string& value, bool recent) {
    std::string text = edit.GetWindowText().substr(0, kReadLength);
    const std::size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.empty() || text == kNoExpiryDate) {
        value = text;
        return true;
    }
    const std::string normal = Normalised(text);
    if (normal.empty()) return false;
    if (normal != text) edit.SetWindowText(normal);
    value = normal;
    const int month = (normal[0] - '0') * 10 + (normal[1] - '0');
    const int shortYear = (normal[3] - '0') * 10 + (normal[4] - '0');
    if (month < 1 || month > 12) return false;
    const int year = shortYear < kLastTwentiethCenturyYear ? 2000 + shortYear : 1900 + shortYear;
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    if (recent) return year >= now.year - kRecentYears;
    return year > now.year || (year == now.year && month >= now.month);
}

void Exchange(ui::CDataExchange& dx, int controlId, std::string& value, bool recent) {
    ui::CEditText* edit = dx.PrepareEditCtrl(controlId);
    if (!edit) return;
    if (!dx.m_bSaveAndValidate) return WriteExpiryText(*edit, value);
    if (ReadExpiry(*edit, value, recent)) return;
    ShowMessage(kExpiryMessage);
    dx.Fail();
}

}  // namespace

bool ReadExpiryDate(ui::CEditText& edit, std::string& value) { return ReadExpiry(edit, value, false); }

bool ReadExpiryDateRecent(ui::CEditText& edit, std::string& value) {
    return ReadExpiry(edit, value, true);
}

void WriteExpiryText(ui::CEditText& edit, const std::string& value) {
    edit.SetWindowText(value.substr(0, kReadLength));
    edit.UpdateWindow();
}

void DDX_ExpiryDate(ui::CDataExchange& dx, int controlId, std::string& value) {
    Exchange(dx, controlId, value, false);
}

void DDX_ExpiryDateRecent(ui::CDataExchange& dx, int controlId, std::string& value) {
    Exchange(dx, controlId, value, true);
}

}  // namespace station
