#include "pages.h"

#include <sys/stat.h>

#include <strings.h>

#include <fstream>

#include "path.h"
#include "registry_values.h"
#include "setup_strings.h"
#include "text_utilities.h"
#include "win32/file_names.h"
#include "win32/process.h"

namespace setup {

namespace {

const std::string kDashes(80, '-');

PageView Simple(std::string title, std::vector<std::string> texts) {
    PageView view;
    view.title = std::move(title);
    view.texts = std::move(texts);
    return view;
}

}  // namespace

void CWelcomePage::OnOK() {
    if (m_app.m_storeMode && strcasecmp(m_app.m_storeModeText.c_str(), "store") == 0)
        m_app.Message(57347, LoadString(57348), BoxKind::Ok, BoxIcon::Information);
    m_app.m_log.Write(kDashes);
    m_app.m_log.Write("[Install]");
    m_app.m_log.Write(kDashes);
    CWizardPage::OnOK();
}

PageView CWelcomePage::View() const {
    return Simple("Welcome", {"Welcome to the " + LoadString(4) + " program.",
                              "This program installs " + LoadString(22) + " on your computer.",
                              "Press Next to continue, or Cancel to leave setup."});
}

int CReadingPage::Execute() {
    CInstallProfile& profile = m_app.m_profile;
    const std::string& path = m_app.m_profilePath;
    profile = CInstallProfile();
    m_app.m_targets = CTargets();
    profile.m_setupLogPath = m_app.m_setupLogPath;
    profile.ReadDestinations(path);
    m_app.m_ui.PumpMessages();
    profile.ReadGroups(path);
    m_app.m_ui.PumpMessages();
    m_app.m_targets.Load(path);
    m_app.m_ui.PumpMessages();
    profile.ReadItemSections(path);
    m_app.m_ui.PumpMessages();
    profile.ReadDiskettes(path);
    m_app.m_ui.PumpMessages();
    return m_app.m_bRemove ? 1546 : 1537;
}

PageView CReadingPage::View() const {
    return Simple("Setup", {"Reading setup information. Please wait."});
}

bool CLocationPage::ShouldShow() {
    if (m_app.m_storeMode && strcasecmp(m_app.m_storeModeText.c_str(), "store") == 0) {
        for (CInstallGroup& g : m_app.m_profile.m_groups)
            g.selected = g.id == "Main" || g.id == "Install" || g.id == "paycomp";
    } else {
        m_app.m_profile.SelectGroups(SetupKind::Typical);
    }
    if (m_app.m_presetMain && CXPath(m_app.m_presetMainFolder + "/").CreateDirectoryTree(true)) {
        std::string folder = m_app.m_presetMainFolder;
        if (folder.back() != '/') folder += '/';
        m_app.m_profile.m_destinations.SetResolvedPath(0, folder);
        m_app.m_profile.m_destinations.ResolveDestinations();
        return false;
    }
    return true;
}

void CLocationPage::OnInit() {
    if (const auto main = registry::read_string(Hive::LocalMachine, kProductKey, "MainDir")) {
        m_edit = *main;
        m_editEnabled = false;
        return;
    }
    // The first fixed disk is the root; the profile names the folder on it.
    CXPath folder(FindFirstFixed());
    const auto& entries = m_app.m_profile.m_destinations.Entries();
    if (const auto main = entries.find(0); main != entries.end())
        folder.AppendDirectory(main->second.relative);
    m_edit = folder.GetDirectory();
}

void CLocationPage::OnButton(int id) {
    if (id != 4) return;
    // The folder chooser needs a display; the edit's text is the choice meanwhile.
}

void CLocationPage::OnOK() {
    std::string text = m_edit.substr(0, 200);
    const std::string mapped = text.empty() ? text : win32::map_file_name(text);
    if (mapped.empty() || mapped.front() != '/') {
        m_app.Message(57417);
        return;
    }
    CXPath folder(mapped.back() == '/' ? mapped : mapped + "/");
    if (!folder.CreateDirectoryTree(true)) {
        m_app.Message(7);
        return;
    }
    CInstallProfile& profile = m_app.m_profile;
    profile.m_destinations.SetResolvedPath(0, folder.Text());
    for (const auto& [id, d] : std::map(profile.m_destinations.Entries()))
        if (id > 0) profile.m_destinations.SetResolvedPath(id, "");
    profile.m_destinations.ResolveDestinations();
    profile.SelectGroups(SetupKind::Typical);

    const std::uint32_t cluster = folder.GetClusterSize();
    const std::uint64_t required = profile.TotalItemSpace(cluster, false);
    const std::uint64_t available = folder.GetFreeBytes();
    if (available < required) {
        CDiskSpaceDialog dialog;
        dialog.m_folder = folder.GetDirectory();
        dialog.m_required = required;
        dialog.m_available = available;
        if (!m_app.m_ui.ConfirmDiskSpace(dialog)) {
            m_app.Message(57417);
            return;
        }
    }
    m_app.m_strProgramFolder = LoadString(6);
    CWizardPage::OnOK();
}

PageView CLocationPage::View() const {
    PageView view = Simple("Select Directory",
                           {"Setup will install " + LoadString(22) + " in the following folder."});
    view.has_edit = true;
    view.edit_label = "&Location:";
    view.edit = m_edit;
    view.edit_enabled = m_editEnabled;
    view.buttons.push_back({4, "B&rowse...", m_editEnabled});
    return view;
}

void CProgramFolderPage::OnInit() {
    m_edit = m_app.m_strProgramFolder;
    m_useExisting = false;
}

void CProgramFolderPage::OnOK() {
    std::string name = m_edit;
    if (m_useExisting && m_selected >= 0 && std::size_t(m_selected) < m_groups.size())
        name = m_groups[std::size_t(m_selected)];
    if (name.empty()) {
        m_app.Message(57415);
        return;
    }
    m_app.m_strProgramFolder = name;
    CWizardPage::OnOK();
}

PageView CProgramFolderPage::View() const {
    PageView view = Simple("Select Program Item Group", {"Create &new group:"});
    view.has_edit = true;
    view.edit = m_edit;
    return view;
}

void CLicensePage::OnInit() {
    std::ifstream in(CXPath(m_app.m_profilePath).GetDirectory() + "/license.txt");
    if (!in) {
        m_missing = true;
        OnCancel();
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        for (std::size_t at = 0; at < line.size() || at == 0; at += 9999) {
            std::string part = line.substr(at, 9999);
            while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back())))
                part.pop_back();
            if (!part.empty()) m_text += part + "\r\n";
            if (line.size() <= 9999) break;
        }
    }
}

void CLicensePage::OnButton(int id) {
    if (id == 1019) OnOK();
    if (id == 1020) OnCancel();
}

PageView CLicensePage::View() const {
    PageView view = Simple("License Information", {});
    view.has_edit = true;
    view.edit = m_text;
    view.edit_enabled = false;
    view.edit_multiline = true;
    view.buttons = {{1019, "ACCEPT"}, {1020, "DO NOT ACCEPT"}};
    return view;
}

void CDonePage::OnOK() {
    if (m_app.m_skippedItems.empty()) {
        m_app.m_log.Write(LoadString(57396));
    } else {
        const std::string text = FormatText(LoadString(60007).c_str(), m_app.SkippedItems().c_str());
        m_app.m_log.Write(text);
        m_app.Message(text, LoadString(57374), BoxKind::Ok, BoxIcon::Warning);
    }
    const std::string main = m_app.MainFolder();
    win32::shell_open(main + "readme.htm", main);
    m_next = m_app.m_bRebootNeeded ? 1558 : -1;
    CWizardPage::OnOK();
}

PageView CDonePage::View() const {
    PageView view = Simple(
        "Setup Complete",
        {m_app.m_skippedItems.empty()
             ? LoadString(22) + " has been installed."
             : FormatText(LoadString(60007).c_str(), m_app.SkippedItems().c_str())});
    view.buttons = {{kIdOk, "Read Read Me"}};
    return view;
}

void CFailedPage::OnInit() {
    const std::string format = LoadString(57418);
    m_message = FormatText(format.c_str(), m_app.m_bRemove ? "uninstalled" : "installed");
    // Every road here is a failed run, whichever page took it.
    m_app.m_bSuccess = false;
    if (!m_app.m_bRemove) m_app.RollBackCreatedFiles();
    m_app.m_log.Write(m_message);
    if (m_app.m_bBatch) m_app.Message(m_message);
}

PageView CFailedPage::View() const {
    PageView view = Simple("Setup Not Complete", {m_message});
    view.buttons = {{kIdOk, "&OK"}};
    return view;
}

void CRestartPage::OnButton(int id) {
    if (id == 1) {
        // Restarting the machine is the administrator's to do here: the request is refused.
        m_app.Message(23);
        return;
    }
    OnOK();
}

PageView CRestartPage::View() const {
    PageView view = Simple("Restart", {"Some files are replaced only when the computer restarts."});
    view.buttons = {{1, "&Restart"}, {3, "&Don't Restart"}};
    return view;
}

int CUnregisterPage::Execute() {
    const std::string main = m_app.MainFolder();
    UnregisterAppPath(main + m_app.m_strEngineProgram);
    UnregisterUninstall(m_app.m_strProductName);
    if (!main.empty()) DeleteFolderTree(main);
    return m_next;
}

PageView CUnregisterPage::View() const {
    return Simple(LoadString(22) + " Uninstall", {"Unregistering components..."});
}

CInsertDisketteDialog::CInsertDisketteDialog(std::string path, int diskette, std::string label)
    : m_path(std::move(path)),
      m_folder(CXPath(m_path).GetDirectory()),
      m_label(std::move(label)),
      m_diskette(diskette) {}

std::string CInsertDisketteDialog::Prompt() const {
    const std::string drive = CXPath(m_path).GetDirectory();
    if (!m_label.empty()) {
        const std::string f = LoadString(60004);
        return FormatText(f.c_str(), m_label.c_str(), drive.c_str());
    }
    const std::string f = LoadString(60005);
    return FormatText(f.c_str(), m_diskette, drive.c_str());
}

std::string CInsertDisketteDialog::Explanation() const {
    const std::string f = LoadString(28);
    return FormatText(f.c_str(), CXPath(m_path).GetFileNameAndExtension().c_str());
}

bool CInsertDisketteDialog::OnOK() {
    return CXPath(m_folder + "/" + CXPath(m_path).GetFileNameAndExtension()).Exists();
}

std::string CDiskSpaceDialog::Text() const {
    const std::string f = LoadString(26);
    return FormatText(f.c_str(), m_folder.c_str());
}

bool WriteRegistryDefaults(const std::string& folder) {
    CXPath temp(folder + "/temp/");
    temp.CreateDirectoryTree(true);
    if (!registry::create_key(Hive::LocalMachine, kProductKey, "")) return false;
    struct Value {
        const char* name;
        const char* text;
        int number;
    };
    std::string main = folder;
    if (main.empty() || main.back() != '/') main += '/';
    const Value values[] = {{"MainDir", nullptr, 0},
                            {"TempDir", "temp/", 0},
                            {"TemplateDir", "template/", 0},
                            {"MsgFileDir", "cgi-bin/", 0},
                            {"MsgFile", "errmesg.dll", 0},
                            {"CertsDir", "certs/", 0},
                            {"TemplateDir", "template/", 0},
                            {"DebugLog", nullptr, 0},
                            {"ThreadModel", nullptr, 1},
                            {"VKLTraceFile", "VKLTrace.txt", 0},
                            {"CompatibilityInfo", "Embedded mTIL", 0}};
    for (const Value& v : values) {
        const bool number = !v.text && std::string(v.name) != "MainDir";
        const bool ok =
            number ? registry::write_integer(Hive::LocalMachine, kProductKey, v.name, v.number)
                   : registry::write_string(Hive::LocalMachine, kProductKey, v.name,
                                            v.text ? v.text : main);
        if (!ok) return false;
    }
    return registry::create_key(Hive::LocalMachine, std::string(kProductKey) + "\\Stores", "");
}

}  // namespace setup
