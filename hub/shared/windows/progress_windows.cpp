#include "shared/windows/progress_windows.h"

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>

#include "ui/nested_loop.h"

namespace orlen {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

constexpr int kIdProgressText = 1151;

}  // namespace

CProgressDlg::CProgressDlg(wxWindow* parent)
    : wxDialog(parent, 203, "Authorizing", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSTAY_ON_TOP) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    text_ = new wxStaticText(this, kIdProgressText, "Initializing...", wxDefaultPosition,
                             wxSize(320, 48), wxALIGN_CENTRE_HORIZONTAL);
    text_->SetForegroundColour(*wxRED);
    sizer->Add(text_, 1, wxALL | wxEXPAND, 12);
    sizer->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL | wxALIGN_CENTRE, 8);
    SetSizerAndFit(sizer);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Cancel(); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& key) {
        if (key.GetKeyCode() == WXK_ESCAPE)
            Cancel();
        else
            key.Skip();
    });
    CentreOnScreen();
}

void CProgressDlg::SetText(const std::string& text) {
    text_->SetLabel(W(text));
    text_->Refresh();
    Refresh();
    Update();
}

std::string CProgressDlg::Text() const { return U(text_->GetLabel()); }

void CProgressDlg::Cancel() {
    if (onCancel) onCancel();
}

CPercentDlg::CPercentDlg(wxWindow* parent, const std::string& caption)
    : wxDialog(parent, 154, W(caption),
               wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    bar_ = new wxGauge(this, 1003, 100, wxDefaultPosition, wxSize(260, 18));
    percent_ = new wxStaticText(this, 1004, " 0 %");
    sizer->Add(bar_, 0, wxALL | wxEXPAND, 10);
    sizer->Add(percent_, 0, wxALL | wxALIGN_CENTRE, 6);
    SetSizerAndFit(sizer);
    // Enter and Escape do not end it: its owner does.
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& key) {
        if (key.GetKeyCode() != WXK_ESCAPE && key.GetKeyCode() != WXK_RETURN) key.Skip();
    });
    SetRange(0, 100);
    SetStep(10);
    CentreOnScreen();
}

void CPercentDlg::SetRange(int low, int high) {
    low_ = low;
    steps_.SetRange(low, high);
    bar_->SetRange(high - low);
    bar_->SetValue(0);
}

void CPercentDlg::SetStep(int step) { steps_.SetStep(step); }

int CPercentDlg::StepIt() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        const ui::NestedLoop nested;
        while (loop->Pending()) loop->Dispatch();
    }
    std::string text;
    bool changed = false;
    const int before = steps_.StepIt(text, changed);
    bar_->SetValue(steps_.Position() - low_);
    if (changed) percent_->SetLabel(W(text));
    return before;
}

std::string CPercentDlg::PercentText() const { return U(percent_->GetLabel()); }

}  // namespace orlen
