#pragma once
// The setup program's windows: a background frame and one window per page, each painted from its
// page's values. Unattended (-B) no box waits for anyone: it goes to standard error and takes its
// default answer.
#include <wx/frame.h>

#include <map>
#include <memory>

#include "pages.h"
#include "setup_app.h"

namespace setup {

class PageWindow;

class WxSetupUi : public SetupUi {
  public:
    WxSetupUi();
    ~WxSetupUi() override;
    void SetApp(CSetupApp* app) { m_app = app; }
    void CreateBackground(const std::string& title, bool minimized);

    bool MessageBox(const std::string& text, const std::string& caption, BoxKind kind,
                    BoxIcon icon) override;
    void ShowPage(CWizardPage& page) override;
    void HidePage(CWizardPage& page) override;
    void UpdatePage(CWizardPage& page) override;
    void PostStep() override;
    void PumpMessages() override;
    bool InsertDiskette(CInsertDisketteDialog& dialog) override;
    bool ConfirmDiskSpace(const CDiskSpaceDialog& dialog) override;
    bool ErrorDialog(const ErrorReport& report) override;
    void EndWizard() override;

  private:
    bool Unattended() const { return m_app && m_app->m_bBatch; }
    CSetupApp* m_app = nullptr;
    wxFrame* m_background = nullptr;
    std::map<int, PageWindow*> m_windows;
};

}  // namespace setup
