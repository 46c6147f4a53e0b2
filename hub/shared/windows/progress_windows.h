#pragma once
// The "Authorizing" progress window of the engine's waits and the loading percent window, as
// both programs show them.
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <functional>
#include <string>

#include "shared/percent_steps.h"

namespace orlen {

// The progress window of the engine's waits and the logon.
class CProgressDlg : public wxDialog {
  public:
    explicit CProgressDlg(wxWindow* parent);
    void SetText(const std::string& text);
    std::string Text() const;
    // Cancel, Escape or closing: the wait is over.
    std::function<void()> onCancel;

  private:
    void Cancel();
    wxStaticText* text_;
};

// The loading window: a bar and its percentage.
class CPercentDlg : public wxDialog {
  public:
    CPercentDlg(wxWindow* parent, const std::string& caption);
    void SetRange(int low, int high);
    void SetStep(int step);
    int StepIt();
    std::string PercentText() const;

  private:
    PercentSteps steps_;
    wxGauge* bar_;
    wxStaticText* percent_;
    int low_ = 0;
};

}  // namespace orlen
