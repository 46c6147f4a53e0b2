#pragma once
// The date, time and number edits on wx text controls, and the spin button beside a date or
// time edit. Each control hands its text and selection to its model on a key and shows what the
// model made of them.
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "common/date_time_edit.h"

namespace fwd {

template <typename Model>
class FieldEditWindow : public wxTextCtrl, public SpinBuddy {
  public:
    FieldEditWindow(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);
    Model& model() { return model_; }
    // The model's text and selection from the control, and back.
    void Pull();
    void Push();

    bool HasFocus() const override;
    void SetFocus() override { wxTextCtrl::SetFocus(); }
    void IncrementField() override;
    void DecrementField() override;

  private:
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    Model model_;
};

using DateEditWindow = FieldEditWindow<CDateEdit>;
using TimeEditWindow = FieldEditWindow<CTimeEdit>;

class NumberEditWindow : public wxTextCtrl {
  public:
    NumberEditWindow(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);
};

class DateSpinWindow : public wxSpinButton {
  public:
    DateSpinWindow(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
    void SetBuddy(SpinBuddy* buddy) { model_.SetBuddy(buddy); }

  private:
    CDateSpinButton model_;
};

}  // namespace fwd
