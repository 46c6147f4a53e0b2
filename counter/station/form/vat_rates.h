#pragma once
// The VAT rate table page (dialog 5044) of the "Inventory Control" sheet: the view's rate list
// edited in a list box, with the station's decimal separator on the screen and '.' in the
// profile. The wx page shows what this holds.
#include <string>
#include <vector>

#include "ui/field_exchange.h"
#include "form/amounts.h"

namespace station {

class TransactionFormView;

class CVATRateTableDlg {
  public:
    static constexpr int kTemplateId = 5044, kRateListId = 7101, kRateEditId = 7103, kSpinId = 7104,
                         kAddId = 7105, kDeleteId = 7106, kSpinMax = 150;
    static constexpr Cents kMaxEnteredRate = 9900;

    explicit CVATRateTableDlg(TransactionFormView& view) : view_(view) {}

    void OnInitDialog();
    // The entered rate from the edit; false (after a message) when it is no rate of 0-99.
    bool DoDataExchange(bool save);
    void OnAdd();
    void OnDelete();
    void OnSelChangeRates();
    // The spin moved by step (+1 up, -1 down).
    void OnDeltaPosRate(int step);
    void OnOK();

    std::vector<std::string> entries;  // the list box
    int selected = -1;
    bool deleteEnabled = false;
    Cents entered = 0;
    int spinPosition = 0;
    struct Edit : ui::CEditText {
        std::string text;
        std::string GetWindowText() const override { return text; }
        void SetWindowText(const std::string& value) override { text = value; }
    } rateEdit;

  private:
    TransactionFormView& view_;
};

}  // namespace station
