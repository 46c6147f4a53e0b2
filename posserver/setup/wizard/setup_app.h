#pragma once
// The installer's program object and its wizard: pages known by their template numbers, shown one
// at a time, each with an optional step run right after it appears. Everything a person sees goes
// through SetupUi, so the whole wizard runs without a toolkit in tests.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exceptions.h"
#include "install_profile.h"
#include "targets.h"

namespace setup {

class CWizardPage;
class CInsertDisketteDialog;
class CDiskSpaceDialog;

enum class BoxKind { Ok, YesNo };
enum class BoxIcon { None, Information, Warning, Question };

// What the wizard asks of the screen. A toolkit implements it; tests script it.
class SetupUi {
  public:
    virtual ~SetupUi() = default;
    // True for OK or Yes.
    virtual bool MessageBox(const std::string& text, const std::string& caption, BoxKind kind,
                            BoxIcon icon) = 0;
    virtual void ShowPage(CWizardPage& page) = 0;
    virtual void HidePage(CWizardPage& page) = 0;
    // The page's values changed (progress): repaint it.
    virtual void UpdatePage(CWizardPage&) {}
    // Asks for CSetupApp::RunPendingStep to be called once the page is on screen.
    virtual void PostStep() = 0;
    // Lets waiting window events run (Cancel reaches the copy page so).
    virtual void PumpMessages() {}
    virtual bool InsertDiskette(CInsertDisketteDialog& dialog) = 0;
    virtual bool ConfirmDiskSpace(const CDiskSpaceDialog& dialog) = 0;
    virtual bool ErrorDialog(const ErrorReport& report) = 0;
    // The wizard is over: the program ends.
    virtual void EndWizard() = 0;
};

// The command line: "-K:V" stores V under K, "-XV" V under the one-letter key X, other tokens
// under "#0", "#1", ... Keys count case.
class CCommandLine {
  public:
    explicit CCommandLine(const std::vector<std::string>& tokens);
    bool Lookup(const std::string& key) const { return m_values.count(key) != 0; }
    std::string Lookup(const std::string& key, const std::string& fallback) const;

  private:
    std::map<std::string, std::string> m_values;
};

// mtilinstall.log in the system folder: lines appended, dropped when the file cannot be opened.
class CInstallLog {
  public:
    void Open(const std::string& path);
    void Write(const std::string& text);
    void Close();
    ~CInstallLog() { Close(); }

  private:
    std::FILE* m_file = nullptr;
};

// The choices of the web-server page and what the later pages need of them.
struct WebServerSettings {
    bool overwriteExisting = false;
    bool commerceServer = false;
    bool isCgi = true;
    bool otherWebServer = false;
    bool webServerChanged = false;
    std::string webServerName, webServerClsid, proxyHost;
    std::uint32_t proxyPort = 0;
    // Kept for the store page only, then wiped.
    std::string encryptionString;
    std::vector<std::string> serverNames, serverClsids;
    // The identifier of the first server of that name (ordinal), or empty.
    std::string ClsidOf(const std::string& name) const;
    void ForgetEncryptionString();
};

class CSetupApp {
  public:
    // program: this program's own path (the profile lies beside it as "<name>.ini").
    CSetupApp(SetupUi& ui, std::string program, std::string lock_folder = {});
    ~CSetupApp();
    CSetupApp(const CSetupApp&) = delete;
    CSetupApp& operator=(const CSetupApp&) = delete;

    // False when the program ends at once (another instance, no administrator).
    bool InitInstance(const std::vector<std::string>& arguments);
    // The exit status: 0 when the run succeeded.
    int ExitInstance();

    void GoToPage(int id, bool back);
    // Runs the step of the page shown last (the toolkit calls it once the page is up).
    void RunPendingStep();
    bool Ended() const { return m_ended; }
    CWizardPage* CurrentPage() const { return m_current; }
    CWizardPage* FindPage(int id) const;
    // The ids of the pages shown, in order.
    const std::vector<int>& ShownPages() const { return m_shown; }

    // A message box of the string table's text.
    bool Message(unsigned text_id, const std::string& caption = {}, BoxKind kind = BoxKind::Ok,
                 BoxIcon icon = BoxIcon::None);
    bool Message(const std::string& text, const std::string& caption = {},
                 BoxKind kind = BoxKind::Ok, BoxIcon icon = BoxIcon::None);
    // Finds the package file for a diskette (its folder, a sibling numbered like it, or asks).
    bool LocateSourceFile(const std::string& name, int diskette);
    std::string MainFolder() const { return m_profile.m_destinations.ResolvedPath(0); }
    // Takes away the files this run put where there was none: a failed install leaves nothing
    // half-copied behind.
    void RollBackCreatedFiles();
    // The names of the skipped items, ", " between them.
    std::string SkippedItems() const;

    SetupUi& m_ui;
    std::string m_program;
    std::string m_strTitle, m_strProgramFolder, m_strProductName, m_strEngineProgram;
    bool m_bRemove = false, m_bWriteSetupLog = true, m_bSuccess = true, m_bBatch = false,
         m_bIgnoreConditions = false, m_bRebootNeeded = false;
    bool m_storeMode = false;
    std::string m_storeModeText;
    bool m_presetMain = false;
    std::string m_presetMainFolder;
    std::string m_profilePath, m_sourceFolder, m_setupLogPath;
    CInstallProfile m_profile;
    CTargets m_targets;
    WebServerSettings m_web;
    CInstallLog m_log;
    struct CreatedFile {
        std::string path;
        bool shared;  // in the system folder, counted among the shared libraries
    };
    std::vector<CreatedFile> m_createdFiles;
    // Package items left out after an error the user (or an unattended run) chose to pass over.
    std::vector<std::string> m_skippedItems;

  private:
    std::unique_ptr<CWizardPage> CreatePage(int id);
    std::string m_lockFolder;
    std::shared_ptr<void> m_instance;
    std::map<int, std::unique_ptr<CWizardPage>> m_pages;
    CWizardPage* m_current = nullptr;
    CWizardPage* m_pending = nullptr;
    std::vector<int> m_shown;
    bool m_ended = false;
};

// What a page window shows; the toolkit paints it.
struct PageButton {
    int id;
    std::string label;
    bool enabled = true;
};
struct PageView {
    std::string title;
    std::vector<std::string> texts;  // lines of fixed text
    bool has_edit = false;
    std::string edit_label, edit;
    bool edit_enabled = true, edit_multiline = false, password = false;
    bool has_second_edit = false;
    std::string second_label, second_edit;
    std::vector<std::string> choices;  // a drop-down list, when not empty
    int choice = -1;
    bool has_gauge = false;
    std::vector<PageButton> buttons;  // the page's own (the bar adds Back, Next, Cancel)
};

// Button ids of the bar and the pages.
inline constexpr int kIdOk = 1, kIdCancel = 2, kIdBack = 1027;

class CWizardPage {
  public:
    CWizardPage(CSetupApp& app, int id, int next, bool bar)
        : m_app(app), m_id(id), m_next(next), m_bar(bar) {}
    virtual ~CWizardPage() = default;

    virtual bool ShouldShow() { return true; }
    // The page's step: the next page's id, or 0 to wait for the user.
    virtual int Execute() { return 0; }
    virtual bool ConfirmCancel();
    // First shown: fills the page's values.
    virtual void OnInit() {}
    virtual void OnOK();
    virtual void OnCancel();
    void OnBack();
    // A button of the page's own (not OK, Cancel or Back).
    virtual void OnButton(int) {}
    virtual void OnEditChanged(const std::string& text) { m_edit = text; }
    virtual void OnSecondEditChanged(const std::string&) {}
    virtual void OnChoice(int) {}
    virtual PageView View() const;
    void MarkFailed();

    bool BackAllowed() const { return m_backEnabled && m_previous != 0; }
    virtual bool NextAllowed() const { return m_nextEnabled && m_next != 0; }
    bool CancelAllowed() const { return m_cancelEnabled; }

    CSetupApp& m_app;
    int m_id, m_next, m_previous = 0;
    bool m_bar, m_visited = false, m_initialised = false;
    bool m_backEnabled = true, m_nextEnabled = true, m_cancelEnabled = true;
    std::string m_edit;
};

}  // namespace setup
