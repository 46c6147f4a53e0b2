// The module's entries: class objects, unload test and registration.
#include <string>

#include "com/registration.h"
#include "pipeline/pipeline.h"
#include "zovpay_ctrl.h"

namespace {

using namespace zovpay;

template <typename T>
class ClassFactory : public com::Object, public com::IClassFactory {
  public:
    void* QueryInterface(const com::Guid& iid) override {
        if (iid == com::IClassFactory::kIid) return static_cast<com::IClassFactory*>(this);
        return Object::QueryInterface(iid);
    }
    com::HRESULT CreateInstance(com::Ptr<com::Object>& object) override {
        object = com::MakeObject<T>();
        return com::S_OK;
    }
};

const char* const kProgId = "ZovPayCtrl.ZovPayCtrl.1";
const char* const kIndependentProgId = "ZovPayCtrl.ZovPayCtrl";
const char* const kPageProgId = "ZovPayPropSheet1.ZovPayPropSheet1.1";

std::string Key(const com::Guid& clsid, const char* sub = nullptr) {
    std::string key = "CLSID\\" + com::ToString(clsid);
    if (sub) key += std::string("\\") + sub;
    return key;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) com::HRESULT DllGetClassObject(const com::Guid* clsid,
                                                                      const com::Guid* iid,
                                                                      void** out) {
    if (!clsid || !iid || !out) return com::E_POINTER;
    *out = nullptr;
    com::Ptr<com::Object> factory;
    if (*clsid == CLSID_ZovPayCtrl)
        factory = com::MakeObject<ClassFactory<CZovPayCtrl>>();
    else if (*clsid == CLSID_ZovPayPropSheet1)
        factory = com::MakeObject<ClassFactory<CZovPayPropSheet1>>();
    else
        return com::CLASS_E_CLASSNOTAVAILABLE;
    if (!factory->QueryInterface(*iid)) return com::E_NOINTERFACE;
    factory->AddRef();
    *out = factory.get();
    return com::S_OK;
}

__attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {
    return CZovPayCtrl::Instances() == 0 ? com::S_OK : com::S_FALSE;
}

__attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
    const std::string module = com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    const std::string ctrl = Key(CLSID_ZovPayCtrl);
    const std::pair<std::string, std::pair<const char*, std::string>> values[] = {
        {ctrl, {"", "ZovPayCtrl Class"}},
        {ctrl + "\\ProgID", {"", kProgId}},
        {ctrl + "\\VersionIndependentProgID", {"", kIndependentProgId}},
        {ctrl + "\\Programmable", {"", ""}},
        {ctrl + "\\Control", {"", ""}},
        {ctrl + "\\Insertable", {"", ""}},
        {ctrl + "\\ToolboxBitmap32", {"", module + ", 1"}},
        {ctrl + "\\MiscStatus", {"", "0"}},
        {ctrl + "\\MiscStatus\\1", {"", "131473"}},
        {ctrl + "\\TypeLib", {"", com::ToString(LIBID_ZOVPAYLib)}},
        {ctrl + "\\Version", {"", "1.0"}},
        {"TypeLib\\" + com::ToString(LIBID_ZOVPAYLib) + "\\1.0", {"", "ZovPay 1.0 Type Library"}},
        {"TypeLib\\" + com::ToString(LIBID_ZOVPAYLib) + "\\1.0\\HELPDIR", {"", "ZovPay.hlp"}},
    };
    if (const com::HRESULT hr =
            com::RegisterServer(CLSID_ZovPayCtrl, "ZovPayCtrl Class", module, "Both");
        com::Failed(hr))
        return hr;
    for (const auto& [key, value] : values)
        if (const com::HRESULT hr = com::WriteClassValue(key, value.first, value.second);
            com::Failed(hr))
            return hr;
    for (const com::HRESULT hr :
         {com::RegisterProgId(kProgId, "Vandrell Active Payment Control", CLSID_ZovPayCtrl),
          com::RegisterProgId(kIndependentProgId, "ZovPayCtrl Class", CLSID_ZovPayCtrl, kProgId),
          com::RegisterServer(CLSID_ZovPayPropSheet1, "ZovPayPropSheet1 Class", module,
                              "Apartment"),
          com::RegisterProgId(kPageProgId, "ZovPayPropSheet1 Class", CLSID_ZovPayPropSheet1),
          com::RegisterImplementedCategory(CLSID_ZovPayCtrl, CATID_PipelineA),
          com::RegisterImplementedCategory(CLSID_ZovPayCtrl, CATID_PipelineB)})
        if (com::Failed(hr)) return hr;
    return com::S_OK;
}

__attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
    com::UnregisterProgId(kProgId);
    com::UnregisterProgId(kIndependentProgId);
    com::UnregisterProgId(kPageProgId);
    com::UnregisterServer(CLSID_ZovPayPropSheet1);
    return com::UnregisterServer(CLSID_ZovPayCtrl);
}

}  // extern "C"
