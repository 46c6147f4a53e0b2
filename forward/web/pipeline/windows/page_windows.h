#pragma once
// The payment component's property page and its security dialog as wx dialogs over their
// models; "&Configure..." opens the desk programs' store list editor in the web components' style.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "payment_page.h"

namespace yvauth {

class SecurityDialog : public wxDialog {
  public:
    SecurityDialog(wxWindow* parent, CStoreSecurityDlg& values);
    bool TransferDataFromWindow() override;
    // The login fields follow the check box.
    void UpdateLogin();

  private:
    CStoreSecurityDlg& values_;
};

class PaymentPageDialog : public wxDialog {
  public:
    PaymentPageDialog(wxWindow* parent, CPaymentCCAuthPpg& page);
    // The controls from the page model, after the page's activation or a change of the list.
    void Refill();
    wxChoice* Stores() const { return static_cast<wxChoice*>(FindWindow(kStoreComboId)); }

  private:
    CPaymentCCAuthPpg& page_;
};

}  // namespace yvauth
