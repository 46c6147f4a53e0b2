#include <gtest/gtest.h>

#include "com/custom_interface.h"
#include "com/registration.h"
#include "install_pages.h"
#include "registry_values.h"
#include "wizard_fixture.h"

namespace setup {
namespace {

using namespace testing_support;
using registry::Hive;

const std::string kPeers = SETUP_PEER_DIR;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char b[3];
    for (std::uint8_t x : bytes) {
        std::snprintf(b, sizeof b, "%02x", x);
        out += b;
    }
    return out;
}

class InstallPagesTest : public WizardTest {
  protected:
    void SetUp() override {
        WizardTest::SetUp();
        fs::create_directories(Main() / "cgi-bin");
        registry::write_string(Hive::LocalMachine, kProductKey, "MainDir", Main().string() + "/");
    }
    void TearDown() override {
        registry::set_refused_keys(Hive::LocalMachine, {});
        for (const char* v : {"ZOV_OS_VERSION", "ZOV_OS_SERVICE_PACK", "ZOV_STOREMGR_STORES",
                              "ZOV_STOREKEEP_ANSWERS"})
            ::unsetenv(v);
        WizardTest::TearDown();
    }
    // An application on page 102 of an attended run; pages are driven by hand.
    std::unique_ptr<CSetupApp> Attended(std::vector<std::string> options = {}) {
        auto app = App();
        options.push_back("-D:" + Package());
        EXPECT_TRUE(app->InitInstance(options));
        app->m_profile.m_destinations.SetResolvedPath(0, Main().string() + "/");
        return app;
    }
    void Peer(const std::string& file, const fs::path& as) {
        fs::create_directories(as.parent_path());
        fs::create_symlink(kPeers + "/" + file, as);
    }
    std::string Peers() const { return ReadAll(root_ / "peers.log"); }
    std::string Messages() const {
        std::string all;
        for (const std::string& m : ui_.messages) all += m + "\n";
        return all;
    }
};

TEST(SetupVersions, InstalledVersionsCompareAsNumbers) {
    struct Case {
        const char* installed;
        unsigned line, question;
    } cases[] = {{"4.0", 0, 57355},  {"4.5", 0, 57413},  {"3.9", 57383, 0}, {"5.0", 57412, 0},
                 {"10.0", 57412, 0}, {"3.2", 57383, 0}, {"4", 57384, 0},    {"4.x", 57384, 0}};
    for (const Case& c : cases) {
        const VersionVerdict v = CompareVersions(c.installed, kInstallVersion);
        EXPECT_EQ(v.line, c.line) << c.installed;
        EXPECT_EQ(v.question, c.question) << c.installed;
    }
    EXPECT_TRUE(ServicePackTooOld(""));
    EXPECT_TRUE(ServicePackTooOld("Service Pack 2"));
    EXPECT_FALSE(ServicePackTooOld("Service Pack 3"));
    EXPECT_FALSE(ServicePackTooOld("service pack 4"));
}

TEST_F(InstallPagesTest, AnExistingInstallationAsksAndDecidesTheOverwrite) {
    const std::string incompatible =
        "- There is an incompatible version of mTIL merchant software already installed, you must "
        "uninstall it first.\r\n";
    struct Case {
        const char* version;
        bool answer;
        bool overwrite;
        std::string lines;
    } cases[] = {{"4.0", true, true, ""},
                 {"4.0", false, false, incompatible},
                 {"4.5", false, true, ""},
                 {"4.5", true, false, incompatible},
                 {"10.0", true, false,
                  "- The existing version of mTIL is more recent than the one you are trying to "
                  "install\r\n"}};
    for (const Case& c : cases) {
        registry::write_string(Hive::LocalMachine, kProductKey, "Version", c.version);
        auto app = Attended();
        ui_.answers = {c.answer};
        CConditionsPage page(*app);
        EXPECT_EQ(page.CheckInstallConditions(), c.lines.empty()) << c.version;
        EXPECT_EQ(app->m_web.overwriteExisting, c.overwrite) << c.version;
        EXPECT_EQ(page.m_conditions, c.lines) << c.version;
        app->ExitInstance();
    }
}

TEST_F(InstallPagesTest, EachFailedConditionAddsItsLineAndOnlyTheIgnoreOptionGoesOn) {
    fs::remove(root_ / "pkg/disk01/mtil.ini");
    fs::remove(root_ / "pkg/disk01/license.txt");
    registry::set_refused_keys(Hive::LocalMachine, {"SOFTWARE\\Kestrane"});
    ::setenv("ZOV_OS_VERSION", "5.0", 1);
    ::setenv("ZOV_OS_SERVICE_PACK", "", 1);
    for (bool ignore : {false, true}) {
        auto app = Attended(ignore ? std::vector<std::string>{"-I"} : std::vector<std::string>{});
        app->GoToPage(1537, false);
        auto* page = dynamic_cast<CConditionsPage*>(app->CurrentPage());
        ASSERT_NE(page, nullptr);
        const std::string& text = page->m_conditions;
        for (const char* line : {"- mtil.ini file does not exist", "- License.txt does not exist",
                                 "- Insufficient permissions to change registry keys"})
            EXPECT_NE(text.find(line), std::string::npos) << line;
        // Both the version and the missing service pack.
        const std::string os = "- Incompatible NT version exists.";
        EXPECT_NE(text.find(os, text.find(os) + 1), std::string::npos);
        page->OnOK();
        EXPECT_EQ(app->CurrentPage()->m_id, ignore ? 104 : 116);
        app->ExitInstance();
    }
    const std::string log = ReadAll(root_ / "system/mtilinstall.log");
    EXPECT_NE(log.find("Only an administrator or anyone who has the same permissions"),
              std::string::npos);

    registry::set_refused_keys(Hive::LocalMachine, {});
    ::setenv("ZOV_OS_VERSION", "4.0", 1);
    ::setenv("ZOV_OS_SERVICE_PACK", "Service Pack 4", 1);
    std::ofstream(root_ / "pkg/disk01/mtil.ini") << "[mTIL]\n";
    std::ofstream(root_ / "pkg/disk01/license.txt") << "licence\n";
    auto app = Attended();
    CConditionsPage page(*app);
    EXPECT_TRUE(page.CheckInstallConditions()) << page.m_conditions;
}

TEST_F(InstallPagesTest, WithoutAServerOnlyAnotherCgiServerIsOfferedAndItsPageSaysWhatToMap) {
    auto app = Attended();
    app->GoToPage(1549, false);
    auto* page = dynamic_cast<CWebServerPage*>(app->CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_names, std::vector<std::string>{"Other CGI compliant Web Servers"});
    EXPECT_FALSE(page->m_cgiEnabled);
    EXPECT_FALSE(page->m_apiEnabled);
    page->OnOK();
    EXPECT_TRUE(app->m_web.otherWebServer);
    EXPECT_EQ(app->m_web.webServerName, "");

    app->GoToPage(158, false);
    auto* other = dynamic_cast<COtherWebServerPage*>(app->CurrentPage());
    ASSERT_NE(other, nullptr);
    const std::string main = Main().string() + "/";
    EXPECT_EQ(other->m_text1050, "Virtual  Directory\t\tPhysical Directory \n/mtil/manual/htdocs\t" +
                                     main + "htdocs/manual\n/mtil/cgi-bin\t\t" + main +
                                     "cgi-bin\n/mtil\t\t\t" + main + "htdocs\n/mtil/stores\t\t" +
                                     main + "stores\n");
    EXPECT_FALSE(other->BackAllowed());
    EXPECT_FALSE(other->CancelAllowed());
    EXPECT_EQ(registry::read_integer(Hive::LocalMachine, kWebServerKey, "IsCGI"), 1);
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, kWebServerKey, "CLSID"), "");
}

TEST_F(InstallPagesTest, DetectionListsWhatIsInstalledAndTheCommerceServerNeedsItsOwn) {
    registry::create_key(Hive::LocalMachine, "SOFTWARE\\Netscape\\Https Server", "");
    registry::create_key(Hive::LocalMachine, "SOFTWARE\\NetScape\\Administration\\3.0", "");
    registry::create_key(Hive::LocalMachine, "SOFTWARE\\NetScape\\Enterprise\\3.0", "");
    services_.states["W3SVC"] = service::ServiceState::Running;
    {
        auto app = Attended();
        std::vector<std::string> list;
        EXPECT_TRUE(DetectWebServers(*app, list, false));
        EXPECT_EQ(list, (std::vector<std::string>{
                            "Internet Information Server={F23739F3-40A6-4605-AE3E-2827C5D1B464}",
                            "NetScape Enterprise Server 2.0={E9AC4406-2E1B-4D83-9004-AC0F896B8D17}"}));
        app->ExitInstance();
    }
    services_.states.clear();
    registry::create_key(Hive::LocalMachine,
                         "Software\\Classes\\Interface\\{6E1CF121-2C5C-455D-9440-7F9213808CD2}", "");
    // No product key yet: the merchant is asked.
    registry::delete_value(Hive::LocalMachine, kProductKey, "MainDir");
    registry::delete_key(Hive::LocalMachine, kProductKey);
    {
        auto asked = Attended();
        ui_.answers = {false};
        asked->GoToPage(1549, false);
        EXPECT_EQ(ui_.messages.at(0).substr(0, 40), "Setup had detected Microsoft Commerce Se");
        EXPECT_FALSE(asked->m_web.commerceServer);
        EXPECT_EQ(asked->CurrentPage()->m_id, 1549);
        asked->ExitInstance();
    }
    registry::write_integer(Hive::LocalMachine, kProductKey, "MCSPresent", 1);
    auto app = Attended();
    app->GoToPage(1549, false);
    EXPECT_TRUE(app->m_web.commerceServer);
    EXPECT_EQ(app->CurrentPage()->m_id, 116);
    EXPECT_FALSE(app->m_bSuccess);
    EXPECT_NE(ReadAll(root_ / "system/mtilinstall.log").find("IIS could not be detected."),
              std::string::npos);
}

TEST_F(InstallPagesTest, TheProxyIsCheckedAndAnExistingServerDecidesWhatIsWritten) {
    registry::write_string(Hive::LocalMachine, kWebServerKey, "WebServerType",
                           "Other CGI compliant Web Servers");
    registry::write_integer(Hive::LocalMachine, kWebServerKey, "IsCGI", 1);
    registry::write_string(Hive::LocalMachine, kWebServerKey, "ProxyHost", "old");
    registry::write_integer(Hive::LocalMachine, kWebServerKey, "ProxyPort", 80);
    auto app = Attended();
    app->GoToPage(1549, false);
    auto* page = dynamic_cast<CWebServerPage*>(app->CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_proxyHost, "old");
    page->OnButton(1022);
    page->m_next = 115;  // past the copy
    page->m_proxyHost = "  ";
    page->OnOK();
    EXPECT_EQ(app->CurrentPage(), page);
    EXPECT_TRUE(ui_.messages.empty());

    page->m_proxyHost = " a b ";
    page->m_proxyPortText = "0";
    page->OnOK();
    EXPECT_EQ(ui_.messages, (std::vector<std::string>{"Invalid Proxy Host value.",
                                                      "Invalid Proxy Port value."}));
    EXPECT_EQ(app->m_web.proxyHost, "a b");
    EXPECT_FALSE(app->m_web.webServerChanged);
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, kWebServerKey, "ProxyHost"), "a b");
    EXPECT_EQ(registry::read_integer(Hive::LocalMachine, kWebServerKey, "ProxyPort"), 0);
    app->ExitInstance();

    registry::write_string(Hive::LocalMachine, kWebServerKey, "WebServerType", "Another");
    ui_.messages.clear();
    auto changed = Attended();
    changed->GoToPage(1549, false);
    auto* second = dynamic_cast<CWebServerPage*>(changed->CurrentPage());
    ASSERT_NE(second, nullptr);
    second->m_next = 115;
    second->m_proxyHost = "proxy";
    second->m_proxyPortText = "8080";
    second->OnOK();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].substr(0, 60),
              "You have chosen to install mTIL for a different Web Server t");
    EXPECT_TRUE(changed->m_web.webServerChanged);
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, kWebServerKey, "ProxyHost"), "a b");
}

TEST_F(InstallPagesTest, TheEncryptionStringIsCheckedAndOnlyItsDigestIsKept) {
    for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{
             {"abc12", "abc12"}, {"abcdef", "abcdef"}, {"abc123", "abc124"}, {"", ""},
             {"a1234567890123456789x", "a1234567890123456789x"}})
        EXPECT_EQ(IsValidEncryptionString(first, second), false) << first;
    auto app = Attended();
    auto* page = new CEncryptionPage(*app);
    std::unique_ptr<CEncryptionPage> owned(page);
    page->OnEditChanged("abc123");
    EXPECT_FALSE(page->NextAllowed());
    page->OnSecondEditChanged("abc123");
    EXPECT_TRUE(page->NextAllowed());
    page->OnOK();
    const auto hash = registry::read_value(Hive::LocalMachine, kProductKey, "ESHash");
    ASSERT_TRUE(hash);
    EXPECT_EQ(hash->type, registry::Type::Binary);
    EXPECT_EQ(Hex(hash->bytes), "e99a18c428cb38d5f260853678922e03");
    // Handed to the store page, which wipes it.
    EXPECT_EQ(app->CurrentPage()->m_id, 151);
    EXPECT_TRUE(app->m_web.encryptionString.empty());
    app->ExitInstance();
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        if (!entry.is_regular_file() || entry.path() == root_ / "secret") continue;
        EXPECT_EQ(ReadAll(entry.path()).find("abc123"), std::string::npos) << entry.path();
    }

    registry::set_refused_keys(Hive::LocalMachine, {kProductKey});
    auto refused = Attended();
    CEncryptionPage other(*refused);
    other.SetEntries("abc123", "abc123");
    const std::size_t shown = ui_.messages.size();
    other.OnOK();
    EXPECT_EQ(refused->CurrentPage()->m_id, 116);
    EXPECT_EQ(ui_.messages.size(), shown);
}

TEST_F(InstallPagesTest, TheRegistryPageWritesTheTreeAndGoesOnByTheServerChoice) {
    auto app = Attended();
    CRegistryPage page(*app);
    EXPECT_EQ(page.ConfigureProduct(), 159);
    const std::string main = Main().string() + "/";
    for (const char* acquirer : {"Acquirer1", "Acquirer2"}) {
        const std::string key = std::string(kProductKey) + "\\ADT\\" + acquirer;
        EXPECT_EQ(registry::read_string(Hive::LocalMachine, key, "HostName"), "LocalTest Gateway");
        EXPECT_EQ(registry::read_string(Hive::LocalMachine, key, "AVSValidResultCode"), "");
        const std::map<std::string, int> numbers = {
            {"MaxTxnCount", 999},      {"TransAllowedFlags", 4095}, {"HostTotalsSupported", 1},
            {"CapAmtMoreAuthAmt", 1},  {"CapAmtLessAuthAmt", 1},    {"AcquirerType", 0},
            {"PurchaseCardSupported", 0}};
        for (const auto& [name, value] : numbers)
            EXPECT_EQ(registry::read_integer(Hive::LocalMachine, key, name), value) << name;
    }
    EXPECT_EQ(registry::read_integer(Hive::LocalMachine, std::string(kProductKey) + "\\ADT",
                                     "NoOfRows"),
              2);
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, kProductKey, "Version"), "4.0");
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, std::string(kAppPathsKey) + "\\mtilesvc.exe",
                                    "Path"),
              Main().string());
    const auto uninstall = registry::read_string(
        Hive::LocalMachine, std::string(kUninstallKey) + "\\mTIL Merchant Software",
        "UninstallString");
    ASSERT_TRUE(uninstall);
    EXPECT_EQ(*uninstall, main + "setup -U");
    EXPECT_TRUE(fs::is_directory(Main() / "temp"));
    app->m_web.otherWebServer = true;
    EXPECT_EQ(page.ConfigureProduct(), 158);
    app->ExitInstance();

    // A product root that cannot be written: one box, the acquirers still written, the end.
    registry::delete_key(Hive::LocalMachine, std::string(kProductKey) + "\\ADT\\Acquirer1");
    registry::set_refused_keys(Hive::LocalMachine, {kProductKey});
    ui_.messages.clear();
    auto refused = Attended();
    CRegistryPage failing(*refused);
    EXPECT_EQ(failing.ConfigureProduct(), 116);
    EXPECT_GE(ui_.messages.size(), 1u);
    for (const std::string& m : ui_.messages)
        EXPECT_EQ(m, "Error in writing mTIL registry keys. mTIL software cannot be installed.");
}

TEST_F(InstallPagesTest, ComponentServersAreRecordedByTheirLineAndAFailureEndsTheRun) {
    for (const char* lib : {"pscombad", "pscomother"})
        Peer(std::string("lib") + lib + ".so", Main() / "cgi-bin" / (std::string("lib") + lib + ".so"));
    std::ofstream(Main() / "mtil.ini")
        << "[RegisterPSCOMObject]\ncgi-bin\\pscomgood.dll\ncgi-bin\\pscombad.dll\n"
           "cgi-bin\\pscomother.dll\n[InstantiateCOMObject]\nNo.Such.Manager\n";
    auto app = Attended();
    CComRegistrationPage page(*app);
    EXPECT_FALSE(page.ShouldShow());
    const std::string cgi = Main().string() + "/cgi-bin/";
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, kProductInfoKey, "RegisteredCOMObject0"),
              cgi + "pscomgood.dll");
    EXPECT_FALSE(registry::read_string(Hive::LocalMachine, kProductInfoKey, "RegisteredCOMObject1"));
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, kProductInfoKey, "RegisteredCOMObject2"),
              cgi + "pscomother.dll");
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"Unable to register the DLL : " + cgi +
                                                     "pscombad.dll"});
    EXPECT_EQ(page.m_next, 116);
    EXPECT_FALSE(app->m_bSuccess);
    EXPECT_EQ(registry::read_string(
                  Hive::LocalMachine,
                  "Software\\Classes\\Component Categories\\{FC175B7B-93BA-416F-A0F7-852CD3EF12B7}",
                  "409"),
              "mTIL Merchant System Components");
    std::vector<com::Guid> classes;
    com::ClassesImplementing(com::MakeGuid("{FC175B7B-93BA-416F-A0F7-852CD3EF12B7}"), classes);
    EXPECT_EQ(classes.size(), 2u);
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, kProductInfoKey, "MerchantServerProgID"),
              "No.Such.Manager");
}

TEST_F(InstallPagesTest, ACommerceServerGetsAStorePerStoreThroughStoreManagement) {
    ASSERT_TRUE(com::RegisterServerDll(STOREMGR).Succeeded());
    std::ofstream(Main() / "mtil.ini")
        << "[RegisterMSCSCOMObject]\n[InstantiateCOMObject]\nStoreMgr.StoreManager.1\n";
    ::setenv("ZOV_STOREMGR_STORES", "s1,s2,s3", 1);
    ::setenv("ZOV_STOREKEEP_ANSWERS", "s1=0x4281D,s2=5", 1);
    {
        auto app = Attended();
        app->m_web.commerceServer = true;
        CComRegistrationPage page(*app);
        EXPECT_FALSE(page.ShouldShow());
        EXPECT_EQ(ui_.messages, std::vector<std::string>{"Unable to load the storekeep.dll. Please "
                                                         "make sure that the mTIL directory or the "
                                                         "file  is not corrupted"});
        EXPECT_EQ(page.m_next, 116);
        app->ExitInstance();
    }
    Peer("libstorekeep.so", Main() / "cgi-bin/libstorekeep.so");
    ui_.messages.clear();
    auto app = Attended();
    app->m_web.commerceServer = true;
    app->m_web.encryptionString = "abc123";
    CComRegistrationPage page(*app);
    EXPECT_FALSE(page.ShouldShow());
    EXPECT_EQ(Peers().substr(Peers().find("PromptStore")),
              "PromptStore s1 manager secret 1\nPromptStore s2 manager secret 1\n"
              "PromptStore s3 manager secret 1\n");
    EXPECT_EQ(ui_.messages,
              std::vector<std::string>{"Could not add the store because of the mentioned "
                                       "problem(s).  Please see EventViewer for more information."});
    EXPECT_NE(page.m_next, 116);
    EXPECT_TRUE(app->m_web.encryptionString.empty());
}

TEST_F(InstallPagesTest, TheEngineServiceIsRegisteredCreatedOrRestarted) {
    Peer("mtilesvc", Main() / "cgi-bin/mtilesvc");
    struct Case {
        bool exists, running, start;
        std::string refuse;
        std::vector<std::string> calls, messages;
    } cases[] = {
        {false, false, true, "", {"create mtilesvc " + Main().string() + "/cgi-bin/mtilesvc",
                                  "start mtilesvc"}, {}},
        {true, true, true, "", {"stop mtilesvc", "start mtilesvc"}, {}},
        {true, true, false, "", {"stop mtilesvc"}, {}},
        {false, false, true, "create",
         {"create mtilesvc " + Main().string() + "/cgi-bin/mtilesvc"},
         {"Unable to create the mTIL engine service"}},
        {true, false, true, "start", {"start mtilesvc"}, {"Couldn't start mTIL Engine service"}},
    };
    for (const Case& c : cases) {
        services_.states.clear();
        services_.calls.clear();
        services_.refuse = c.refuse;
        ui_.messages.clear();
        fs::remove(root_ / "peers.log");
        if (c.exists)
            services_.states["mtilesvc"] =
                c.running ? service::ServiceState::Running : service::ServiceState::Stopped;
        auto app = Attended();
        app->GoToPage(151, false);
        auto* page = dynamic_cast<CEngineServicePage*>(app->CurrentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Peers(), "mtilesvc /RegServer\n");
        if (!c.start) page->OnButton(1022);
        page->OnOK();
        EXPECT_EQ(services_.calls, c.calls);
        EXPECT_EQ(ui_.messages, c.messages);
        EXPECT_EQ(app->CurrentPage()->m_id, 115);
        app->ExitInstance();
    }
}

TEST_F(InstallPagesTest, TheWebServerComponentConfiguresAndRemovesItsServer) {
    ASSERT_TRUE(com::RegisterServerDll(kPeers + "/libwebsetup.so").Succeeded());
    auto app = Attended();
    app->m_web.webServerName = "Internet Information Server";
    app->m_web.webServerClsid = "{F23739F3-40A6-4605-AE3E-2827C5D1B464}";
    app->m_web.proxyPort = 3128;
    CWebComponentPage page(*app);
    EXPECT_FALSE(page.ShouldShow());
    EXPECT_EQ(page.m_next, 150);
    EXPECT_EQ(Peers(), "Configure " + Main().string() + "/ 1\nApply\n");
    const std::map<std::string, std::string> texts = {
        {"Realm", "mTIL Realm"},
        {"WebServerType", "Internet Information Server"},
        {"CLSID", "{F23739F3-40A6-4605-AE3E-2827C5D1B464}"},
        {"ProxyHost", ""},
        {"OtherWSInfo", "mapped=/mtil"}};
    for (const auto& [name, value] : texts)
        EXPECT_EQ(registry::read_string(Hive::LocalMachine, kWebServerKey, name), value) << name;
    EXPECT_EQ(registry::read_integer(Hive::LocalMachine, kWebServerKey, "ProxyPort"), 3128);
    EXPECT_EQ(registry::read_integer(Hive::LocalMachine, kWebServerKey, "IsCGI"), 1);

    EXPECT_TRUE(RemoveWebServerConfiguration(*app, false));
    EXPECT_EQ(Peers().substr(Peers().find("Unconfigure")),
              "Unconfigure mTIL Realm mapped=/mtil 0 1\n");
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"You need to manually stop and start the Web "
                                                     "Service for the changes to come into effect"});

    registry::delete_value(Hive::LocalMachine, kWebServerKey, "CLSID");
    EXPECT_TRUE(RemoveWebServerConfiguration(*app, true));
    EXPECT_EQ(ui_.messages.back().substr(0, 40), "You will have to manually remove the acc");

    app->m_web.webServerClsid = "not a class";
    ui_.messages.clear();
    CWebComponentPage invalid(*app);
    EXPECT_FALSE(invalid.ShouldShow());
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"Invalid CLSID passed. mTIL Internal Error"});
    EXPECT_EQ(invalid.m_next, 116);
}

TEST_F(InstallPagesTest, RemovalTakesAwayWhatTheInstallationRecordedAndNothingElse) {
    const std::string main = Main().string() + "/";
    const std::string path_key = kEnvironmentKey;
    registry::write_string(Hive::LocalMachine, path_key, "path", "/bin;");
    {
        auto app = RunTo({});
        ASSERT_EQ(app->ExitInstance(), 0);
    }
    ASSERT_EQ(registry::read_string(Hive::LocalMachine, path_key, "path"),
              "/bin;" + main + "cgi-bin;");
    // What later pages and other programs left: servers, a store, a shared file, an outsider.
    Peer("libpscomother.so", Main() / "cgi-bin/libpscomother.so");
    Peer("libstorekeep.so", Main() / "cgi-bin/libstorekeep.so");
    registry::write_string(Hive::LocalMachine, kProductInfoKey, "RegisteredCOMObject0",
                           main + "cgi-bin/pscomgood.dll");
    registry::write_string(Hive::LocalMachine, kProductInfoKey, "RegisteredCOMObject1",
                           main + "cgi-bin/pscomother.dll");
    registry::write_string(Hive::LocalMachine, std::string(kProductKey) + "\\Stores\\s1", "x", "1");
    registry::write_string(Hive::LocalMachine, "SOFTWARE\\Kestrane\\MerchantStores\\s1", "x", "1");
    registry::write_string(Hive::LocalMachine, "Software\\Kestrane\\mTIL StoreServer", "x", "1");
    const fs::path shared = root_ / "system/shared.dll";
    std::ofstream(shared) << "shared";
    { CXSharedDllCount(shared.string()).Set(2); }
    fs::create_directories(root_ / "etc");
    std::ofstream(root_ / "etc/x") << "keep";
    std::ofstream(root_ / "outside") << "keep";
    const std::string log = (root_ / "windows/mtilsetup.log").string();
    std::ofstream(log, std::ios::app) << "[Main]\n" << shared.string() << "=-3|1|0\n"
                                      << "../../etc/x=0|1|0\n" << (root_ / "outside").string()
                                      << "=0|1|0\n";
    services_.states["mtilesvc"] = service::ServiceState::Running;
    services_.calls.clear();
    ui_.messages.clear();

    auto app = App();
    ASSERT_TRUE(app->InitInstance({"-U", "-B"}));
    Pump(*app);
    EXPECT_EQ(app->ShownPages(), (std::vector<int>{1545, 114, 1546, 1550, 1547}));
    EXPECT_EQ(app->ExitInstance(), 0);

    const std::string dashes(80, '-');
    EXPECT_NE(ReadAll(root_ / "system/mtilinstall.log").find(dashes + "\n[Uninstall]\n" + dashes),
              std::string::npos);
    EXPECT_EQ(Messages(),
              "Close all mTIL related windows including the Control Panel.\n"
              "You will have to manually remove the access control permissions and URL mappings "
              "from the Web Server\n");
    EXPECT_EQ(services_.calls, std::vector<std::string>{"stop mtilesvc"});
    const std::string peers = Peers();
    EXPECT_NE(peers.find("RemoveStore s1\nunregister pscomgood\nunregister pscomother\n"),
              std::string::npos)
        << peers;
    for (const auto& f : setup_archive::SampleInstalledFiles())
        EXPECT_FALSE(fs::exists(Main() / f.folder / f.name)) << f.name;
    EXPECT_FALSE(fs::exists(Main()));
    EXPECT_EQ(ReadAll(shared), "shared");
    EXPECT_EQ(CXSharedDllCount(shared.string()).Value(), 1u);
    EXPECT_EQ(ReadAll(root_ / "etc/x"), "keep");
    EXPECT_EQ(ReadAll(root_ / "outside"), "keep");
    EXPECT_NE(ReadAll(root_ / "system/mtilinstall.log").find("Unable to delete the file :../../etc/x"),
              std::string::npos);
    for (const char* key : {kProductKey, "SOFTWARE\\Kestrane\\MerchantStores",
                            "Software\\Kestrane\\mTIL StoreServer"})
        EXPECT_FALSE(registry::key_exists(Hive::LocalMachine, key)) << key;
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, path_key, "path"), "/bin;");
    EXPECT_FALSE(fs::exists(root_ / "programs/Kestrane mTIL Merchant Software"));
}

}  // namespace
}  // namespace setup
