#pragma once
// The setup program's windows: the wizard dialog and the editor's main frame, thin wx views of
// SetupWizard and SetupEditor.
#include "setup_app.h"

namespace zqsetup {

class WxSetupWindows : public SetupWindows {
  public:
    bool RunWizard(CSetupApp& app, std::unique_ptr<SetupData>& data) override;
    void RunEditor(CSetupApp& app) override;
};

}  // namespace zqsetup
