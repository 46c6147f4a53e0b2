// The module's entries: class objects of the component and its page, the unload test and
// registration.
#include <string>

#include "com/registration.h"
#include "order_link.h"

namespace {

using namespace orderlink;

constexpr char kDescription[] = "OrderLink Class";

std::string Key(const com::Guid& clsid) { return "CLSID\\" + com::ToString(clsid); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) com::HRESULT DllGetClassObject(const com::Guid* clsid,
                                                                      const com::Guid* iid,
                                                                      void** out) {
    if (!clsid || !iid || !out) return com::E_POINTER;
    *out = nullptr;
    if (*clsid == CLSID_OrderLink)
        return com::HandOutFactory(
            com::MakeObject<com::ClassFactory<COrderLink, OrderLinkModule>>(), *iid, out);
    if (*clsid == CLSID_OrderLinkPpg)
        return com::HandOutFactory(
            com::MakeObject<com::ClassFactory<COrderLinkPpg, OrderLinkModule>>(), *iid, out);
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

__attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {
    return com::ModuleUsage<OrderLinkModule>::CanUnload() ? com::S_OK : com::S_FALSE;
}

__attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
    const std::string module = com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    for (const com::HRESULT hr :
         {com::RegisterServer(CLSID_OrderLink, kDescription, module, "both"),
          com::WriteClassValue(Key(CLSID_OrderLink) + "\\ProgID", "", kProgId),
          com::RegisterProgId(kProgId, kDescription, CLSID_OrderLink),
          com::SetShortName(CLSID_OrderLink, kShortName),
          com::SetThreadingModel(CLSID_OrderLink, "both"),
          com::RegisterImplementedCategory(CLSID_OrderLink, CATID_PipelineA),
          com::RegisterImplementedCategory(CLSID_OrderLink, CATID_PipelineB),
          com::RegisterServer(CLSID_OrderLinkPpg, kPageCaption, module, "both"),
          com::WriteClassValue(Key(CLSID_OrderLinkPpg) + "\\ProgID", "", kPageProgId),
          com::RegisterProgId(kPageProgId, kPageCaption, CLSID_OrderLinkPpg)})
        if (com::Failed(hr)) return hr;
    return com::S_OK;
}

__attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
    for (const std::string& key : {Key(CLSID_OrderLink), Key(CLSID_OrderLinkPpg),
                                   std::string(kProgId), std::string(kPageProgId)})
        com::DeleteClassKey(key);
    return com::S_OK;
}

}  // extern "C"
