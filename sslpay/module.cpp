// The module's entries: class objects, unload test and registration. Built twice, the
// transaction-server build with SSLPAY_TRANSACTION_BUILD defined.
#include <string>

#include "com/custom_interface.h"
#include "com/registration.h"
#include "component.h"
#include "page.h"

namespace {

using namespace sslpay;

#ifdef SSLPAY_TRANSACTION_BUILD
const Identity& kIdentity = kTransactionBuild;
#else
const Identity& kIdentity = kPlainBuild;
#endif

struct ModuleTag {};

template <typename T>
class Factory : public com::Object, public com::IClassFactory, private com::ModuleUsage<ModuleTag> {
  public:
    void* QueryInterface(const com::Guid& iid) override {
        if (iid == com::IClassFactory::kIid) return static_cast<com::IClassFactory*>(this);
        return Object::QueryInterface(iid);
    }
    com::HRESULT CreateInstance(com::Ptr<com::Object>& object) override {
        object = com::MakeObject<Counted<T>>(kIdentity);
        return com::S_OK;
    }
    com::HRESULT LockServer(bool lock) override {
        com::ModuleUsage<ModuleTag>::Lock(lock);
        return com::S_OK;
    }

  private:
    template <typename U>
    struct Counted : U, private com::ModuleUsage<ModuleTag> {
        explicit Counted(const Identity& identity) : U(identity) {}
    };
};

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
    if (*clsid == kIdentity.clsid)
        factory = com::MakeObject<Factory<SSLCreditPayment>>();
    else if (*clsid == kIdentity.pageClsid)
        factory = com::MakeObject<Factory<SSLCreditPaymentPPG>>();
    else
        return com::CLASS_E_CLASSNOTAVAILABLE;
    return com::HandOutFactory(factory, *iid, out);
}

__attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {
    return com::ModuleUsage<ModuleTag>::CanUnload() ? com::S_OK : com::S_FALSE;
}

__attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
    const std::string module = com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    const Identity& id = kIdentity;
    const std::string component = Key(id.clsid), page = Key(id.pageClsid);
    const std::string libid = com::ToString(id.libid);
    for (const com::HRESULT hr : {
             com::RegisterServer(id.clsid, id.componentName, module, "Both"),
             com::RegisterProgId(id.progId, id.componentName, id.clsid),
             com::RegisterProgId(id.independentProgId, id.componentName, id.clsid, id.progId),
             com::WriteClassValue(component + "\\ProgID", "", id.progId),
             com::WriteClassValue(component + "\\VersionIndependentProgID", "",
                                  id.independentProgId),
             com::WriteClassValue(component + "\\Programmable", "", ""),
             com::WriteClassValue(component + "\\TypeLib", "", libid),
             com::RegisterServer(id.pageClsid, id.pageName, module, "Apartment"),
             com::RegisterProgId(id.pageProgId, id.pageName, id.pageClsid),
             com::RegisterProgId(id.pageIndependentProgId, id.pageName, id.pageClsid,
                                 id.pageProgId),
             com::WriteClassValue(page + "\\ProgID", "", id.pageProgId),
             com::WriteClassValue(page + "\\VersionIndependentProgID", "",
                                  id.pageIndependentProgId),
             com::WriteClassValue(page + "\\Programmable", "", ""),
             com::RegisterTypeLib(id.libid, "1.0", id.libDescription, module),
             com::WriteClassValue("TypeLib\\" + libid + "\\1.0\\Name", "", id.libName),
             com::RegisterImplementedCategory(id.clsid, CATID_PipelineA),
             com::RegisterImplementedCategory(id.clsid, CATID_PipelineB),
             com::SetShortName(id.clsid, id.componentName),
             com::SetThreadingModel(id.clsid, "both"),
         })
        if (com::Failed(hr)) return hr;
    return com::S_OK;
}

__attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
    const Identity& id = kIdentity;
    com::UnregisterProgId(id.progId);
    com::UnregisterProgId(id.independentProgId);
    com::UnregisterProgId(id.pageProgId);
    com::UnregisterProgId(id.pageIndependentProgId);
    com::UnRegisterTypeLib(id.libid, "1.0");
    com::UnregisterServer(id.pageClsid);
    com::UnregisterServer(id.clsid);
    return com::S_OK;
}

}  // extern "C"
