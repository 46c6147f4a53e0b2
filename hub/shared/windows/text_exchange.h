#pragma once
// The field exchange over a dialog's text controls, by control id.
#include <wx/textctrl.h>

#include <map>
#include <string>

#include "shared/field_exchange.h"

namespace orlen {

class TextControlExchange : public FieldExchange {
  public:
    TextControlExchange(std::map<int, wxTextCtrl*>& controls, bool saving) : controls_(controls), saving_(saving) {}
    bool Saving() const override { return saving_; }
    std::string ControlText(int control) override { return controls_.at(control)->GetValue().utf8_string(); }
    void SetControlText(int control, const std::string& text) override {
        controls_.at(control)->SetValue(wxString::FromUTF8(text.c_str()));
    }
    void Fail(int control) override { controls_.at(control)->SetFocus(); }

  private:
    std::map<int, wxTextCtrl*>& controls_;
    bool saving_;
};

}  // namespace orlen
