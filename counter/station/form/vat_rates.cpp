#include "form/vat_rates.h"

#include <algorithm>

#include "form/form_view.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"

namespace station {
namespace {

bool CommaFormat() {
    const int format = StationAmountFormat();
    return format == 1 || format == 3;
}

std::string WithSeparator(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// An entry's value in hundredths, read with ',' taken as '.'; -1 when it is no rate.
Cents EntryValue(const std::string& entry) {
    Cents value = -1;
    if (!ParseRateText(WithSeparator(entry, ',', '.'), value, 0)) return -1;
    return value;
}

}  // namespace

void TransactionFormView::SetVatRates(const std::vector<std::string>& rates) {
    PendingView::SetVatRates(rates.empty() ? std::vector<std::string>{"0.00"} : rates);
    UpdateVatRateText();
}

void TransactionFormView::UpdateVatRateText() {
    m_strVatRateText.clear();
    for (const std::string& rate : VatRates()) m_strVatRateText += rate + "\n";
}

void CVATRateTableDlg::OnInitDialog() {
    spinPosition = 0;
    entered = 0;
    std::vector<std::string> rates = view_.VatRates();
    if (rates.empty()) rates.push_back("0.00");
    entries.clear();
    for (const std::string& rate : rates)
        entries.push_back(CommaFormat() ? WithSeparator(rate, '.', ',')
                                        : WithSeparator(rate, ',', '.'));
    selected = entries.empty() ? -1 : 0;
    deleteEnabled = false;
    DoDataExchange(false);
}

bool CVATRateTableDlg::DoDataExchange(bool save) {
    ui::CDataExchange dx(
        save, [this](int id) -> ui::CEditText* { return id == kRateEditId ? &rateEdit : nullptr; });
    DDX_Rate(dx, kRateEditId, entered);
    if (dx.Failed()) return false;
    if (save && entered > kMaxEnteredRate) {
        ShowMessage(RateFormatMessage(StationAmountFormat()));
        return false;
    }
    return true;
}

void CVATRateTableDlg::OnAdd() {
    if (!DoDataExchange(true)) return;
    const std::string text = FormatRate(entered);
    std::size_t at = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Cents value = EntryValue(entries[i]);
        if (value == entered) {
            ShowMessage(kVatDuplicate);
            selected = static_cast<int>(i);
            return;
        }
        if (value > entered) {
            at = i;
            break;
        }
    }
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), text);
    selected = static_cast<int>(at);
    deleteEnabled = true;
}

void CVATRateTableDlg::OnDelete() {
    if (!DoDataExchange(true)) return;
    if (selected <= 0 || selected >= static_cast<int>(entries.size())) return;
    entries.erase(entries.begin() + selected);
    if (selected >= static_cast<int>(entries.size()))
        selected = static_cast<int>(entries.size()) - 1;
    OnSelChangeRates();
}

void CVATRateTableDlg::OnSelChangeRates() { deleteEnabled = entries.size() > 1 && selected > 0; }

void CVATRateTableDlg::OnDeltaPosRate(int step) {
    if (!DoDataExchange(true)) return;
    spinPosition = static_cast<int>(entered / 100);
    const int next = std::clamp(spinPosition + step, 0, kSpinMax);
    rateEdit.SetWindowText(std::to_string(next));
}

void CVATRateTableDlg::OnOK() {
    DoDataExchange(true);
    std::vector<std::string> rates;
    for (const std::string& entry : entries) rates.push_back(WithSeparator(entry, ',', '.'));
    if (rates.empty()) rates.push_back("0.00");
    if (CZOVgui32App* app = TheApp())
        app->WriteProfileList(kVatSection, kVatCountKey, kVatItemKey, rates);
    view_.SetVatRates(rates);
    view_.RefreshVatCombos(view_.CurrentListKind());
}

}  // namespace station
