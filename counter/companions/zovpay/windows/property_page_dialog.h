#pragma once
// The payment control's property page as a wx dialog over its logic (CZovPayPropSheet1).
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "zovpay_ctrl.h"

namespace zovpay {

class PropertyPageDialog : public wxDialog {
  public:
    PropertyPageDialog(wxWindow* parent, CZovPayPropSheet1& page);
    // The boxes as they stand.
    CZovPayPropSheet1::Boxes Boxes() const;
    // Apply's result (S_OK when every object took the values).
    com::HRESULT Apply();
    wxTextCtrl* Box(int id) const;

  private:
    CZovPayPropSheet1& page_;
};

}  // namespace zovpay
