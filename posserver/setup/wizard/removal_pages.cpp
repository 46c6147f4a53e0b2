#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <map>

#include "com/registration.h"
#include "install_pages.h"
#include "pages.h"
#include "path.h"
#include "registry_values.h"
#include "service/service_manager.h"
#include "setup_strings.h"
#include "text_utilities.h"
#include "win32/clock.h"
#include "win32/process.h"
#include "win32/special_folders.h"

namespace setup {

namespace {

const std::string kDashes(80, '-');
constexpr std::int32_t kStoreRemoved = 0x40200;

std::string MainDir() {
    return registry::read_string(Hive::LocalMachine, kProductKey, "MainDir").value_or("");
}

// Deletes a key and everything below it.
void DeleteTree(const std::string& key) {
    for (int guard = 0; guard < 100000; ++guard) {
        const auto first = registry::subkey_at(Hive::LocalMachine, key, 0);
        if (!first) break;
        DeleteTree(key + "\\" + *first);
    }
    for (const std::string& value : registry::value_names(Hive::LocalMachine, key))
        registry::delete_value(Hive::LocalMachine, key, value);
    registry::delete_key(Hive::LocalMachine, key);
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

void CRemoveConfirmPage::OnOK() {
    m_app.m_log.Write(kDashes);
    m_app.m_log.Write("[Uninstall]");
    m_app.m_log.Write(kDashes);
    CWizardPage::OnOK();
}

PageView CRemoveConfirmPage::View() const {
    PageView view;
    view.title = "Removing mTIL Merchant Software";
    view.texts = {"Setup will remove " + LoadString(22) + " from this computer."};
    return view;
}

void CRemovalPage::OnButton(int id) {
    if (id == 1022) m_stopWebService = !m_stopWebService;
}

void CRemovalPage::RemoveFiles() {
    const CInstallProfile& profile = m_app.m_profile;
    const std::string log = m_app.m_profilePath;
    for (const CInstallGroup& group : profile.m_groups) {
        if (!m_app.m_bRemove && !group.selected) continue;
        for (const std::string& key : ProfileKeys(log, group.id)) {
            const std::string record = ProfileValue(log, group.id, key);
            const int id = std::atoi(record.substr(0, record.find('|')).c_str());
            // Only the recorded folders: the product's own and the system's built-in ones.
            const bool known = (id >= 0 || (id >= -4 && id <= -2)) &&
                               profile.m_destinations.Has(std::int16_t(id));
            const std::string folder =
                known ? WithSlash(profile.m_destinations.ResolvedPath(std::int16_t(id))) : "";
            std::string name = key;
            if (!folder.empty() && name.compare(0, folder.size(), folder) == 0)
                name = name.substr(folder.size());
            if (folder.size() <= 1 || name.empty() || name.find("..") != std::string::npos ||
                name.find_first_of("/\\") != std::string::npos) {
                m_app.m_log.Write(LoadString(57397) + key);
                continue;
            }
            m_file = name;
            m_app.m_ui.UpdatePage(*this);
            m_app.m_ui.PumpMessages();
            if (m_cancelRequest) {
                m_cancelRequest = false;
                if (ConfirmCancel()) MarkFailed();
            }
            const std::string path = folder + name;
            if (id == CDestinationTable::kSystem) {
                CXSharedDllCount count(path);
                count.Decrement();
                continue;
            }
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                ::chmod(path.c_str(), st.st_mode | S_IWUSR);
                ::unlink(path.c_str());
            }
        }
    }
    m_file.clear();
}

void CRemovalPage::RemoveFolders() {
    // Deepest first, so that a folder emptied of its sub-folders goes too.
    std::vector<std::string> folders;
    for (const auto& [id, d] : m_app.m_profile.m_destinations.Entries())
        if (id >= 0 && !d.resolved.empty()) folders.push_back(WithSlash(d.resolved));
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : folders) ::rmdir(folder.c_str());
}

void CRemovalPage::RemoveFromPath(const std::string& main) {
    m_app.m_log.Write(LoadString(57406));
    const auto value = registry::read_value(Hive::LocalMachine, kEnvironmentKey, "path", 2048);
    if (!value || value->type != registry::Type::String || value->bytes.empty()) return;
    std::string path(value->bytes.begin(), value->bytes.end() - 1);
    const std::string entry = main + "cgi-bin;";
    const std::size_t at = path.find(entry);
    if (main.empty() || at == std::string::npos) return;
    path.erase(at, entry.size());
    registry::write_string(Hive::LocalMachine, kEnvironmentKey, "path", path);
}

void CRemovalPage::OnOK() {
    const std::string main = MainDir();
    m_app.Message(57373, LoadString(57374), BoxKind::Ok, BoxIcon::Warning);
    RemoveWebServerConfiguration(m_app, m_stopWebService);

    m_step = LoadString(57378);
    m_app.m_log.Write(m_step);
    service::ServiceManager& services = service::CurrentServiceManager();
    if (services.Available() && services.Exists("mtilesvc")) {
        services.Stop("mtilesvc");
        for (int tries = 0; tries < 6000; ++tries) {
            if (services.Query("mtilesvc") != service::ServiceState::StopPending) break;
            win32::clock::sleep_ms(100);
        }
    }
    m_step = LoadString(57377);
    m_app.m_log.Write(m_step);
    const std::string engine = win32::program_file(main + "cgi-bin/mtilesvc.exe");
    win32::start_detached(engine, {engine, "/UnregServer"});

    const std::string stores_key = std::string(kProductKey) + "\\Stores";
    const std::vector<std::string> stores = registry::subkeys(Hive::LocalMachine, stores_key);
    if (!stores.empty()) {
        const std::string library = com::ModuleFileName(main + "cgi-bin/storekeep.dll");
        if (void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            using RemoveStoreFunction = std::int32_t (*)(const char16_t*);
            if (const auto remove =
                    reinterpret_cast<RemoveStoreFunction>(::dlsym(handle, "RemoveStore"))) {
                for (const std::string& store : stores) {
                    const std::u16string name = com::ToUtf16(store);
                    const std::string format =
                        LoadString(remove(name.c_str()) == kStoreRemoved ? 57371 : 57368);
                    const std::string text = FormatText(format.c_str(), store.c_str());
                    if (format == LoadString(57371))
                        m_step = text;
                    else
                        m_app.m_log.Write(text);
                }
            } else {
                m_app.Message(57427);
            }
            ::dlclose(handle);
        } else {
            m_app.Message(57424);
        }
    }

    for (int i = 0;; ++i) {
        const auto path = registry::read_string(Hive::LocalMachine, kProductInfoKey,
                                                "RegisteredCOMObject" + std::to_string(i));
        if (!path) break;
        m_app.m_log.Write(LoadString(57407) + *path);
        com::UnregisterServerDll(*path);
    }
    m_step.clear();

    RemoveFiles();
    const auto links = MakeProgramLinks();
    m_app.m_targets.RemoveItems(*links, m_app.m_strProgramFolder);
    links->DeleteGroup(m_app.m_strProgramFolder);
    RemoveFolders();

    m_step = LoadString(57372);
    m_app.m_log.Write(m_step);
    DeleteTree(kProductKey);
    m_step = LoadString(57370);
    m_app.m_log.Write(m_step);
    DeleteTree("SOFTWARE\\Kestrane\\MerchantStores");
    DeleteTree("Software\\Kestrane\\mTIL StoreServer");
    RemoveFromPath(main);

    const std::string applet = win32::system_directory() + "/mTILAdmin.cpl";
    if (::unlink(applet.c_str()) != 0) m_app.m_log.Write(LoadString(57397) + applet);
    m_app.GoToPage(m_next == 116 ? 116 : 1550, false);
}

PageView CRemovalPage::View() const {
    PageView view;
    view.title = "mTIL Merchant Software Uninstall";
    view.texts = {m_step, "Removing File: " + m_file};
    view.buttons = {{1022, std::string(m_stopWebService ? "[x]" : "[ ]") + " Stop Web Service"}};
    return view;
}

PageView CRemovalDonePage::View() const {
    PageView view;
    view.title = "mTIL Merchant Software Uninstall";
    view.texts = {LoadString(22) + " has been removed from your computer."};
    view.buttons = {{kIdOk, "Finish"}};
    return view;
}

}  // namespace setup
