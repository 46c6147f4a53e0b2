// Both builds as a store's server loads them: registered, created by ProgID, run against the
// service stand-in, unregistered.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "com/custom_interface.h"
#include "com/object_context.h"
#include "com/registration.h"
#include "http/http.h"
#include "payservice.h"
#include "pipeline/pipeline.h"
#include "registry/registry.h"

namespace {

namespace fs = std::filesystem;
using Entry = com::HRESULT (*)();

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

class Module : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/sslpay-module-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
        registry::set_root(dir_);
    }
    void TearDown() override {
        registry::set_root("");
        fs::remove_all(dir_);
    }
    Entry Load(const char* library, const char* name) {
        void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(nullptr, handle) << dlerror();
        return handle ? reinterpret_cast<Entry>(dlsym(handle, name)) : nullptr;
    }
    std::string dir_;
};

TEST_F(Module, RegistersTheComponentForThePipeline) {
    const Entry registerServer = Load(MIRLOPC_LIBRARY, "DllRegisterServer");
    ASSERT_TRUE(registerServer);
    ASSERT_EQ(com::S_OK, registerServer());
    com::Guid clsid;
    ASSERT_EQ(com::S_OK, com::CLSIDFromProgID("SkyvellumOPC.SSLCreditPayment.1", clsid));
    EXPECT_EQ("{4A518492-88F5-4801-A98C-F251F40055FE}", com::ToString(clsid));
    const std::string key = "CLSID\\" + com::ToString(clsid);
    const struct {
        std::string key, name, value;
    } values[] = {
        {key, "", "Skyvellum SSLCreditPayment"},
        {key + "\\AuxUserType\\2", "", "Skyvellum SSLCreditPayment"},
        {key + "\\InProcServer32", "ThreadingModel", "both"},
        {"SkyvellumOPC.SSLCreditPayment\\CurVer", "", "SkyvellumOPC.SSLCreditPayment.1"},
        {"CLSID\\{97334A8B-24D3-43E9-BF65-2FFED17B57D5}\\InprocServer32", "ThreadingModel",
         "Apartment"},
        {"SkyvellumOPC.SSLCreditPaymentPPG.1", "", "SSLCreditPaymentPPG Class"},
        {"TypeLib\\{9BDFD416-044D-44BE-9393-4B1DFB90CBD4}\\1.0", "", "mirlopc 1.0 Type Library"},
    };
    for (const auto& v : values) {
        std::string got;
        EXPECT_TRUE(com::ReadClassValue(v.key, v.name, got)) << v.key;
        EXPECT_EQ(v.value, got) << v.key;
    }
    for (const char* category :
         {"{99BFE122-79D6-47A9-9BB2-7C935F9F26D8}", "{40067415-5769-4B74-8E67-0991498C2540}"}) {
        std::vector<com::Guid> classes;
        com::ClassesImplementing(com::MakeGuid(category), classes);
        EXPECT_EQ(std::vector<com::Guid>{clsid}, classes) << category;
    }
    com::Ptr<com::Object> page;
    EXPECT_EQ(com::S_OK, com::CreateInstance("SkyvellumOPC.SSLCreditPaymentPPG.1", page));
    EXPECT_NE(nullptr, com::Query<com::IPropertyPage>(page));
    page.reset();
    ASSERT_EQ(com::S_OK, Load(MIRLOPC_LIBRARY, "DllUnregisterServer")());
    EXPECT_EQ(com::REGDB_E_CLASSNOTREG,
              com::CLSIDFromProgID("SkyvellumOPC.SSLCreditPayment.1", clsid));
}

TEST_F(Module, TheTransactionBuildPaysAndCompletesItsTransaction) {
    ASSERT_EQ(com::S_OK, Load(MIRLOPCT_LIBRARY, "DllRegisterServer")());
    http::set_ca_file(std::string(ZOV_SETPKI_DIR) + "/tls-ca.pem");
    payservice::PayService service("kaplu-vorn-zeba", payservice::Certificate::kValid);
    ASSERT_TRUE(service.Start());
    Recorder recorder;
    com::SetObjectContext(&recorder);
    {
        com::Ptr<com::Object> component;
        ASSERT_EQ(com::S_OK,
                  com::CreateInstance("SkyvellumMtsOPC.MtsSSLCreditPayment.1", component));
        com::Query<com::IPersistStreamInit>(component)->InitNew();
        auto* d = com::Query<com::IDispatch>(component);
        for (const auto& [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
                 {"ZRID", "M1"},
                 {"Secret", "kaplu-vorn-zeba"},
                 {"HostLocation",
                  "https://127.0.0.1:" + std::to_string(service.port()) + "/cgi-bin/"}}) {
            std::vector<com::Variant> args{com::Variant(value)};
            ASSERT_EQ(com::S_OK, d->Invoke(name, com::DispatchKind::kPut, args, nullptr));
        }
        auto order = pipeline::NewOrderForm();
        for (const auto& [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"order_id", "42"},
                 {"_total_total", "1999"},
                 {"_cc_number", "4111111111111111"},
                 {"_cc_expmonth", "12"},
                 {"_cc_expyear", "2028"},
                 {"bill_to_name", "A B"},
                 {"bill_to_street", "1 Main St"},
                 {"bill_to_city", "C"},
                 {"bill_to_state", "IL"},
                 {"bill_to_zip", "62701"},
                 {"bill_to_country", "US"}})
            order->PutValue(k, com::Variant(v));
        auto context = pipeline::NewContext();
        std::int32_t level = 0;
        EXPECT_EQ(com::S_OK, com::Query<pipeline::IPipelineComponent>(component)->Execute(
                                 order.get(), context.get(), 0, &level));
        EXPECT_EQ(1, level);
        com::Variant code;
        order->GetValue("_payment_auth_code", code);
        EXPECT_EQ("AB1234", *code.text());
        com::Variant version;
        std::vector<com::Variant> none;
        d->Invoke("ComponentName", com::DispatchKind::kGet, none, &version);
        EXPECT_EQ("Skyvellum MtsSSLCreditPayment", *version.text());
    }
    com::SetObjectContext(nullptr);
    http::set_ca_file("");
    EXPECT_EQ(std::vector<std::string>{"SetComplete"}, recorder.calls);
    const auto got = service.received();
    ASSERT_EQ(1u, got.size());
    EXPECT_NE(std::string::npos, got[0].body.find("XBLN%2bMtsSSLCreditPayment%2b1.0.0.1"));
    EXPECT_EQ(com::S_OK, Load(MIRLOPCT_LIBRARY, "DllCanUnloadNow")());
}

}  // namespace
