#pragma once
// Amounts and percentage rates typed by the clerk: read, checked and shown by the one amount
// format the set file gives the station. Amounts are exact integer cents and rates hundredths
// of a percent, so no value near the display limit is rounded into another.
#include <cstdint>
#include <string>

#include "ui/field_exchange.h"

namespace station {

// Cents (amounts) or hundredths (rates).
using Cents = std::int64_t;

// Amounts from this value on show as "???".
inline constexpr Cents kAmountShownLimit = 1'000'000'000;
inline constexpr Cents kMaxRate = 15'000;
// Messages naming the expected amount and rate formats.
inline constexpr unsigned kAmountMessageDot = 14307, kAmountMessageComma = 14306,
                          kAmountMessageWhole = 14308, kRateMessageDot = 14316,
                          kRateMessageComma = 14317, kAmountEmptyQuestion = 15060;

// The application's amount format (0 without an application or outside 0-3).
int StationAmountFormat();
// The application's maximum amount in cents (no limit without an application).
Cents StationMaxAmount();
// The format's message for a refused amount or rate.
unsigned AmountFormatMessage(int format);
unsigned RateFormatMessage(int format);

// The value is stored whenever the text's shape is right, even when it is above the limit.
bool ParseAmountText(const std::string& text, Cents& amount, int format, Cents maximum);
bool ParseAmountText(const ui::CEditText& edit, Cents& amount);
bool ParseRateText(const std::string& text, Cents& rate, int format);
bool ParseRateText(const ui::CEditText& edit, Cents& rate);

std::string FormatAmount(Cents amount, int format);
std::string FormatAmount(Cents amount);
std::string FormatAmountOrBlank(Cents amount);
std::string FormatRate(Cents rate, int format);
std::string FormatRate(Cents rate);

// Values that cannot be shown leave the control unchanged.
void SetAmountText(ui::CEditText& edit, Cents amount);
void SetAmountOrBlankText(ui::CEditText& edit, Cents amount);
void SetRateText(ui::CEditText& edit, Cents rate);

void DDX_Amount(ui::CDataExchange& dx, int controlId, Cents& amount);
void DDX_AmountOrBlank(ui::CDataExchange& dx, int controlId, Cents& amount);
void DDX_Rate(ui::CDataExchange& dx, int controlId, Cents& rate);

// The tip-amount dialog (template 5045): one edit, closed with a formatted amount or, after the
// clerk agreed, with an empty text.
class CAmountEntryDlg {
  public:
    static constexpr int kTemplateId = 5045, kAmountEditId = 10231;

    explicit CAmountEntryDlg(ui::CEditText& edit) : edit_(edit) {}
    // Shows the amount (blank for 0).
    void OnInitDialog();
    // After every change of the edit.
    void OnAmountChange();
    // True when the dialog closes with OK.
    bool OnOK();

    Cents m_amount = 0;
    std::string m_strResult;
    // How often the focus was put back into the edit.
    int focusReturns = 0;

  private:
    void Exchange(ui::CDataExchange& dx);
    ui::CEditText& edit_;
};

}  // namespace station
