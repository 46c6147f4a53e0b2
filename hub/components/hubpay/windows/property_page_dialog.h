#pragma once
// HubPay's property page as a wx dialog over its logic (CHubPayPropertyPage): the transaction
// options and the hub connection; a refused value is shown in a message box and nothing is set.
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "hubpay_component.h"

namespace hubpay {

class PropertyPageDialog : public wxDialog {
  public:
    // The page outlives the dialog.
    PropertyPageDialog(wxWindow* parent, CHubPayPropertyPage& page);
    CHubPayPropertyPage::Boxes Boxes() const;
    // True when the objects took the values.
    bool Apply();
    wxTextCtrl* Edit(int id) const;
    wxChoice* List(int id) const;

  private:
    CHubPayPropertyPage& page_;
};

}  // namespace hubpay
