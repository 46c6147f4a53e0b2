#pragma once
// The merchant selection and merchant code dialogs over their models.
#include "common/windows/zq_dialog.h"
#include "dialogs/merchants.h"

class wxListBox;
class wxButton;
class wxTextCtrl;
class wxStaticText;

namespace station {

class CMerchantCodeDlg : public ZQDialog {
  public:
    CMerchantCodeDlg(wxWindow* parent, CMainFrame& frame);
    std::string code, name;

  private:
    wxTextCtrl* code_;
};

class CMerchantSelectDlg : public ZQDialog {
  public:
    CMerchantSelectDlg(wxWindow* parent, CMainFrame& frame, int mode);
    MerchantSelect model;

  private:
    void Refill();
    CMainFrame& frame_;
    wxListBox* list_;
    wxButton *add_, *remove_;
    wxStaticText* code_;
};

// Command 31796 and the settings sheet's calls: true when the dialog ended with OK.
bool RunMerchantSelect(wxWindow* parent, CMainFrame& frame, int mode, bool* result = nullptr);

}  // namespace station
