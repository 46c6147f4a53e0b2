#pragma once
// ZOVMLT32's main dialog: the wx window over the dialog's logic.
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>

#include "zovmlt32_dialog.h"

namespace zovmlt32 {

class MainDialog : public wxDialog, public DialogView {
  public:
    MainDialog(EngineProcess engine, std::string workingDir, bool autoStart);

    bool TakeValues(Values& v) override;
    void ShowValues(const Values& v) override;
    void ShowProgressNow(const std::string& text) override;
    void ShowInitialized() override;
    void Focus(int control) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    CZovmlt32Dlg& Model() { return dlg_; }
    std::string BoxText(int control) const;

  private:
    void OnBrowse();
    void OnAboutMenu();

    CZovmlt32Dlg dlg_;
    wxTextCtrl *init_, *dir_, *interval_, *status_, *progress_;
    wxButton *initialize_, *browse_, *help_;
};

}  // namespace zovmlt32
