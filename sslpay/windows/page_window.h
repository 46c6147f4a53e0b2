#pragma once
// The payment component's property page and its currency, security and about dialogs as wx
// windows over their models (page.h).
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "page.h"

namespace sslpay {

// The page (dialog 205) inside its parent; its buttons open the three dialogs modally.
class PageWindow : public wxPanel {
  public:
    PageWindow(wxWindow* parent, SSLCreditPaymentPage& page, const Identity& identity);
    wxTextCtrl* Edit(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }
    wxChoice* ApplyWhenList() const { return static_cast<wxChoice*>(FindWindow(kApplyWhenList)); }
    // The controls' values into the model, for Apply.
    void Store();

  private:
    SSLCreditPaymentPage& page_;
    const Identity& identity_;
};

class CurrencyWindow : public wxDialog {
  public:
    CurrencyWindow(wxWindow* parent, SSLCreditPaymentPage& page);
    wxChoice* CurrencyList() const { return static_cast<wxChoice*>(FindWindow(3203)); }
    wxComboBox* CodeCombo() const { return static_cast<wxComboBox*>(FindWindow(3201)); }
    wxChoice* DigitsList() const { return static_cast<wxChoice*>(FindWindow(3202)); }
    // What OK does: the controls into the model, stored in the page.
    void Ok();

  private:
    void ShowSelection(int selection);
    CurrencyDialog model_;
};

class SecurityWindow : public wxDialog {
  public:
    SecurityWindow(wxWindow* parent, SSLCreditPaymentPage& page);
    wxTextCtrl* Edit(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }
    // What OK does: false, with the message shown and the focus moved, when a confirmation
    // does not match.
    bool Ok();

  private:
    SecurityDialog model_;
};

class AboutWindow : public wxDialog {
  public:
    AboutWindow(wxWindow* parent, const SSLCreditPaymentPage& page, const Identity& identity);
};

}  // namespace sslpay
