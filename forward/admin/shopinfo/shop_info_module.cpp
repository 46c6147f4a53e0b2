// The module's entries: class objects of the three classes, the unload test and registration.
#include <string>

#include "com/registration.h"
#include "shop_info.h"

namespace {

using namespace shopinfo;

struct Class {
    const com::Guid& clsid;
    const char* progId;
    const char* description;
};
const Class kClasses[] = {
    {CLSID_StoreInfoList, "Tessaro.StoreInfoList", "StoreInfoList"},
    {CLSID_StoreInfo, "Tessaro.StoreInfo", "StoreInfo"},
    {CLSID_StoreLogonInfo, "Tessaro.StoreLogonInfo", "StoreLogonInfo"},
};

std::string Key(const com::Guid& clsid) { return "CLSID\\" + com::ToString(clsid); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) com::HRESULT DllGetClassObject(const com::Guid* clsid,
                                                                      const com::Guid* iid,
                                                                      void** out) {
    if (!clsid || !iid || !out) return com::E_POINTER;
    *out = nullptr;
    com::Ptr<com::Object> factory;
    if (*clsid == CLSID_StoreInfoList)
        factory = com::MakeObject<com::ClassFactory<CStoreInfoList, ShopInfoModule>>();
    else if (*clsid == CLSID_StoreInfo)
        factory = com::MakeObject<com::ClassFactory<CStoreInfo, ShopInfoModule>>();
    else if (*clsid == CLSID_StoreLogonInfo)
        factory = com::MakeObject<com::ClassFactory<CStoreLogonInfo, ShopInfoModule>>();
    else
        return com::CLASS_E_CLASSNOTAVAILABLE;
    return com::HandOutFactory(std::move(factory), *iid, out);
}

__attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {
    return com::ModuleUsage<ShopInfoModule>::CanUnload() ? com::S_OK : com::S_FALSE;
}

__attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
    const std::string module = com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    for (const Class& c : kClasses)
        for (const com::HRESULT hr :
             {com::RegisterServer(c.clsid, c.description, module, "Apartment"),
              com::WriteClassValue(Key(c.clsid) + "\\ProgID", "", c.progId),
              com::RegisterProgId(c.progId, c.description, c.clsid)})
            if (com::Failed(hr)) return hr;
    return com::S_OK;
}

__attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
    for (const Class& c : kClasses) {
        com::DeleteClassKey(Key(c.clsid));
        com::DeleteClassKey(c.progId);
    }
    return com::S_OK;
}

}  // extern "C"
