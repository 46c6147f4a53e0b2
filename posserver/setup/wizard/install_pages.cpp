#include "install_pages.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "com/registration.h"
#include "crypto/bsafe_crypto_library.h"
#include "pages.h"
#include "path.h"
#include "registry_values.h"
#include "service/service_manager.h"
#include "setup_strings.h"
#include "svc/pbe.h"
#include "text_utilities.h"
#include "win32/os_version.h"
#include "win32/process.h"

namespace setup {

namespace {

constexpr char kMakerKey[] = "SOFTWARE\\Kestrane";
constexpr char kCommerceInterfaceKey[] =
    "Software\\Classes\\Interface\\{6E1CF121-2C5C-455D-9440-7F9213808CD2}";

PageView Simple(std::string title, std::vector<std::string> texts) {
    PageView view;
    view.title = std::move(title);
    view.texts = std::move(texts);
    return view;
}

// Digits only, and small enough for a version part.
bool VersionNumber(const std::string& text, unsigned& value) {
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + unsigned(c - '0');
    }
    return true;
}

struct WebServer {
    const char* name;
    const char* clsid;
};
constexpr WebServer kIis{"Internet Information Server", "{F23739F3-40A6-4605-AE3E-2827C5D1B464}"};
constexpr WebServer kNetscape2{"NetScape Enterprise Server 2.0",
                               "{E9AC4406-2E1B-4D83-9004-AC0F896B8D17}"};
constexpr WebServer kNetscape3{"NetScape Enterprise Server 3.0",
                               "{DA45B47B-949A-4E40-94FE-EE88AE5C78D1}"};
constexpr WebServer kOracle{"Oracle Web Server 2.x", "{C17A347D-78EF-4B4E-A21A-DCD7167A8EDF}"};

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

}  // namespace

std::string WebServerSettings::ClsidOf(const std::string& name) const {
    for (std::size_t i = 0; i < serverNames.size() && i < serverClsids.size(); ++i)
        if (serverNames[i] == name) return serverClsids[i];
    return {};
}

void WebServerSettings::ForgetEncryptionString() {
    volatile char* p = encryptionString.data();
    for (std::size_t i = 0; i < encryptionString.size(); ++i) p[i] = 0;
    encryptionString.clear();
    encryptionString.shrink_to_fit();
}

VersionVerdict CompareVersions(const std::string& installed, const std::string& ours) {
    VersionVerdict v;
    const std::size_t a = installed.find('.'), b = ours.find('.');
    unsigned major_a = 0, minor_a = 0, major_b = 0, minor_b = 0;
    if (a == std::string::npos || b == std::string::npos ||
        !VersionNumber(installed.substr(0, a), major_a) ||
        !VersionNumber(installed.substr(a + 1), minor_a) ||
        !VersionNumber(ours.substr(0, b), major_b) || !VersionNumber(ours.substr(b + 1), minor_b)) {
        v.line = 57384;
        return v;
    }
    if (major_a > major_b)
        v.line = 57412;
    else if (major_a < major_b)
        v.line = 57383;
    else
        v.question = minor_a > minor_b ? 57413 : 57355;
    return v;
}

bool ServicePackTooOld(const std::string& service_pack) {
    return strcasecmp(LoadString(57353).c_str(), service_pack.c_str()) > 0;
}

void CConditionsPage::Add(unsigned text, bool log) {
    m_conditions += "- " + LoadString(text) + "\r\n";
    if (log) m_app.m_log.Write(LoadString(text));
}

bool CConditionsPage::CheckInstallConditions() {
    m_conditions.clear();
    const std::size_t before = m_conditions.size();
    if (const auto version = registry::read_string(Hive::LocalMachine, kProductKey, "Version")) {
        const VersionVerdict v = CompareVersions(*version, kInstallVersion);
        if (v.line) Add(v.line, true);
        if (v.question) {
            const bool yes = m_app.Message(v.question, LoadString(57374), BoxKind::YesNo,
                                           BoxIcon::Warning);
            // Overwriting is what the newer-version question's No and the other's Yes mean.
            if (yes == (v.question == 57355))
                m_app.m_web.overwriteExisting = true;
            else
                Add(57349, false);
        }
    }
    const std::string folder = CXPath(m_app.m_profilePath).GetDirectory();
    if (!std::ifstream(folder + "/mtil.ini")) Add(57351, true);
    if (!std::ifstream(folder + "/license.txt")) Add(57432, true);
    if (!registry::create_key(Hive::LocalMachine, kMakerKey, "")) {
        Add(57352, false);
        m_app.m_log.Write(LoadString(57385));
    }
    const win32::OsVersion os = win32::os_version();
    if (os.major != 4 || os.minor != 0 || os.platform != win32::OsPlatform::NT) Add(57354, false);
    if (ServicePackTooOld(os.service_pack)) Add(57354, false);
    return m_conditions.size() == before;
}

void CConditionsPage::OnInit() {
    if (!m_app.m_bIgnoreConditions) m_next = 116;
    // Unattended, nobody reads the page: the problems go where its messages go.
    if (m_app.m_bBatch) m_app.Message(m_conditions);
}

PageView CConditionsPage::View() const {
    PageView view = Simple("Install Conditions",
                           {"Setup found the following problems:", m_conditions});
    view.buttons = {{kIdOk, "&Continue"}};
    return view;
}

bool DetectWebServers(CSetupApp& app, std::vector<std::string>& list, bool commerce_server) {
    auto found = [&](const WebServer& server, bool detected) {
        if (detected) {
            app.m_log.Write(std::string(server.name) + " detected");
            list.push_back(std::string(server.name) + "=" + server.clsid);
        } else {
            app.m_log.Write(std::string("Could not detect :") + server.name);
        }
        return detected;
    };
    service::ServiceManager& services = service::CurrentServiceManager();
    const bool iis = found(kIis, services.Exists("W3SVC"));
    if (commerce_server) return iis;
    using registry::key_exists;
    if (key_exists(Hive::LocalMachine, "SOFTWARE\\Netscape\\Https Server")) {
        found(kNetscape2, true);
    } else {
        found(kNetscape3, key_exists(Hive::LocalMachine, "SOFTWARE\\NetScape\\Administration\\3.0") &&
                              key_exists(Hive::LocalMachine, "SOFTWARE\\NetScape\\Enterprise\\3.0"));
    }
    const bool oracle_key =
        registry::read_value(Hive::LocalMachine, "SOFTWARE\\Oracle", "OWS20", 256) ||
        registry::read_value(Hive::LocalMachine, "SOFTWARE\\Oracle", "OWS21", 256);
    found(kOracle, oracle_key && services.Exists("OracleWWWListenerADMIN"));
    return true;
}

void CWebServerPage::OnInit() {
    WebServerSettings& web = m_app.m_web;
    if (registry::key_exists(Hive::LocalMachine, kCommerceInterfaceKey)) {
        if (registry::key_exists(Hive::LocalMachine, kProductKey)) {
            // A product key without the value keeps the payment-server installation.
            if (const auto mcs = registry::read_integer(Hive::LocalMachine, kProductKey, "MCSPresent"))
                web.commerceServer = *mcs != 0;
        } else {
            web.commerceServer =
                m_app.Message(57433, LoadString(57434), BoxKind::YesNo, BoxIcon::Question);
            if (web.commerceServer) m_app.m_log.Write(LoadString(57386));
        }
    }
    if (const auto host = registry::read_value(Hive::LocalMachine, kWebServerKey, "ProxyHost", 1024);
        host && host->type == registry::Type::String) {
        m_proxyHost = m_readHost =
            std::string(host->bytes.begin(), host->bytes.end() - (host->bytes.empty() ? 0 : 1));
        if (const auto port = registry::read_integer(Hive::LocalMachine, kWebServerKey, "ProxyPort")) {
            m_readPort = std::uint32_t(*port);
            m_proxyPortText = std::to_string(m_readPort);
        }
    }
    m_proxyRequired = false;
    std::vector<std::string> list;
    if (!DetectWebServers(m_app, list, web.commerceServer)) {
        m_app.m_log.Write(LoadString(57366));
        m_app.m_bSuccess = false;
        m_app.GoToPage(116, false);
        return;
    }
    web.serverNames.clear();
    web.serverClsids.clear();
    m_names.clear();
    for (const std::string& entry : list) {
        const std::size_t equals = entry.find('=');
        web.serverNames.push_back(entry.substr(0, equals));
        web.serverClsids.push_back(equals == std::string::npos ? "" : entry.substr(equals + 1));
        m_names.push_back(web.serverNames.back());
    }
    if (!web.commerceServer) m_names.push_back(LoadString(57416));
    m_selected = 0;
    if (m_names.size() == 1 && !web.commerceServer) {
        m_apiEnabled = false;
        m_cgiEnabled = false;
    }
}

void CWebServerPage::OnButton(int id) {
    if (id == 1022) m_proxyRequired = !m_proxyRequired;
}

void CWebServerPage::OnOK() {
    WebServerSettings& web = m_app.m_web;
    const std::string host = Trim(m_proxyHost);
    std::uint64_t port = 0;
    for (char c : m_proxyPortText.substr(0, 10))
        if (std::isdigit(static_cast<unsigned char>(c))) port = port * 10 + unsigned(c - '0');
    if (port > 0xFFFFFFFFu) port = 0;
    if (m_proxyRequired) {
        if (host.empty()) return;
        if (host.find_first_of(" \t\r\n") != std::string::npos)
            m_app.Message(57362, LoadString(57374), BoxKind::Ok, BoxIcon::Warning);
        if (port == 0) m_app.Message(57363, LoadString(57374), BoxKind::Ok, BoxIcon::Warning);
    }
    web.isCgi = true;
    m_app.m_log.Write(LoadString(57390));
    const bool none = m_selected < 0 || std::size_t(m_selected) >= m_names.size();
    const std::size_t chosen = none ? m_names.size() - 1 : std::size_t(m_selected);
    const std::string name = m_names.empty() ? LoadString(57416) : m_names[chosen];
    if (registry::key_exists(Hive::LocalMachine, kWebServerKey)) {
        const std::string type =
            registry::read_string(Hive::LocalMachine, kWebServerKey, "WebServerType").value_or("");
        const bool cgi =
            registry::read_integer(Hive::LocalMachine, kWebServerKey, "IsCGI").value_or(0) != 0;
        if (name != type || web.isCgi != cgi) {
            m_app.Message(57414, LoadString(57374), BoxKind::Ok, BoxIcon::Warning);
            web.webServerChanged = true;
        } else {
            if (strcasecmp(host.c_str(), m_readHost.c_str()) != 0)
                registry::write_string(Hive::LocalMachine, kWebServerKey, "ProxyHost", host);
            if (port != m_readPort)
                registry::write_integer(Hive::LocalMachine, kWebServerKey, "ProxyPort", port);
        }
    }
    if (chosen + 1 != m_names.size() || web.commerceServer) {
        web.otherWebServer = false;
        web.webServerName = name;
        web.webServerClsid = web.ClsidOf(name);
    } else {
        web.otherWebServer = true;
        web.webServerName.clear();
        web.webServerClsid.clear();
    }
    m_app.m_log.Write(LoadString(57394) + name);
    web.proxyHost = host;
    web.proxyPort = std::uint32_t(port);
    m_app.m_log.Write(LoadString(57392) + host);
    m_app.m_log.Write(LoadString(57393) + std::to_string(port));
    CWizardPage::OnOK();
}

PageView CWebServerPage::View() const {
    PageView view = Simple("Select Web Server", {"Web server:"});
    view.choices = m_names;
    view.choice = m_selected;
    view.texts.push_back(std::string("(*) CGI") + (m_cgiEnabled ? "" : " (the only choice)"));
    view.buttons = {{1022, std::string(m_proxyRequired ? "[x]" : "[ ]") + " Proxy required"}};
    view.has_edit = true;
    view.edit_label = "Proxy Host";
    view.edit = m_proxyHost;
    view.edit_enabled = m_proxyRequired;
    view.has_second_edit = true;
    view.second_label = "Proxy Port";
    view.second_edit = m_proxyPortText;
    return view;
}

COtherWebServerPage::COtherWebServerPage(CSetupApp& app)
    : CWizardPage(app, 158,
                  app.m_web.overwriteExisting && app.m_web.webServerChanged ? 115 : 150, true) {}

void COtherWebServerPage::OnInit() {
    m_backEnabled = false;
    m_cancelEnabled = false;
    m_text1049 = LoadString(57409);
    m_text1051 = LoadString(57410);
    const std::string main = m_app.MainFolder();
    const std::string format = LoadString(57411);
    m_text1050 = FormatText(format.c_str(), (main + "htdocs/manual").c_str(),
                            (main + "cgi-bin").c_str(), (main + "htdocs").c_str(),
                            (main + "stores").c_str());
    WebServerSettings& web = m_app.m_web;
    if (web.overwriteExisting && web.webServerChanged) {
        const bool stop =
            m_app.Message(57422, LoadString(57374), BoxKind::YesNo, BoxIcon::Warning);
        RemoveWebServerConfiguration(m_app, stop);
    }
    const bool ok =
        registry::create_key(Hive::LocalMachine, kWebServerKey, "") &&
        registry::write_string(Hive::LocalMachine, kWebServerKey, "WebServerType",
                               web.webServerName) &&
        registry::write_string(Hive::LocalMachine, kWebServerKey, "ProxyHost", web.proxyHost) &&
        registry::write_integer(Hive::LocalMachine, kWebServerKey, "ProxyPort", web.proxyPort) &&
        registry::write_integer(Hive::LocalMachine, kWebServerKey, "IsCGI", 1) &&
        registry::write_string(Hive::LocalMachine, kWebServerKey, "CLSID", web.webServerClsid);
    if (!ok) {
        m_app.Message(57364, LoadString(57365), BoxKind::Ok, BoxIcon::Warning);
        m_app.m_log.Write(LoadString(57364));
        m_app.m_bSuccess = false;
        m_app.GoToPage(116, false);
    }
}

PageView COtherWebServerPage::View() const {
    return Simple("Important!", {m_text1049, m_text1050, m_text1051});
}

void CRegistryPage::Error() {
    m_app.Message(57364, LoadString(57365), BoxKind::Ok, BoxIcon::Warning);
    m_app.m_log.Write(LoadString(57364));
    m_app.m_bSuccess = false;
}

int CRegistryPage::ConfigureProduct() {
    const std::string main = m_app.MainFolder();
    const std::string ccdist = win32::program_file(main + "ccdist.exe");
    // Not awaited, and its result is not looked at.
    win32::start_detached(ccdist, {ccdist, "/Q"});
    m_app.m_log.Write(LoadString(57398));
    RegisterAppPath(main + m_app.m_strEngineProgram);
    m_app.m_log.Write(LoadString(57399));
    RegisterUninstall(main + CXPath(m_app.m_program).GetFileNameAndExtension() + " -U",
                      m_app.m_strProductName, m_app.m_strProductName);
    CXPath(main + "temp/").CreateDirectoryTree(true);
    m_app.m_log.Write(LoadString(57401));
    if (!WriteRegistryDefaults(main)) Error();
    if (!registry::write_string(Hive::LocalMachine, kProductKey, "Version", kInstallVersion) ||
        !registry::write_integer(Hive::LocalMachine, kProductKey, "MCSPresent",
                                 m_app.m_web.commerceServer ? 1 : 0))
        Error();
    if (!com::RegisterServerDll(main + "cgi-bin/wsetupal.dll").Succeeded())
        m_app.m_log.Write("Unable to register wsetupal.dll");
    m_app.m_log.Write(LoadString(57403));
    if (!registry::create_key(Hive::LocalMachine, kWebServerKey, "")) Error();
    const std::string table = std::string(kProductKey) + "\\ADT";
    if (!registry::create_key(Hive::LocalMachine, table, "") ||
        !registry::write_integer(Hive::LocalMachine, table, "NoOfRows", 2))
        Error();
    for (const char* acquirer : {"Acquirer1", "Acquirer2"}) {
        const std::string key = table + "\\" + acquirer;
        if (!registry::create_key(Hive::LocalMachine, key, "")) {
            Error();
            continue;
        }
        struct Default {
            const char* name;
            const char* text;
            std::uint32_t number;
        };
        const Default defaults[] = {{"AcquirerType", nullptr, 0},
                                    {"AVSAddressCheck", nullptr, 0},
                                    {"AVSPostalCodeCheck", nullptr, 0},
                                    {"AVSResultCodeCheck", nullptr, 0},
                                    {"AVSValidResultCode", "", 0},
                                    {"BrandTotalsSupported", nullptr, 0},
                                    {"HostName", "LocalTest Gateway", 0},
                                    {"HostTotalsSupported", nullptr, 1},
                                    {"MaxTxnCount", nullptr, 999},
                                    {"PostalCodeFilter", nullptr, 0},
                                    {"PurchaseCardSupported", nullptr, 0},
                                    {"CapAmtMoreAuthAmt", nullptr, 1},
                                    {"CapAmtLessAuthAmt", nullptr, 1},
                                    {"TransAllowedFlags", nullptr, 0x0FFF}};
        for (const Default& d : defaults) {
            if (d.text)
                registry::write_string(Hive::LocalMachine, key, d.name, d.text);
            else
                registry::write_integer(Hive::LocalMachine, key, d.name, d.number);
        }
    }
    if (!m_app.m_bSuccess) return 116;
    return m_app.m_web.otherWebServer ? 158 : m_next;
}

PageView CRegistryPage::View() const {
    return Simple("Setup", {"Setup is updating the registry...   Please wait"});
}

bool IsValidEncryptionString(const std::string& first, const std::string& second) {
    if (first.size() < 6 || first.size() > 20) return false;
    bool digit = false;
    for (char c : first) digit = digit || std::isdigit(static_cast<unsigned char>(c));
    return digit && first == second;
}

CEncryptionPage::~CEncryptionPage() { SetEntries({}, {}); }

void CEncryptionPage::SetEntries(std::string first, std::string second) {
    for (std::string* s : {&m_first, &m_second}) {
        volatile char* p = s->data();
        for (std::size_t i = 0; i < s->size(); ++i) p[i] = 0;
    }
    m_first = std::move(first).substr(0, 20);
    m_second = std::move(second).substr(0, 20);
}

int CEncryptionPage::Execute() {
    if (!m_app.m_bBatch) return 0;
    const char* file = std::getenv("ZOV_SETUP_ENCRYPTION_FILE");
    std::string line;
    if (file && *file) {
        std::ifstream in(file);
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    SetEntries(line, line);
    volatile char* p = line.data();
    for (std::size_t i = 0; i < line.size(); ++i) p[i] = 0;
    if (NextEnabled()) return 0;
    const std::string text = FormatText(LoadString(60008).c_str(), file ? file : "");
    m_app.m_log.Write(text);
    m_app.Message(text);
    MarkFailed();
    return 116;
}

void CEncryptionPage::OnOK() {
    if (!NextEnabled()) return;
    if (!registry::key_exists(Hive::LocalMachine, kProductKey)) {
        m_next = 116;
    } else {
        CVKLBSAFECryptoLibrary library;
        CVKLPBEOp operation(&library, reinterpret_cast<const unsigned char*>(m_first.data()),
                            unsigned(m_first.size()), nullptr);
        unsigned char digest[256];
        unsigned length = 0;
        if (operation.GetHashedPassword(digest, sizeof digest, &length) != eVKL_OK) {
            m_app.m_log.Write(LoadString(57395));
            m_app.Message(57395);
            m_next = 116;
        } else if (!registry::write_binary(Hive::LocalMachine, kProductKey, "ESHash",
                                           std::span<const std::uint8_t>(digest, length))) {
            m_next = 116;
        }
    }
    if (m_next == 116) m_app.m_bSuccess = false;
    m_app.m_web.ForgetEncryptionString();
    m_app.m_web.encryptionString = m_first;
    SetEntries({}, {});
    CWizardPage::OnOK();
}

PageView CEncryptionPage::View() const {
    PageView view = Simple("Enter Encryption String",
                           {"The encryption string protects the store's sensitive data. It has at "
                            "least six characters, one of them a digit. Remember it."});
    view.has_edit = true;
    view.password = true;
    view.edit_label = "Type Encryption String :";
    view.edit = m_first;
    view.has_second_edit = true;
    view.second_label = "Retype Encryption String :";
    view.second_edit = m_second;
    return view;
}

}  // namespace setup
