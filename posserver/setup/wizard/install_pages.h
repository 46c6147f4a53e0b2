#pragma once
// The pages after the folder and the copy: install conditions, the web server, the registry tree,
// the encryption string, component and store registration, the engine service, the web server's
// component, and removal.
#include <cstdint>
#include <string>
#include <vector>

#include "setup_app.h"

namespace setup {

// The version text of this package.
inline constexpr char kInstallVersion[] = "4.0";

// How an installed version stands against this one: the text a failed test adds (0: none), or a
// question to ask. Versions compare as numbers, major then minor.
struct VersionVerdict {
    unsigned line = 0;      // 57384 bad format, 57412 newer major, 57383 older major
    unsigned question = 0;  // 57413 newer minor, 57355 same or older minor
};
VersionVerdict CompareVersions(const std::string& installed, const std::string& ours);
// The service pack text is older than text 57353 (case-insensitive).
bool ServicePackTooOld(const std::string& service_pack);

// 1537: shown only when a test failed.
class CConditionsPage : public CWizardPage {
  public:
    explicit CConditionsPage(CSetupApp& app) : CWizardPage(app, 1537, 104, false) {}
    bool ShouldShow() override { return !CheckInstallConditions(); }
    bool CheckInstallConditions();
    void OnInit() override;
    PageView View() const override;
    std::string m_conditions;

  private:
    void Add(unsigned text, bool log);
};

// Appends "name=identifier" per detected server; false when the commerce server needs the one
// server it runs with and it is missing.
bool DetectWebServers(CSetupApp& app, std::vector<std::string>& list, bool commerce_server);

// 1549: the web server and proxy.
class CWebServerPage : public CWizardPage {
  public:
    explicit CWebServerPage(CSetupApp& app) : CWizardPage(app, 1549, 108, true) {}
    void OnInit() override;
    void OnOK() override;
    void OnButton(int id) override;
    void OnEditChanged(const std::string& text) override { m_proxyHost = text; }
    void OnSecondEditChanged(const std::string& text) override { m_proxyPortText = text; }
    void OnChoice(int index) override { m_selected = index; }
    PageView View() const override;

    std::vector<std::string> m_names;
    int m_selected = 0;
    bool m_cgiEnabled = true, m_apiEnabled = false, m_proxyRequired = false;
    std::string m_proxyHost, m_proxyPortText;
    std::string m_readHost;
    std::uint32_t m_readPort = 0;
};

// 158: what to map by hand for another CGI server.
class COtherWebServerPage : public CWizardPage {
  public:
    explicit COtherWebServerPage(CSetupApp& app);
    void OnInit() override;
    PageView View() const override;
    std::string m_text1049, m_text1050, m_text1051;
};

// 149: the product's registry tree.
class CRegistryPage : public CWizardPage {
  public:
    explicit CRegistryPage(CSetupApp& app) : CWizardPage(app, 149, 159, false) {}
    int Execute() override { return ConfigureProduct(); }
    int ConfigureProduct();
    PageView View() const override;

  private:
    void Error();
};

bool IsValidEncryptionString(const std::string& first, const std::string& second);

// 150: the encryption string, twice.
class CEncryptionPage : public CWizardPage {
  public:
    explicit CEncryptionPage(CSetupApp& app) : CWizardPage(app, 150, 157, true) {}
    ~CEncryptionPage() override;
    // Unattended: both entries from the first line of the file $ZOV_SETUP_ENCRYPTION_FILE
    // names; without a valid one the run fails.
    int Execute() override;
    void OnOK() override;
    void SetEntries(std::string first, std::string second);
    void OnEditChanged(const std::string& text) override { SetEntries(text, m_second); }
    void OnSecondEditChanged(const std::string& text) override { SetEntries(m_first, text); }
    bool NextEnabled() const { return IsValidEncryptionString(m_first, m_second); }
    bool NextAllowed() const override { return NextEnabled(); }
    PageView View() const override;

  private:
    std::string m_first, m_second;
};

// 157: never shown; registers the component servers and makes the stores.
class CComRegistrationPage : public CWizardPage {
  public:
    explicit CComRegistrationPage(CSetupApp& app) : CWizardPage(app, 157, 151, true) {}
    bool ShouldShow() override;
};

// 151: the engine service.
class CEngineServicePage : public CWizardPage {
  public:
    explicit CEngineServicePage(CSetupApp& app) : CWizardPage(app, 151, 115, true) {}
    void OnInit() override;
    void OnOK() override;
    void OnButton(int id) override;
    PageView View() const override;
    bool m_startNow = true;

  private:
    int m_registration = -1;
};

// 159: never shown; configures the chosen web server through its component.
class CWebComponentPage : public CWizardPage {
  public:
    explicit CWebComponentPage(CSetupApp& app);
    bool ShouldShow() override;
};

// Takes the web server's configuration away again; false when its component cannot be made.
bool RemoveWebServerConfiguration(CSetupApp& app, bool stop_web_service);

// 1545: confirms the removal.
class CRemoveConfirmPage : public CWizardPage {
  public:
    explicit CRemoveConfirmPage(CSetupApp& app) : CWizardPage(app, 1545, 114, true) {}
    void OnOK() override;
    PageView View() const override;
};

// 1546: the removal's steps.
class CRemovalPage : public CWizardPage {
  public:
    explicit CRemovalPage(CSetupApp& app) : CWizardPage(app, 1546, 1550, true) {}
    void OnOK() override;
    void OnCancel() override { m_cancelRequest = true; }
    void OnButton(int id) override;
    PageView View() const override;
    bool m_stopWebService = true, m_cancelRequest = false;
    std::string m_step, m_file;

    void RemoveFiles();
    void RemoveFolders();
    void RemoveFromPath(const std::string& main);
};

class CRemovalDonePage : public CWizardPage {
  public:
    explicit CRemovalDonePage(CSetupApp& app) : CWizardPage(app, 1547, -1, false) {}
    PageView View() const override;
};

inline constexpr char kWebServerKey[] = "Software\\Kestrane\\mTIL\\WebServer";
inline constexpr char kProductInfoKey[] = "SOFTWARE\\Kestrane\\mTIL\\ProductInfo";
inline constexpr char kEnvironmentKey[] =
    "System\\CurrentControlSet\\Control\\Session Manager\\Environment";

}  // namespace setup
