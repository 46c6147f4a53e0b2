#include "setup_app.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "auth/groups.h"
#include "install_pages.h"
#include "pages.h"
#include "path.h"
#include "registry_values.h"
#include "setup_strings.h"
#include "ui/single_instance.h"
#include "win32/file_names.h"
#include "win32/process.h"
#include "win32/profile_file.h"
#include "win32/special_folders.h"

namespace setup {

CCommandLine::CCommandLine(const std::vector<std::string>& tokens) {
    int position = 0;
    for (const std::string& token : tokens) {
        if (token.empty()) continue;
        if (token[0] != '-') {
            m_values["#" + std::to_string(position++)] = token;
            continue;
        }
        if (token.size() == 1) continue;
        const std::size_t colon = token.find(':');
        if (colon != std::string::npos)
            m_values[token.substr(1, colon - 1)] = token.substr(colon + 1);
        else
            m_values[token.substr(1, 1)] = token.substr(2);
    }
}

std::string CCommandLine::Lookup(const std::string& key, const std::string& fallback) const {
    const auto found = m_values.find(key);
    return found == m_values.end() ? fallback : found->second;
}

void CInstallLog::Open(const std::string& path) {
    Close();
    m_file = std::fopen(path.c_str(), "a");
}

void CInstallLog::Write(const std::string& text) {
    if (!m_file) return;
    std::fprintf(m_file, "%s\n", text.c_str());
    std::fflush(m_file);
}

void CInstallLog::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

CSetupApp::CSetupApp(SetupUi& ui, std::string program, std::string lock_folder)
    : m_ui(ui), m_program(std::move(program)), m_lockFolder(std::move(lock_folder)) {
    SetErrorDialogHandler([this](const ErrorReport& report) { return m_ui.ErrorDialog(report); });
}

CSetupApp::~CSetupApp() { SetErrorDialogHandler({}); }

bool CSetupApp::InitInstance(const std::vector<std::string>& arguments) {
    m_strTitle = LoadString(4);
    m_strProgramFolder = LoadString(6);
    m_strProductName = LoadString(22);
    m_strEngineProgram = LoadString(21);

    CXPath profile(m_program);
    profile.SetExtension("ini");
    m_profilePath = profile.Text();
    m_sourceFolder = CXPath(m_program).GetDirectory() + "/";
    m_setupLogPath = win32::windows_directory() + "/mtilsetup.log";
    m_bWriteSetupLog = true;
    m_log.Open(win32::system_directory() + "/mtilinstall.log");

    const CCommandLine line(arguments);
    if (line.Lookup("D")) {
        // A relative folder is taken from the current one, as the system would.
        std::string folder =
            std::filesystem::absolute(win32::map_file_name(line.Lookup("D", "")))
                .lexically_normal()
                .string();
        if (folder.empty() || folder.back() != '/') folder += '/';
        m_sourceFolder = folder;
        CXPath moved(m_profilePath);
        moved.SetDirectory(folder);
        m_profilePath = moved.Text();
    }
    m_bRemove = line.Lookup("U");
    m_bBatch = line.Lookup("B");
    m_bIgnoreConditions = line.Lookup("I");

    auto instance = std::make_shared<ui::SingleInstance>("zov-setup", m_lockFolder);
    if (!instance->first()) {
        Message(57431);
        return false;
    }
    m_instance = instance;

    if (auth::ProcessIsAdministrator()) {
        if (m_bRemove) {
            m_profilePath = m_setupLogPath;
            GoToPage(1545, false);
        } else {
            GoToPage(102, false);
        }
        return true;
    }
    Message(57430);
    GoToPage(116, false);
    return false;
}

void CSetupApp::RollBackCreatedFiles() {
    for (auto file = m_createdFiles.rbegin(); file != m_createdFiles.rend(); ++file) {
        if (file->shared) CXSharedDllCount(file->path).Decrement();
        ::unlink(file->path.c_str());
    }
    m_createdFiles.clear();
}

std::string CSetupApp::SkippedItems() const {
    std::string names;
    for (const std::string& name : m_skippedItems) names += (names.empty() ? "" : ", ") + name;
    return names;
}

int CSetupApp::ExitInstance() {
    m_pages.clear();
    m_current = m_pending = nullptr;
    if (m_bRemove && m_bSuccess) {
        // The cleanup program removes what cannot go while this program runs.
        if (const char* cleanup = std::getenv("ZOV_SETUP_CLEANUP"); cleanup && *cleanup)
            win32::start_detached(cleanup, {cleanup, "-U", "-PP:" + m_profilePath});
    }
    m_log.Close();
    m_instance.reset();
    // 2: installed, but without the items named at the end.
    return !m_bSuccess ? 1 : m_skippedItems.empty() ? 0 : 2;
}

bool CSetupApp::Message(unsigned text_id, const std::string& caption, BoxKind kind, BoxIcon icon) {
    return Message(LoadString(text_id), caption, kind, icon);
}

bool CSetupApp::Message(const std::string& text, const std::string& caption, BoxKind kind,
                        BoxIcon icon) {
    return m_ui.MessageBox(text, caption, kind, icon);
}

CWizardPage* CSetupApp::FindPage(int id) const {
    const auto found = m_pages.find(id);
    return found == m_pages.end() ? nullptr : found->second.get();
}

std::unique_ptr<CWizardPage> CSetupApp::CreatePage(int id) {
    switch (id) {
        case 102:
            return std::make_unique<CWelcomePage>(*this);
        case 114:
            return std::make_unique<CReadingPage>(*this);
        case 1537:
            return std::make_unique<CConditionsPage>(*this);
        case 104:
            return std::make_unique<CLocationPage>(*this);
        case 106:
            return std::make_unique<CProgramFolderPage>(*this);
        case 126:
            return std::make_unique<CLicensePage>(*this);
        case 1549:
            return std::make_unique<CWebServerPage>(*this);
        case 108:
            return CreateCopyPage(*this);
        case 149:
            return std::make_unique<CRegistryPage>(*this);
        case 158:
            return std::make_unique<COtherWebServerPage>(*this);
        case 159:
            return std::make_unique<CWebComponentPage>(*this);
        case 150:
            return std::make_unique<CEncryptionPage>(*this);
        case 157:
            return std::make_unique<CComRegistrationPage>(*this);
        case 151:
            return std::make_unique<CEngineServicePage>(*this);
        case 115:
            return std::make_unique<CDonePage>(*this);
        case 1558:
            return std::make_unique<CRestartPage>(*this);
        case 116:
            return std::make_unique<CFailedPage>(*this);
        case 1545:
            return std::make_unique<CRemoveConfirmPage>(*this);
        case 1546:
            return std::make_unique<CRemovalPage>(*this);
        case 1550:
            return std::make_unique<CUnregisterPage>(*this);
        case 1547:
            return std::make_unique<CRemovalDonePage>(*this);
        default:
            return nullptr;
    }
}

void CSetupApp::GoToPage(int id, bool back) {
    if (id == -1) {
        if (m_current) m_ui.HidePage(*m_current);
        m_current = m_pending = nullptr;
        m_ended = true;
        m_ui.EndWizard();
        return;
    }
    int remembered = 0;
    if (m_current) {
        remembered = m_current->m_id;
        m_current->m_visited = true;
        m_ui.HidePage(*m_current);
        m_current = nullptr;
    }
    CWizardPage* page = nullptr;
    for (int guard = 0; guard < 100; ++guard) {
        page = FindPage(id);
        if (!page) {
            auto made = CreatePage(id);
            if (!made) {
                // A page that cannot be made ends the run as failed.
                m_bSuccess = false;
                if (id == 116) {
                    GoToPage(-1, false);
                    return;
                }
                id = 116;
                continue;
            }
            page = made.get();
            m_pages[id] = std::move(made);
        }
        if (page->ShouldShow()) break;
        id = back ? page->m_previous : page->m_next;
        if (id == -1 || id == 0) {
            GoToPage(id == 0 ? 116 : -1, back);
            return;
        }
        page = nullptr;
    }
    if (!page) return;
    if (!back && page->m_previous == 0) page->m_previous = remembered;
    m_current = page;
    if (!page->m_initialised) {
        page->m_initialised = true;
        page->OnInit();
        if (m_current != page) return;  // its opening moved on
    }
    m_shown.push_back(page->m_id);
    m_ui.ShowPage(*page);
    m_pending = page;
    m_ui.PostStep();
}

void CSetupApp::RunPendingStep() {
    CWizardPage* page = m_pending;
    m_pending = nullptr;
    if (!page || page != m_current) return;
    int next = 0;
    try {
        next = page->Execute();
    } catch (...) {
        ShowError(9, std::current_exception());
        page->MarkFailed();
        GoToPage(116, false);
        return;
    }
    if (m_current != page) return;
    if (next != 0)
        GoToPage(next, false);
    else if (m_bBatch)
        page->OnOK();
}

bool CSetupApp::LocateSourceFile(const std::string& name, int diskette) {
    if (CXPath(m_sourceFolder + name).Exists()) return true;
    std::string folder = m_sourceFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.size() > 2) {
        const std::string tail = folder.substr(folder.size() - 2);
        if (std::isdigit(static_cast<unsigned char>(tail[0])) &&
            std::isdigit(static_cast<unsigned char>(tail[1])) && std::atoi(tail.c_str()) != 0) {
            const std::string sibling =
                folder.substr(0, folder.size() - 2) + FormatText("%02d", diskette) + "/";
            if (CXPath(sibling + name).Exists()) {
                m_sourceFolder = sibling;
                return true;
            }
        }
    }
    const std::size_t number = std::size_t(std::max(diskette, 0));
    const std::string label =
        number < m_profile.m_diskettes.size() ? m_profile.m_diskettes[number].label : "";
    CInsertDisketteDialog dialog(m_sourceFolder + name, diskette, label);
    if (!m_ui.InsertDiskette(dialog)) return false;
    m_sourceFolder = dialog.m_folder.empty() || dialog.m_folder.back() != '/'
                         ? dialog.m_folder + "/"
                         : dialog.m_folder;
    return true;
}

bool CWizardPage::ConfirmCancel() {
    return m_app.Message(5, "", BoxKind::YesNo, BoxIcon::Question);
}

void CWizardPage::OnOK() { m_app.GoToPage(m_next, false); }

void CWizardPage::OnCancel() {
    if (m_next == -1) {
        OnOK();
        return;
    }
    if (ConfirmCancel()) {
        MarkFailed();
        CWizardPage::OnOK();  // straight on to the failure page, past the page's own checks
    }
}

void CWizardPage::OnBack() { m_app.GoToPage(m_previous, true); }

void CWizardPage::MarkFailed() {
    m_next = 116;
    m_app.m_bSuccess = false;
}

PageView CWizardPage::View() const {
    PageView view;
    view.title = std::to_string(m_id);
    return view;
}

}  // namespace setup
