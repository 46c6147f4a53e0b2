#include "common/account_checks.h"

#include "shell/station_app.h"
#include "shell/station_strings.h"

namespace station {
namespace {

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool CheckLuhn(std::string_view digits) {
    static constexpr int kDoubled[] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it < '0' || *it > '9') return false;
        const int d = *it - '0';
        sum += doubled ? kDoubled[d] : d;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

bool Mod10Waived() {
    const CZOVgui32App* app = TheApp();
    return app && app->m_bMod10Waiver;
}

bool ValidateAccountText(const ui::CEditText& edit, std::string& value) {
    value = Trimmed(edit.GetWindowText().substr(0, kAccountTextLength));
    if (value.empty()) return true;
    for (char c : value)
        if (c < '0' || c > '9') return false;
    return CheckLuhn(value) || Mod10Waived() || value == kTestAccountNumber;
}

bool ValidateAccountControl(const ui::CEditText& edit, std::string& value) {
    return ValidateAccountText(edit, value);
}

void ShowAccountText(ui::CEditText& edit, const std::string& value) {
    edit.SetWindowText(value.substr(0, kAccountTextLength));
}

void DDX_AccountNumber(ui::CDataExchange& dx, int controlId, std::string& value) {
    ui::CEditText* edit = dx.PrepareEditCtrl(controlId);
    if (!edit) return;
    if (!dx.m_bSaveAndValidate) {
        ShowAccountText(*edit, value);
    } else if (!ValidateAccountText(*edit, value)) {
        ShowMessage(kAccountMessage);
        dx.Fail();
    }
}

}  // namespace station
