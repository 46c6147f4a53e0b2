#pragma once
// The wizard's pages and dialogs as models; windows paint them from View().
#include <cstdint>
#include <string>
#include <vector>

#include "gauge.h"
#include "setup_app.h"

namespace setup {

class CWelcomePage : public CWizardPage {
  public:
    explicit CWelcomePage(CSetupApp& app) : CWizardPage(app, 102, 114, true) {}
    void OnOK() override;
    PageView View() const override;
};

// 114: reads the profile's tables.
class CReadingPage : public CWizardPage {
  public:
    explicit CReadingPage(CSetupApp& app)
        : CWizardPage(app, 114, app.m_bRemove ? 1546 : 1537, false) {}
    int Execute() override;
    PageView View() const override;
};

// 104: the installation folder and its free space.
class CLocationPage : public CWizardPage {
  public:
    explicit CLocationPage(CSetupApp& app) : CWizardPage(app, 104, 126, true) {}
    bool ShouldShow() override;
    void OnInit() override;
    void OnOK() override;
    void OnButton(int id) override;
    PageView View() const override;
    bool m_editEnabled = true;
};

// 106: the program group the menu entries go into.
class CProgramFolderPage : public CWizardPage {
  public:
    explicit CProgramFolderPage(CSetupApp& app) : CWizardPage(app, 106, 126, true) {}
    void OnInit() override;
    void OnOK() override;
    PageView View() const override;
    std::vector<std::string> m_groups;
    bool m_useExisting = false;
    int m_selected = -1;
};

class CLicensePage : public CWizardPage {
  public:
    explicit CLicensePage(CSetupApp& app) : CWizardPage(app, 126, 1549, false) {}
    void OnInit() override;
    void OnButton(int id) override;
    PageView View() const override;
    std::string m_text;
    bool m_missing = false;
};

class CDonePage : public CWizardPage {
  public:
    explicit CDonePage(CSetupApp& app) : CWizardPage(app, 115, -1, false) {}
    void OnOK() override;
    PageView View() const override;
};

class CFailedPage : public CWizardPage {
  public:
    explicit CFailedPage(CSetupApp& app) : CWizardPage(app, 116, -1, false) {}
    void OnInit() override;
    PageView View() const override;
    std::string m_message;
};

class CRestartPage : public CWizardPage {
  public:
    explicit CRestartPage(CSetupApp& app) : CWizardPage(app, 1558, -1, false) {}
    void OnButton(int id) override;
    PageView View() const override;
};

class CUnregisterPage : public CWizardPage {
  public:
    explicit CUnregisterPage(CSetupApp& app) : CWizardPage(app, 1550, 1547, false) {}
    int Execute() override;
    PageView View() const override;
};

class CInstalledFile;

// 108: copies the package.
class CCopyPage : public CWizardPage, public InstallItemHost {
  public:
    CCopyPage(CSetupApp& app, int next) : CWizardPage(app, 108, next, false) {}
    int Execute() override;
    void OnCancel() override { m_cancelRequest = true; }
    PageView View() const override;

    bool LocateSourceFile(const std::string& name, int diskette) override {
        return m_app.LocateSourceFile(name, diskette);
    }
    std::string SourceFolder() const override { return m_app.m_sourceFolder; }
    void ReportProgress() override;
    bool Succeeding() const override { return m_app.m_bSuccess; }
    void Fail() override { MarkFailed(); }

    void InstallItem(CInstallItem& item);
    void InstallFile(CInstallItem& item, CInstalledFile& file);
    void ReplaceFileAtReboot(const std::string& source, const std::string& target);
    void AddProgramFolderToPath();

    CXGauge m_gauge;
    std::string m_sourceText, m_destinationText;
    bool m_cancelRequest = false;
    std::uint64_t m_doneBefore = 0;
    CInstalledFile* m_file = nullptr;
    CInstallItem* m_item = nullptr;
};

// The four product groups must be there under their exact ids; a missing one stops the copy page.
std::unique_ptr<CWizardPage> CreateCopyPage(CSetupApp& app);

// 113: asks for the diskette holding a file.
class CInsertDisketteDialog {
  public:
    CInsertDisketteDialog(std::string path, int diskette, std::string label);
    std::string Prompt() const;
    std::string Explanation() const;
    // OK: true when the file is in the folder typed; otherwise the dialog stays.
    bool OnOK();
    std::string m_path, m_folder, m_label;
    int m_diskette;
};

// 140: too little free space.
class CDiskSpaceDialog {
  public:
    std::string m_folder;
    std::uint64_t m_required = 0, m_available = 0;
    std::string Text() const;
};

// The product's registry defaults; false at the first value that cannot be written.
bool WriteRegistryDefaults(const std::string& installation_folder);

inline constexpr char kProductKey[] = "SOFTWARE\\Kestrane\\mTIL";

}  // namespace setup
