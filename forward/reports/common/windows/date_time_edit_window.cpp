#include "common/windows/date_time_edit_window.h"

#include <wx/utils.h>

namespace fwd {

template <typename Model>
FieldEditWindow<Model>::FieldEditWindow(wxWindow* parent, int id, const wxPoint& pos,
                                        const wxSize& size)
    : wxTextCtrl(parent, id, wxEmptyString, pos, size) {
    Bind(wxEVT_CHAR, &FieldEditWindow::OnChar, this);
    Bind(wxEVT_KEY_DOWN, &FieldEditWindow::OnKeyDown, this);
}

template <typename Model>
void FieldEditWindow<Model>::Pull() {
    model_.text = std::string(GetValue().utf8_str());
    long from = 0, to = 0;
    GetSelection(&from, &to);
    model_.SetSel(static_cast<int>(from), static_cast<int>(to));
    model_.focused = HasFocus();
}

template <typename Model>
void FieldEditWindow<Model>::Push() {
    ChangeValue(wxString::FromUTF8(model_.text.c_str()));
    // Scrolling moves a GTK entry's caret: it comes before the selection.
    ShowPosition(model_.selStart);
    SetSelection(model_.selStart, model_.selEnd);
}

template <typename Model>
bool FieldEditWindow<Model>::HasFocus() const {
    return wxWindow::FindFocus() == this;
}

template <typename Model>
void FieldEditWindow<Model>::IncrementField() {
    Pull();
    model_.IncrementField();
    Push();
}

template <typename Model>
void FieldEditWindow<Model>::DecrementField() {
    Pull();
    model_.DecrementField();
    Push();
}

template <typename Model>
void FieldEditWindow<Model>::OnChar(wxKeyEvent& event) {
    const int ch = static_cast<int>(event.GetUnicodeKey());
    // Navigation keys, backspace and the clipboard keys are the control's own.
    if (ch == WXK_NONE || ch == WXK_BACK || ch == WXK_DELETE || (ch >= 0 && ch < 0x20) ||
        event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    Pull();
    switch (model_.OnChar(ch)) {
        case KeyResult::Beep: wxBell(); break;
        case KeyResult::Dropped: break;
        case KeyResult::Typed:
        case KeyResult::Stepped: Push(); break;
    }
}

template <typename Model>
void FieldEditWindow<Model>::OnKeyDown(wxKeyEvent& event) {
    ArrowKey key = ArrowKey::Other;
    switch (event.GetKeyCode()) {
        case WXK_LEFT: key = ArrowKey::Left; break;
        case WXK_RIGHT: key = ArrowKey::Right; break;
        case WXK_UP: key = ArrowKey::Up; break;
        case WXK_DOWN: key = ArrowKey::Down; break;
        default: break;
    }
    Pull();
    if (key == ArrowKey::Other || !model_.OnKeyDown(key)) {
        event.Skip();
        return;
    }
    Push();
}

template class FieldEditWindow<CDateEdit>;
template class FieldEditWindow<CTimeEdit>;

NumberEditWindow::NumberEditWindow(wxWindow* parent, int id, const wxPoint& pos,
                                   const wxSize& size)
    : wxTextCtrl(parent, id, wxEmptyString, pos, size) {
    Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
        const int ch = static_cast<int>(event.GetUnicodeKey());
        if (ch == WXK_NONE || event.ControlDown() || NumberEditChar(ch) == KeyResult::Typed)
            event.Skip();
    });
}

DateSpinWindow::DateSpinWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxSpinButton(parent, id, pos, size, wxSP_VERTICAL | wxSP_WRAP) {
    SetRange(-1000, 1000);
    // Only the direction counts: the up arrow steps the buddy's field up; the position stays.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& event) {
        model_.OnDeltaPos(-1);
        event.Veto();
    });
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& event) {
        model_.OnDeltaPos(1);
        event.Veto();
    });
}

}  // namespace fwd
