#include "form/amounts.h"

#include <cmath>

#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/message_box.h"

namespace station {
namespace {

constexpr std::size_t kReadLength = 12, kMaxCentDigits = 9, kMaxWholeDigits = 7,
                      kMaxRateDigits = 3, kMaxDecimals = 2;

std::string Trimmed(const std::string& text) {
    const std::string read = text.substr(0, kReadLength);
    const std::size_t first = read.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return read.substr(first, read.find_last_not_of(' ') - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most one separator and at most two digits after it, as hundredths; without a
// separator the digits are whole units. The 12 characters read bound the value far below the
// integer limit.
bool ReadDecimal(const std::string& text, char separator, Cents& value) {
    Cents whole = 0, fraction = 0;
    std::size_t decimals = 0;
    bool seenSeparator = false;
    for (char c : text) {
        if (c == separator) {
            if (seenSeparator) return false;
            seenSeparator = true;
        } else if (!IsDigit(c)) {
            return false;
        } else if (seenSeparator) {
            if (++decimals > kMaxDecimals) return false;
            fraction = fraction * 10 + (c - '0');
        } else {
            whole = whole * 10 + (c - '0');
        }
    }
    if (decimals == 1) fraction *= 10;
    value = whole * 100 + fraction;
    return true;
}

std::string TwoDecimals(Cents value, char separator) {
    std::string units = std::to_string(value / 100);
    const int cents = static_cast<int>(value % 100);
    units += separator;
    units += static_cast<char>('0' + cents / 10);
    units += static_cast<char>('0' + cents % 10);
    return units;
}

void ReportAndFail(ui::CDataExchange& dx, unsigned message) {
    ShowMessage(message);
    dx.Fail();
}

}  // namespace

int StationAmountFormat() {
    const CZOVgui32App* app = TheApp();
    return app && app->m_nAmountFormat >= 0 && app->m_nAmountFormat <= 3 ? app->m_nAmountFormat
                                                                         : 0;
}

Cents StationMaxAmount() {
    const CZOVgui32App* app = TheApp();
    if (!app) return INT64_MAX;
    return std::llround(static_cast<double>(app->m_fItem26) * 100);
}

unsigned AmountFormatMessage(int format) {
    return format == 0 ? kAmountMessageDot : format == 1 ? kAmountMessageComma : kAmountMessageWhole;
}

unsigned RateFormatMessage(int format) {
    return format == 1 || format == 3 ? kRateMessageComma : kRateMessageDot;
}

bool ParseAmountText(const std::string& typed, Cents& amount, int format, Cents maximum) {
    const std::string text = Trimmed(typed);
    if (text.empty()) {
        amount = 0;
        return true;
    }
    Cents value = 0;
    if (format == 2 || format == 3) {
        if (text.size() > kMaxWholeDigits) return false;
        for (char c : text)
            if (!IsDigit(c)) return false;
        if (!ReadDecimal(text, '\0', value)) return false;
    } else {
        const char separator = format == 1 ? ',' : '.';
        if (!ReadDecimal(text, separator, value)) return false;
        if (text.find(separator) == std::string::npos) {
            // Without a separator the clerk typed cents.
            if (text.size() > kMaxCentDigits) return false;
            value /= 100;
        }
    }
    amount = value;
    return value <= maximum;
}

bool ParseAmountText(const ui::CEditText& edit, Cents& amount) {
    return ParseAmountText(edit.GetWindowText(), amount, StationAmountFormat(), StationMaxAmount());
}

bool ParseRateText(const std::string& typed, Cents& rate, int format) {
    const std::string text = Trimmed(typed);
    if (text.empty()) {
        rate = 0;
        return true;
    }
    const char separator = format == 1 || format == 3 ? ',' : '.';
    Cents value = 0;
    if (!ReadDecimal(text, separator, value)) return false;
    if (text.find(separator) == std::string::npos && text.size() > kMaxRateDigits) return false;
    rate = value;
    return value <= kMaxRate;
}

bool ParseRateText(const ui::CEditText& edit, Cents& rate) {
    return ParseRateText(edit.GetWindowText(), rate, StationAmountFormat());
}

std::string FormatAmount(Cents amount, int format) {
    if (amount < 0 || amount >= kAmountShownLimit) return "???";
    if (format == 2 || format == 3) return std::to_string((amount + 50) / 100);
    return TwoDecimals(amount, format == 1 ? ',' : '.');
}

std::string FormatAmount(Cents amount) { return FormatAmount(amount, StationAmountFormat()); }

std::string FormatAmountOrBlank(Cents amount) {
    return amount == 0 ? std::string() : FormatAmount(amount);
}

std::string FormatRate(Cents rate, int format) {
    if (rate < 0 || rate > kMaxRate) return "???";
    return TwoDecimals(rate, format == 1 || format == 3 ? ',' : '.');
}

std::string FormatRate(Cents rate) { return FormatRate(rate, StationAmountFormat()); }

void SetAmountText(ui::CEditText& edit, Cents amount) {
    if (amount < 0 || amount >= kAmountShownLimit) return;
    edit.SetWindowText(FormatAmount(amount));
    edit.UpdateWindow();
}

void SetAmountOrBlankText(ui::CEditText& edit, Cents amount) {
    if (amount < 0 || amount >= kAmountShownLimit) return;
    edit.SetWindowText(FormatAmountOrBlank(amount));
    edit.UpdateWindow();
}

void SetRateText(ui::CEditText& edit, Cents rate) {
    if (rate < 0 || rate > kMaxRate) return;
    edit.SetWindowText(FormatRate(rate));
    edit.UpdateWindow();
}

void DDX_Amount(ui::CDataExchange& dx, int controlId, Cents& amount) {
    ui::CEditText* edit = dx.PrepareEditCtrl(controlId);
    if (!edit) return;
    if (!dx.m_bSaveAndValidate) return SetAmountText(*edit, amount);
    Cents value = amount;
    if (ParseAmountText(*edit, value))
        amount = value;
    else
        ReportAndFail(dx, AmountFormatMessage(StationAmountFormat()));
}

void DDX_AmountOrBlank(ui::CDataExchange& dx, int controlId, Cents& amount) {
    ui::CEditText* edit = dx.PrepareEditCtrl(controlId);
    if (!edit) return;
    if (!dx.m_bSaveAndValidate) return SetAmountOrBlankText(*edit, amount);
    Cents value = amount;
    if (ParseAmountText(*edit, value))
        amount = value;
    else
        ReportAndFail(dx, AmountFormatMessage(StationAmountFormat()));
}

void DDX_Rate(ui::CDataExchange& dx, int controlId, Cents& rate) {
    ui::CEditText* edit = dx.PrepareEditCtrl(controlId);
    if (!edit) return;
    if (!dx.m_bSaveAndValidate) return SetRateText(*edit, rate);
    Cents value = rate;
    if (ParseRateText(*edit, value))
        rate = value;
    else
        ReportAndFail(dx, RateFormatMessage(StationAmountFormat()));
}

void CAmountEntryDlg::Exchange(ui::CDataExchange& dx) { DDX_AmountOrBlank(dx, kAmountEditId, m_amount); }

void CAmountEntryDlg::OnInitDialog() {
    ui::CDataExchange dx(false, [this](int id) { return id == kAmountEditId ? &edit_ : nullptr; });
    Exchange(dx);
}

void CAmountEntryDlg::OnAmountChange() {
    Cents value = 0;
    if (ParseAmountText(edit_, value)) return;
    ShowMessage(AmountFormatMessage(StationAmountFormat()));
    ++focusReturns;
}

bool CAmountEntryDlg::OnOK() {
    ui::CDataExchange dx(true, [this](int id) { return id == kAmountEditId ? &edit_ : nullptr; });
    Exchange(dx);
    if (dx.Failed()) return false;
    if (!Trimmed(edit_.GetWindowText()).empty()) {
        m_strResult = FormatAmount(m_amount);
        return true;
    }
    if (ShowMessage(kAmountEmptyQuestion, win32::kMbYesNo | win32::kMbIconQuestion) == win32::kIdNo) {
        ++focusReturns;
        return false;
    }
    m_strResult.clear();
    return true;
}

}  // namespace station
