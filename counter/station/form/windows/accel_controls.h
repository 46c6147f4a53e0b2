#pragma once
// The run-time controls as wx controls: each answers the window model for focus movement and
// class tests, sends its keys to the page's accelerator object first and reports its focus to
// the view. The toolkit draws the caret.
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

#include "common/run_time_controls.h"

namespace station {

// The window model of a wx window, with the behaviour that its Send reaches.
class WxWindowModel : public ui::Window {
  public:
    WxWindowModel(wxWindow& window, const char* className)
        : window_(window), className_(className) {}
    void SetBehaviour(CAccelBehaviour* behaviour) { behaviour_ = behaviour; }

    std::string ClassName() const override { return className_; }
    bool IsEnabled() const override { return window_.IsEnabled(); }
    void Enable(bool enable) override { window_.Enable(enable); }
    bool IsVisible() const override { return window_.IsShown(); }
    unsigned Style() const override {
        unsigned style = window_.AcceptsFocus() ? ui::kWsTabStop : 0u;
        if (window_.HasFlag(wxRB_GROUP) && dynamic_cast<const wxRadioButton*>(&window_))
            style |= ui::kWsGroup;
        if (dynamic_cast<const wxRadioButton*>(&window_)) style |= ui::kBsRadioBit;
        return style;
    }
    bool IsChecked() const override {
        const auto* radio = dynamic_cast<const wxRadioButton*>(&window_);
        return radio && radio->GetValue();
    }
    ui::Rect ScreenRect() const override {
        const wxRect r = window_.GetScreenRect();
        return {r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1};
    }
    void SetFocus() override { window_.SetFocus(); }
    ui::LResult Send(unsigned message, ui::WParam wparam, ui::LParam lparam) override {
        ui::LResult result = 0;
        if (!behaviour_) return 0;
        if (behaviour_->OnUserMessage(message, lparam, result)) return result;
        if (message == ui::kWmCommand) return behaviour_->OnCommand(wparam, lparam, nullptr);
        return 0;
    }

  private:
    wxWindow& window_;
    const char* className_;
    CAccelBehaviour* behaviour_ = nullptr;
};

// Something a list box owns for its whole life (its rows' data), deleted with it.
class OwnedSlot {
  public:
    virtual ~OwnedSlot() = default;
};

template <class Base>
class AccelControl : public Base {
  public:
    template <class... Args>
    explicit AccelControl(const char* className, Args&&... args)
        : Base(std::forward<Args>(args)...), model_(*this, className), behaviour_(model_) {
        model_.SetBehaviour(&behaviour_);
        Base::Bind(wxEVT_SET_FOCUS, &AccelControl::OnFocus, this);
        Base::Bind(wxEVT_KEY_DOWN, &AccelControl::OnKey, this);
    }
    ui::Window& Model() { return model_; }
    CAccelBehaviour& Behaviour() { return behaviour_; }

  private:
    void OnFocus(wxFocusEvent& event) {
        event.Skip();
        behaviour_.OnSetFocus();
    }
    void OnKey(wxKeyEvent& event) {
        const ui::Message m{event.AltDown() ? kWmSysKeyDown : ui::kWmKeyDown,
                            static_cast<ui::WParam>(event.GetKeyCode()), 0};
        if (!behaviour_.PreTranslateMessage(m, nullptr)) event.Skip();
    }
    WxWindowModel model_;
    CAccelBehaviour behaviour_;
};

class WxAccelEdit : public AccelControl<wxTextCtrl> {
  public:
    WxAccelEdit(wxWindow* parent, wxWindowID id)
        : AccelControl<wxTextCtrl>(kClassEdit, parent, id) {}
};

class WxAccelButton : public AccelControl<wxButton> {
  public:
    WxAccelButton(wxWindow* parent, wxWindowID id, const wxString& label)
        : AccelControl<wxButton>(kClassButton, parent, id, label) {}
};

class WxAccelComboBox : public AccelControl<wxComboBox> {
  public:
    WxAccelComboBox(wxWindow* parent, wxWindowID id)
        : AccelControl<wxComboBox>(kClassComboBox, parent, id) {}
};

class WxAccelRadioButton : public AccelControl<wxRadioButton> {
  public:
    WxAccelRadioButton(wxWindow* parent, wxWindowID id, const wxString& label, long style = 0)
        : AccelControl<wxRadioButton>(kClassButton, parent, id, label, wxDefaultPosition,
                                      wxDefaultSize, style) {}
};

class WxAccelBitmapButton : public AccelControl<wxBitmapButton> {
  public:
    WxAccelBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap)
        : AccelControl<wxBitmapButton>(kClassButton, parent, id, bitmap) {}
};

class WxAccelStatic : public AccelControl<wxStaticText> {
  public:
    WxAccelStatic(wxWindow* parent, wxWindowID id, const wxString& text)
        : AccelControl<wxStaticText>(kClassStatic, parent, id, text) {}
};

class WxAccelTabCtrl : public AccelControl<wxNotebook> {
  public:
    WxAccelTabCtrl(wxWindow* parent, wxWindowID id)
        : AccelControl<wxNotebook>(kClassTab, parent, id) {}
};

class WxAccelProgressCtrl : public AccelControl<wxGauge> {
  public:
    WxAccelProgressCtrl(wxWindow* parent, wxWindowID id, int range)
        : AccelControl<wxGauge>(kClassProgress, parent, id, range) {}
};

class WxAccelListBox : public AccelControl<wxListBox> {
  public:
    WxAccelListBox(wxWindow* parent, wxWindowID id)
        : AccelControl<wxListBox>(kClassListBox, parent, id) {}
    std::unique_ptr<OwnedSlot> owned;
};

}  // namespace station
