// The module as a store's server loads it: registered, found by ProgID, run in a pipeline,
// unregistered.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "com/registration.h"
#include "pipeline/pipeline.h"
#include "registry/registry.h"

namespace {

namespace fs = std::filesystem;

TEST(ZovPayModule, RegisteredLoadedByProgIdAndRunInAPipeline) {
    char pattern[] = "/tmp/zovpay-module-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    registry::set_root(pattern);
    setenv("ZOV_REQUEST_NUMBER_DIR", (fs::path(pattern) / "locks").c_str(), 1);
    void* library = dlopen(ZOVPAY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    using Entry = com::HRESULT (*)();
    const auto registerServer = reinterpret_cast<Entry>(dlsym(library, "DllRegisterServer"));
    const auto unregisterServer = reinterpret_cast<Entry>(dlsym(library, "DllUnregisterServer"));
    const auto canUnload = reinterpret_cast<Entry>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_TRUE(registerServer && unregisterServer && canUnload);
    EXPECT_EQ(nullptr, dlsym(library, "_ZN6zovpay11CZovPayCtrlC1Ev"));  // only the entries
    ASSERT_EQ(com::S_OK, registerServer());

    const std::string clsid = "{D16ABE8A-AD4B-47E5-A0B9-C5BFCD5E3109}";
    struct Value {
        std::string key, name, value;
    } values[] = {
        {"CLSID\\" + clsid, "", "ZovPayCtrl Class"},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + clsid + "\\MiscStatus\\1", "", "131473"},
        {"CLSID\\" + clsid + "\\TypeLib", "", "{3B42B219-DE25-43B0-AB52-4AF7E9E33156}"},
        {"ZovPayCtrl.ZovPayCtrl.1", "", "Vandrell Active Payment Control"},
        {"ZovPayCtrl.ZovPayCtrl\\CurVer", "", "ZovPayCtrl.ZovPayCtrl.1"},
        {"CLSID\\{722654F0-52D8-49FF-B6C6-4A65D5928D5F}\\InprocServer32", "ThreadingModel",
         "Apartment"},
        {"CLSID\\" + clsid + "\\Implemented Categories\\{99BFE122-79D6-47A9-9BB2-7C935F9F26D8}", "",
         ""},
        {"CLSID\\" + clsid + "\\Implemented Categories\\{67D59EA7-4A47-46EA-B042-E55F975E2A90}", "",
         ""},
    };
    for (const Value& v : values) {
        std::string got;
        EXPECT_TRUE(com::ReadClassValue(v.key, v.name, got)) << v.key;
        EXPECT_EQ(v.value, got) << v.key;
    }
    std::string module;
    com::ReadClassValue("CLSID\\" + clsid + "\\InprocServer32", "", module);
    EXPECT_TRUE(fs::equivalent(ZOVPAY_LIBRARY, module));

    {
        auto order = pipeline::NewOrderForm();
        order->PutValue("_cc_number", "4111111111111111");
        order->PutValue("_total_total", std::int32_t{0});
        std::int32_t level = 0;
        // No request directory, transaction or merchant code is set: the first check refuses.
        EXPECT_EQ(-1001, pipeline::RunPipeline({"ZovPayCtrl.ZovPayCtrl"}, order.get(),
                                               pipeline::NewContext().get(), level));
        EXPECT_EQ(3, level);
        com::Ptr<com::Object> control;
        ASSERT_EQ(com::S_OK, com::CreateInstance("ZovPayCtrl.ZovPayCtrl.1", control));
        EXPECT_NE(nullptr, com::Query<com::IDispatch>(control));
        EXPECT_EQ(com::S_FALSE, canUnload());
        com::Ptr<com::Object> page;
        EXPECT_EQ(com::S_OK, com::CreateInstance("ZovPayPropSheet1.ZovPayPropSheet1.1", page));
        com::Ptr<com::Object> info;
        com::GetErrorInfo(info);
    }
    EXPECT_EQ(com::S_OK, canUnload());
    EXPECT_EQ(com::S_OK, unregisterServer());
    com::Ptr<com::Object> none;
    EXPECT_EQ(com::REGDB_E_CLASSNOTREG, com::CreateInstance("ZovPayCtrl.ZovPayCtrl", none));
    registry::set_root("");
    unsetenv("ZOV_REQUEST_NUMBER_DIR");
    fs::remove_all(pattern);
}

}  // namespace
