#include "component.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <filesystem>

#include "com/object_context.h"
#include "com/registration.h"
#include "protect/protect.h"
#include "registry/registry.h"

namespace sslpay {
namespace {

namespace fs = std::filesystem;

class Component : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/sslpay-component-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
        registry::set_root(dir_ + "/registry");
        protect::set_key_file(dir_ + "/machine.key");
    }
    void TearDown() override {
        registry::set_root("");
        protect::set_key_file("");
        fs::remove_all(dir_);
    }
    static com::Variant Get(SSLCreditPayment& c, const char* name) {
        std::vector<com::Variant> none;
        com::Variant v;
        EXPECT_EQ(com::S_OK, c.Invoke(name, com::DispatchKind::kGet, none, &v)) << name;
        return v;
    }
    static std::string Text(SSLCreditPayment& c, const char* name) {
        std::string t;
        com::ToText(Get(c, name), t);
        return t;
    }
    static void Put(SSLCreditPayment& c, const char* name, com::Variant value) {
        std::vector<com::Variant> args{std::move(value)};
        EXPECT_EQ(com::S_OK, c.Invoke(name, com::DispatchKind::kPut, args, nullptr)) << name;
    }
    // A stream of the layout, revision and texts given (UTF-16, counted with the terminator).
    static com::Ptr<com::MemoryStream> Stream(std::int32_t version, std::int32_t revision,
                                              const std::vector<std::string>& texts,
                                              const std::string& tail) {
        std::string bytes;
        const auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
        };
        u32(static_cast<std::uint32_t>(version));
        u32(static_cast<std::uint32_t>(revision));
        for (const std::string& t : texts) {
            u32(static_cast<std::uint32_t>(2 * t.size() + 2));
            for (const char c : t) bytes += c, bytes += '\0';
            bytes.append(2, '\0');
        }
        return com::MakeObject<com::MemoryStream>(bytes + tail);
    }
    std::string dir_;
};

TEST_F(Component, InitNewTakesDefaultsFromTheInstallationAndTheLocale) {
    const std::string locales = dir_ + "/locales";
    fs::create_directories(locales);
    ASSERT_EQ(0, std::system(("localedef -i en_US -f UTF-8 " + locales +
                              "/en_US.UTF-8 >/dev/null 2>&1 || test -d " + locales + "/en_US.UTF-8")
                                 .c_str()));
    setenv("LOCPATH", locales.c_str(), 1);
    ASSERT_NE(nullptr, std::setlocale(LC_MONETARY, "en_US.UTF-8"));
    com::WriteClassValue(DefaultsKey(kPlainBuild), "Secret", "kaplu-vorn-zeba");
    com::WriteClassValue(DefaultsKey(kPlainBuild), "HostLocation", "https://pay.invalid/cgi-bin/");
    com::WriteClassValue(DefaultsKey(kPlainBuild), "TimeoutSeconds", "7");
    com::WriteClassValue(DefaultsKey(kPlainBuild), "MaxAnswerBytes", "4096");
    SSLCreditPayment c;
    ASSERT_EQ(com::S_OK, c.InitNew());
    std::setlocale(LC_MONETARY, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ("test-jxq", Text(c, "ZRID"));
    EXPECT_EQ("kaplu-vorn-zeba", Text(c, "Secret"));
    EXPECT_EQ("https://pay.invalid/cgi-bin/", Text(c, "HostLocation"));
    EXPECT_EQ("usd", Text(c, "CurrencyCode"));
    EXPECT_EQ("2", Text(c, "CurrencyDigits"));
    EXPECT_EQ("1", Text(c, "VerifyCoinwardCertificate"));
    EXPECT_EQ("2", Text(c, "ApplyWhen"));
    EXPECT_EQ(7, c.settings().timeoutSeconds);
    EXPECT_EQ(4096u, c.settings().maxAnswerBytes);
    EXPECT_EQ("1.0.0.1", Text(c, "ProductVersion"));
    EXPECT_EQ("1.0.0.1", Text(c, "FileVersion"));
    EXPECT_EQ("Skyvellum SSLCreditPayment", Text(c, "ComponentName"));
    EXPECT_TRUE(fs::equivalent(fs::path(Text(c, "FileName")), "/proc/self/exe"));
    EXPECT_EQ("XBLN SSLCreditPayment 1.0.0.1", c.VersionText());
    EXPECT_EQ(com::S_FALSE, c.IsDirty());
    EXPECT_EQ(com::E_INVALIDARG, c.InitNew());
    EXPECT_EQ(com::E_INVALIDARG, c.Load(Stream(0, 3, {}, "").get()));

    // Without an installation's values and in a locale without a currency.
    SSLCreditPayment bare(kTransactionBuild);
    com::DeleteClassKey(DefaultsKey(kPlainBuild));
    ASSERT_EQ(com::S_OK, bare.InitNew());
    EXPECT_EQ("", Text(bare, "Secret"));
    EXPECT_EQ("usd", Text(bare, "CurrencyCode"));
    EXPECT_EQ("Skyvellum MtsSSLCreditPayment", Text(bare, "ComponentName"));
    EXPECT_EQ("XBLN MtsSSLCreditPayment 1.0.0.1", bare.VersionText());
    EXPECT_EQ(60, bare.settings().timeoutSeconds);
    EXPECT_EQ(std::size_t{1} << 20, bare.settings().maxAnswerBytes);

    // Limits that are not a count above zero leave the defaults.
    for (const char* bad : {"0", "-5", "12s", "", "99999999999999999999999"}) {
        com::WriteClassValue(DefaultsKey(kPlainBuild), "TimeoutSeconds", bad);
        com::WriteClassValue(DefaultsKey(kPlainBuild), "MaxAnswerBytes", bad);
        SSLCreditPayment d;
        ASSERT_EQ(com::S_OK, d.InitNew());
        EXPECT_EQ(60, d.settings().timeoutSeconds) << bad;
        EXPECT_EQ(std::size_t{1} << 20, d.settings().maxAnswerBytes) << bad;
    }
    com::DeleteClassKey(DefaultsKey(kPlainBuild));
}

TEST_F(Component, SavesAndLoadsEverySettingWithSecretsProtected) {
    SSLCreditPayment c;
    c.InitNew();
    const std::pair<const char*, const char*> texts[] = {
        {"ZRID", "M1"},
        {"Secret", "kaplu-vorn-zeba"},
        {"HostLocation", "https://h/cgi-bin/"},
        {"ProxyPassword", "proxy-pw"},
        {"ProxyUsername", "pu"},
        {"ServerPassword", "server-pw"},
        {"ServerUsername", "su"},
        {"Method", "Card"},
        {"CurrencyCode", "jpy"},
    };
    for (const auto& [name, value] : texts) Put(c, name, value);
    Put(c, "CurrencyDigits", std::int32_t{0});
    Put(c, "VerifyCoinwardCertificate", std::int32_t{0});
    Put(c, "ApplyWhen", std::int32_t{1});
    EXPECT_EQ(com::S_OK, c.IsDirty());
    auto stream = com::MakeObject<com::MemoryStream>();
    ASSERT_EQ(com::S_OK, c.Save(stream.get(), true));
    EXPECT_EQ(com::S_FALSE, c.IsDirty());
    for (const char* secret : {"kaplu-vorn-zeba", "proxy-pw", "server-pw"})
        EXPECT_EQ(std::string::npos, stream->bytes().find(std::string(
                                         reinterpret_cast<const char*>(com::ToUtf16(secret).data()),
                                         2 * std::string_view(secret).size())))
            << secret;
    std::uint64_t size = 0;
    c.GetSizeMax(&size);
    EXPECT_GE(size, stream->bytes().size());

    SSLCreditPayment loaded;
    stream->Rewind();
    ASSERT_EQ(com::S_OK, loaded.Load(stream.get()));
    for (const auto& [name, value] : texts) EXPECT_EQ(value, Text(loaded, name)) << name;
    EXPECT_EQ("0", Text(loaded, "CurrencyDigits"));
    EXPECT_EQ("0", Text(loaded, "VerifyCoinwardCertificate"));
    EXPECT_EQ("1", Text(loaded, "ApplyWhen"));
}

TEST_F(Component, LoadsOlderRevisionsAndRefusesOtherVersions) {
    com::WriteClassValue(DefaultsKey(kPlainBuild), "HostLocation", "https://default/cgi-bin/");
    const std::vector<std::string> eight = {"M1", "kaplu-vorn-zeba", "", "https://old/", "", "", "",
                                            ""};
    const auto u16 = [](std::uint16_t v) { return std::string{char(v & 255), char(v >> 8)}; };
    const auto u32 = [](std::uint32_t v) {
        return std::string{char(v & 255), char(v >> 8 & 255), char(v >> 16 & 255), char(v >> 24)};
    };
    const std::string jpy = u32(8) + std::string("j\0p\0y\0\0\0", 8);
    const struct {
        std::int32_t version, revision;
        std::string tail;
        com::HRESULT result;
        const char *host, *code, *verify, *applyWhen;
    } cases[] = {
        {0, 2, jpy + u16(0) + u32(0), com::S_OK, "https://default/cgi-bin/", "jpy", "1", "2"},
        {0, 2, jpy + u16(0) + u32(1), com::S_OK, "https://default/cgi-bin/", "jpy", "0", "2"},
        {0, 0, "", com::S_OK, "https://default/cgi-bin/", "usd", "1", "2"},
        {0, 3, jpy + u16(0) + u32(0) + u16(0), com::S_OK, "https://old/", "jpy", "0", "0"},
        {1, 3, "", static_cast<com::HRESULT>(0x80030104u), nullptr, nullptr, nullptr, nullptr},
        {-1, 3, "", static_cast<com::HRESULT>(0x80030105u), nullptr, nullptr, nullptr, nullptr},
        {0, 3, jpy + u16(0), com::STG_E_READFAULT, nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& t : cases) {
        SSLCreditPayment c;
        EXPECT_EQ(t.result, c.Load(Stream(t.version, t.revision, eight, t.tail).get()))
            << t.version << " " << t.revision;
        if (t.result != com::S_OK) continue;
        EXPECT_EQ("kaplu-vorn-zeba", Text(c, "Secret"));  // clear text of an older stream
        EXPECT_EQ(t.host, Text(c, "HostLocation"));
        EXPECT_EQ(t.code, Text(c, "CurrencyCode"));
        EXPECT_EQ(t.verify, Text(c, "VerifyCoinwardCertificate"));
        EXPECT_EQ(t.applyWhen, Text(c, "ApplyWhen"));
    }
    // A count of 0 reads as an empty text.
    SSLCreditPayment c;
    EXPECT_EQ(
        com::S_OK,
        c.Load(com::MakeObject<com::MemoryStream>(u32(0) + u32(0) + std::string(32, '\0')).get()));
    EXPECT_EQ("", Text(c, "ZRID"));
}

TEST_F(Component, SizeOfNineEmptyTexts) {
    SSLCreditPayment c;
    c.InitNew();
    for (const char* name : {"ZRID", "Secret", "HostLocation", "ProxyPassword", "ProxyUsername",
                             "ServerPassword", "ServerUsername", "Method", "CurrencyCode"})
        Put(c, name, com::Variant());
    std::uint64_t size = 0;
    ASSERT_EQ(com::S_OK, c.GetSizeMax(&size));
    EXPECT_EQ(134u, size);
    auto stream = com::MakeObject<com::MemoryStream>();
    c.Save(stream.get(), false);
    EXPECT_EQ(70u, stream->bytes().size());  // 8 + 9 empty texts of 6 + 8
}

TEST_F(Component, DescribesWhatItReadsAndWrites) {
    SSLCreditPayment c;
    com::Variant read, written, context;
    c.ValuesRead(read);
    c.ValuesWritten(written);
    c.ContextValuesRead(context);
    EXPECT_EQ(16u, std::get<com::Variant::Array>(read.value).size());
    EXPECT_EQ(19u, std::get<com::Variant::Array>(written.value).size());
    EXPECT_TRUE(std::get<com::Variant::Array>(context.value).empty());
    EXPECT_NE(nullptr, c.QueryInterface(IID_IPipelineComponentDescriptionAlt));
    EXPECT_EQ(com::S_OK, c.InterfaceSupportsErrorInfo(ISSLCreditPayment::kIid));
    EXPECT_EQ(com::S_FALSE, c.InterfaceSupportsErrorInfo(com::IPersistStreamInit::kIid));
    std::vector<com::Guid> pages;
    c.GetPages(pages);
    EXPECT_EQ(std::vector<com::Guid>{kPlainBuild.pageClsid}, pages);
}

struct Recorder : com::IObjectContext {
    std::vector<std::string> calls;
    com::HRESULT SetComplete() override {
        calls.push_back("SetComplete");
        return com::S_OK;
    }
    com::HRESULT SetAbort() override {
        calls.push_back("SetAbort");
        return com::S_OK;
    }
};

TEST_F(Component, TheTransactionBuildTellsItsObjectContext) {
    Recorder recorder;
    com::SetObjectContext(&recorder);
    for (const Identity* identity : {&kPlainBuild, &kTransactionBuild}) {
        SSLCreditPayment c(*identity);
        c.InitNew();
        auto order = pipeline::NewOrderForm();
        auto context = pipeline::NewContext();
        std::int32_t level = 0;
        order->PutValue("_payment_auth_code", com::Variant("paid"));
        EXPECT_EQ(com::S_OK, c.Execute(order.get(), context.get(), 0, &level));
        order->PutValue("_payment_auth_code", com::Variant(""));
        EXPECT_EQ(com::S_FALSE, c.Execute(order.get(), context.get(), 0, &level));  // no host
        EXPECT_EQ(3, level);
    }
    com::SetObjectContext(nullptr);
    EXPECT_EQ((std::vector<std::string>{"SetComplete", "SetAbort"}), recorder.calls);
}

}  // namespace
}  // namespace sslpay
