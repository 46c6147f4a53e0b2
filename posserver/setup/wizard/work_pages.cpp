#include <dlfcn.h>
#include <strings.h>

#include <cstring>
#include <fstream>

#include "com/custom_interface.h"
#include "com/registration.h"
#include "components.h"
#include "install_pages.h"
#include "pages.h"
#include "registry_values.h"
#include "path.h"
#include "service/service_manager.h"
#include "setup_strings.h"
#include "storekeep/setup_objects.h"
#include "win32/clock.h"
#include "win32/process.h"
#include "win32/special_folders.h"

namespace setup {

namespace {

const com::Guid kSuiteCategory = com::MakeGuid("{FC175B7B-93BA-416F-A0F7-852CD3EF12B7}");
constexpr char kSuiteCategoryName[] = "mTIL Merchant System Components";
constexpr std::int32_t kStoreCreated = 0x40200, kStoreCancelled = 0x4281D;

using PromptStoreFunction = std::int32_t (*)(const char16_t*, void*, com::Object*,
                                             const char16_t*, int);

// A path of the profile or the registry, with Windows separators, under the folder.
std::string Under(const std::string& folder, std::string relative) {
    for (char& c : relative)
        if (c == '\\') c = '/';
    return folder + relative;
}

// The non-empty lines of a profile section, taken whole.
std::vector<std::string> SectionLines(const std::string& file, const std::string& section) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            inside = close != std::string::npos &&
                     strcasecmp(line.substr(1, close - 1).c_str(), section.c_str()) == 0;
            continue;
        }
        if (inside && !line.empty() && line.front() != ';') lines.push_back(line);
    }
    return lines;
}

bool RegisterServer(CSetupApp& app, const std::string& path) {
    const com::SelfRegistration r = com::RegisterServerDll(path);
    if (!r.loaded)
        app.m_log.Write("Unable to load library! The error code is " + r.error);
    else if (!r.found)
        app.m_log.Write("Unable to get the proc address of DllRegisterServer! The error code is " +
                        r.error);
    return r.Succeeded();
}

std::string MainDir() {
    return registry::read_string(Hive::LocalMachine, kProductKey, "MainDir").value_or("");
}

}  // namespace

bool CComRegistrationPage::ShouldShow() {
    const std::string comcat = win32::system_directory() + "/comcat.dll";
    m_app.m_log.Write(LoadString(57404) + comcat);
    RegisterServer(m_app, comcat);
    const std::string main = MainDir();
    const std::string profile = main + "mtil.ini";
    if (com::Failed(com::RegisterCategory(kSuiteCategory, 1033, kSuiteCategoryName))) {
        m_app.m_log.Write("Register Categories failed");
        m_app.m_log.Write(LoadString(57405));
        m_app.m_web.ForgetEncryptionString();
        return false;
    }
    registry::create_key(Hive::LocalMachine, kProductInfoKey, "");
    const char* section =
        m_app.m_web.commerceServer ? "RegisterMSCSCOMObject" : "RegisterPSCOMObject";
    int i = 0;
    for (const std::string& line : SectionLines(profile, section)) {
        const std::string path = Under(main, line);
        m_app.m_log.Write(LoadString(57404) + path);
        if (RegisterServer(m_app, path)) {
            registry::write_string(Hive::LocalMachine, kProductInfoKey,
                                   "RegisteredCOMObject" + std::to_string(i), path);
        } else {
            m_app.m_log.Write(LoadString(57425) + path);
            m_app.Message(LoadString(57425) + path);
            MarkFailed();
        }
        ++i;
    }
    const auto instantiate = SectionLines(profile, "InstantiateCOMObject");
    const std::string prog_id = instantiate.empty() ? "" : instantiate.front();
    if (!registry::write_string(Hive::LocalMachine, kProductInfoKey, "MerchantServerProgID",
                                prog_id))
        m_app.m_log.Write("Unable to set the MerchantServer ProgID: " + prog_id);

    com::Guid clsid;
    com::Ptr<com::Object> manager;
    if (!prog_id.empty() && com::Succeeded(com::CLSIDFromProgID(prog_id, clsid)) &&
        com::Succeeded(com::CreateInstance(clsid, manager))) {
        auto* list = com::Query<storekeep::ImMerchantStoreManager>(manager);
        com::Bstr names[64] = {};
        std::int32_t count = 64;
        if (list && list->GetStoreNames(names, &count) == 0) {
            const std::string library =
                com::ModuleFileName(Under(main, "cgi-bin\\storekeep.dll"));
            void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
            const auto prompt =
                handle ? reinterpret_cast<PromptStoreFunction>(::dlsym(handle, "PromptStore"))
                       : nullptr;
            if (!prompt) {
                m_app.Message(57424);
                MarkFailed();
            } else {
                const std::u16string secret = com::ToUtf16(m_app.m_web.encryptionString);
                for (std::int32_t n = 0; n < count && n < 64; ++n) {
                    const std::int32_t status =
                        prompt(names[n], nullptr, manager.get(), secret.c_str(), 1);
                    if (status != kStoreCreated && status != kStoreCancelled) m_app.Message(57367);
                }
            }
            if (handle) ::dlclose(handle);
        }
        for (com::Bstr& name : names) com::SysFreeString(name);
    }
    m_app.m_web.ForgetEncryptionString();
    return false;
}

void CEngineServicePage::OnInit() {
    m_backEnabled = m_nextEnabled = false;
    const std::string program = win32::program_file(MainDir() + "cgi-bin/mtilesvc.exe");
    m_registration = win32::run_and_wait(program, {program, "/RegServer"});
    m_backEnabled = m_nextEnabled = true;
}

void CEngineServicePage::OnButton(int id) {
    if (id == 1022) m_startNow = !m_startNow;
}

void CEngineServicePage::OnOK() {
    service::ServiceManager& services = service::CurrentServiceManager();
    if (!services.Available()) {
        m_app.Message(57360);
        CWizardPage::OnOK();
        return;
    }
    const std::string name = "mtilesvc";
    bool handle = services.Exists(name);
    if (handle) {
        if (services.Query(name) == service::ServiceState::Running) {
            services.Stop(name);
            win32::clock::sleep_ms(1000);
            for (int tries = 0; tries < 600; ++tries) {
                const service::ServiceState state = services.Query(name);
                if (state == service::ServiceState::Stopped ||
                    state == service::ServiceState::Unknown)
                    break;
                win32::clock::sleep_ms(1000);
            }
        }
    } else {
        handle = services.Create(
            {name, LoadString(57357), win32::program_file(MainDir() + "cgi-bin/mtilesvc.exe")});
    }
    if (handle && m_startNow && !services.Start(name)) {
        m_app.Message(57358);
        m_app.m_log.Write(LoadString(57358));
    }
    if (!handle) {
        m_app.Message(57359);
        m_app.m_log.Write(LoadString(57359));
    }
    CWizardPage::OnOK();
}

PageView CEngineServicePage::View() const {
    PageView view;
    view.title = "Running mTIL Engine";
    view.texts = {"Setup has installed the mTIL engine service."};
    view.buttons = {{1022, std::string(m_startNow ? "[x]" : "[ ]") +
                               " Start the mTIL engine service now"}};
    return view;
}

CWebComponentPage::CWebComponentPage(CSetupApp& app)
    : CWizardPage(app, 159,
                  app.m_web.overwriteExisting && app.m_web.webServerChanged ? 115 : 150, true) {}

bool CWebComponentPage::ShouldShow() {
    WebServerSettings& web = m_app.m_web;
    if (web.overwriteExisting && web.webServerChanged) {
        const bool stop = m_app.Message(57422, LoadString(57374), BoxKind::YesNo, BoxIcon::Warning);
        RemoveWebServerConfiguration(m_app, stop);
    }
    com::Guid clsid;
    if (!com::ParseGuid(web.webServerClsid, clsid)) {
        m_app.Message(57426);
        MarkFailed();
        return false;
    }
    com::Ptr<com::Object> object;
    IWebServerSetup* setup = nullptr;
    if (com::Succeeded(com::CreateInstance(clsid, object)))
        setup = com::Query<IWebServerSetup>(object);
    if (!setup) {
        m_app.m_log.Write(LoadString(57420));
        m_app.Message(57420);
        MarkFailed();
        return false;
    }
    const std::u16string main = com::ToUtf16(MainDir());
    com::BstrHolder realm, other;
    setup->Configure(main.c_str(), &realm, &other, 1);
    setup->Apply();
    const std::string realm_text = realm.utf8(), other_text = other.utf8();
    const bool ok =
        registry::create_key(Hive::LocalMachine, kWebServerKey, "") &&
        registry::write_string(Hive::LocalMachine, kWebServerKey, "Realm", realm_text) &&
        registry::write_string(Hive::LocalMachine, kWebServerKey, "WebServerType",
                               web.webServerName) &&
        registry::write_string(Hive::LocalMachine, kWebServerKey, "CLSID", web.webServerClsid) &&
        registry::write_string(Hive::LocalMachine, kWebServerKey, "ProxyHost", web.proxyHost) &&
        registry::write_integer(Hive::LocalMachine, kWebServerKey, "ProxyPort", web.proxyPort) &&
        registry::write_integer(Hive::LocalMachine, kWebServerKey, "IsCGI", web.isCgi ? 1 : 0) &&
        registry::write_string(Hive::LocalMachine, kWebServerKey, "OtherWSInfo", other_text);
    if (!ok) {
        m_app.Message(57364, LoadString(57365), BoxKind::Ok, BoxIcon::Warning);
        m_app.m_log.Write(LoadString(57364));
        MarkFailed();
    }
    return false;
}

bool RemoveWebServerConfiguration(CSetupApp& app, bool stop_web_service) {
    const auto clsid_text = registry::read_value(Hive::LocalMachine, kWebServerKey, "CLSID", 512);
    std::string text;
    if (clsid_text && clsid_text->type == registry::Type::String && !clsid_text->bytes.empty())
        text.assign(clsid_text->bytes.begin(), clsid_text->bytes.end() - 1);
    if (text.empty()) {
        app.Message(57421, LoadString(57374));
        return true;
    }
    com::Guid clsid;
    if (!com::ParseGuid(text, clsid)) return false;
    com::Ptr<com::Object> object;
    IWebServerSetup* setup = nullptr;
    if (com::Succeeded(com::CreateInstance(clsid, object)))
        setup = com::Query<IWebServerSetup>(object);
    if (!setup) {
        app.m_log.Write(LoadString(57420));
        app.Message(57420);
        return false;
    }
    const std::u16string realm = com::ToUtf16(
        registry::read_string(Hive::LocalMachine, kWebServerKey, "Realm").value_or("").substr(0, 511));
    const std::u16string other = com::ToUtf16(
        registry::read_string(Hive::LocalMachine, kWebServerKey, "OtherWSInfo")
            .value_or("")
            .substr(0, 511));
    app.m_log.Write(LoadString(57379));
    setup->Unconfigure(realm.c_str(), other.c_str(), stop_web_service ? 1 : 0, 1);
    if (!stop_web_service) app.Message(57428, LoadString(57374));
    return true;
}

}  // namespace setup
