#pragma once
// The installments form on the screen: the entry and transmit pages on two tabs above the
// installments list. Everything they do goes to the toolkit-free form.
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <map>
#include <memory>

#include "ui/field_exchange.h"
#include "installments/installment_pages.h"

namespace station {

class InstallmentEntryWindow : public wxPanel {
  public:
    InstallmentEntryWindow(wxWindow* parent, CInstallmentPage& page);
    ~InstallmentEntryWindow() override;
    // Values and control states from the page.
    void ShowModel();
    void ShowStates();
    // What a click on a button or a change of a field does.
    void RunCommand(int id);
    wxTextCtrl* Edit(int id) const;

  private:
    CInstallmentPage& page_;
    std::map<int, std::unique_ptr<ui::CEditText>> edits_;
    bool showing_ = false;
};

class InstallmentTransmitWindow : public wxPanel {
  public:
    InstallmentTransmitWindow(wxWindow* parent, CInstallmentTransmitPage& page);
    ~InstallmentTransmitWindow() override;
    void ShowModel();
    void RunCommand(int id);

  private:
    CInstallmentTransmitPage& page_;
    wxGauge* progress_ = nullptr;
};

class InstallmentsWindow : public wxPanel {
  public:
    InstallmentsWindow(wxWindow* parent, CInstallmentsForm& form);
    ~InstallmentsWindow() override;
    // The list, the tab and both pages as the form has them.
    void ShowModel();
    wxListCtrl* List() const { return list_; }
    wxNotebook* Tabs() const { return tabs_; }
    InstallmentEntryWindow* EntryPage() const { return entry_; }
    InstallmentTransmitWindow* TransmitPage() const { return transmit_; }

  private:
    CInstallmentsForm& form_;
    wxNotebook* tabs_ = nullptr;
    wxListCtrl* list_ = nullptr;
    InstallmentEntryWindow* entry_ = nullptr;
    InstallmentTransmitWindow* transmit_ = nullptr;
};

}  // namespace station
