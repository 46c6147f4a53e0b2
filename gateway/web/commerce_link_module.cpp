// The module's entries: the class object, the unload test and registration.
#include <string>

#include "com/registration.h"
#include "commerce_link.h"

namespace {

using namespace commercelink;

constexpr char kDescription[] = "CommerceLink1 Class";

std::string Key() { return "CLSID\\" + com::ToString(CLSID_CommerceLink1); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) com::HRESULT DllGetClassObject(const com::Guid* clsid,
                                                                      const com::Guid* iid,
                                                                      void** out) {
    if (!clsid || !iid || !out) return com::E_POINTER;
    *out = nullptr;
    if (*clsid != CLSID_CommerceLink1) return com::CLASS_E_CLASSNOTAVAILABLE;
    return com::HandOutFactory(
        com::MakeObject<com::ClassFactory<CCommerceLink1, CommerceLinkModule>>(), *iid, out);
}

__attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {
    return com::ModuleUsage<CommerceLinkModule>::CanUnload() ? com::S_OK : com::S_FALSE;
}

__attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
    const std::string module = com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    for (const com::HRESULT hr :
         {com::RegisterServer(CLSID_CommerceLink1, kDescription, module, "Both"),
          com::WriteClassValue(Key() + "\\ProgID", "", kProgId),
          com::WriteClassValue(Key() + "\\VersionIndependentProgID", "",
                               kVersionIndependentProgId),
          com::RegisterProgId(kProgId, kDescription, CLSID_CommerceLink1),
          com::RegisterProgId(kVersionIndependentProgId, kDescription, CLSID_CommerceLink1,
                              kProgId)})
        if (com::Failed(hr)) return hr;
    return com::S_OK;
}

__attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
    com::DeleteClassKey(Key());
    com::DeleteClassKey(kProgId);
    com::DeleteClassKey(kVersionIndependentProgId);
    return com::S_OK;
}

}  // extern "C"
