// The module's entries: class objects, unload test and registration.
#include <string>

#include "com/registration.h"
#include "hubpay_component.h"
#include "pipeline/pipeline.h"

namespace {

using namespace hubpay;

class ClassFactory : public com::Object, public com::IClassFactory {
  public:
    void* QueryInterface(const com::Guid& iid) override {
        if (iid == com::IClassFactory::kIid) return static_cast<com::IClassFactory*>(this);
        return Object::QueryInterface(iid);
    }
    com::HRESULT CreateInstance(com::Ptr<com::Object>& object) override {
        object = com::MakeObject<CHubPayComponent>();
        return com::S_OK;
    }
};

std::string Key(const com::Guid& clsid, const char* sub) {
    return "CLSID\\" + com::ToString(clsid) + "\\" + sub;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) com::HRESULT DllGetClassObject(const com::Guid* clsid,
                                                                      const com::Guid* iid,
                                                                      void** out) {
    if (!clsid || !iid || !out) return com::E_POINTER;
    *out = nullptr;
    if (*clsid != CLSID_HubPay) return com::CLASS_E_CLASSNOTAVAILABLE;
    com::Ptr<com::Object> factory = com::MakeObject<ClassFactory>();
    if (!factory->QueryInterface(*iid)) return com::E_NOINTERFACE;
    factory->AddRef();
    *out = factory.get();
    return com::S_OK;
}

__attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {
    return CHubPayComponent::Instances() == 0 ? com::S_OK : com::S_FALSE;
}

__attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
    const std::string module = com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    for (const com::HRESULT hr :
         {com::RegisterServer(CLSID_HubPay, "HubPay Class", module, "Both"),
          com::WriteClassValue(Key(CLSID_HubPay, "ProgID"), "", kProgId),
          com::SetShortName(CLSID_HubPay, kUserType),
          com::RegisterProgId(kProgId, "HubPay Class", CLSID_HubPay),
          com::RegisterServer(CLSID_HubPayPpg, kUserType, module, "Apartment"),
          com::RegisterProgId(kPageProgId, kUserType, CLSID_HubPayPpg),
          com::RegisterImplementedCategory(CLSID_HubPay, CATID_PipelineA),
          com::RegisterImplementedCategory(CLSID_HubPay, CATID_PipelineB)})
        if (com::Failed(hr)) return hr;
    return com::S_OK;
}

__attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
    com::UnregisterProgId(kProgId);
    com::UnregisterProgId(kPageProgId);
    com::UnregisterServer(CLSID_HubPayPpg);
    return com::UnregisterServer(CLSID_HubPay);
}

}  // extern "C"
