// The module's entries: class objects of the component and its page, the unload test and
// registration.
#include <string>

#include "com/registration.h"
#include "payment_ccauth.h"
#include "payment_page.h"
#include "pipeline/pipeline.h"

namespace {

using namespace yvauth;

const char* const kProgId = "Tessaro.MSCSPayment";
const char* const kPageProgId = "Tessaro.MSCSPaymentPpg.1";

std::string Key(const com::Guid& clsid) { return "CLSID\\" + com::ToString(clsid); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) com::HRESULT DllGetClassObject(const com::Guid* clsid,
                                                                      const com::Guid* iid,
                                                                      void** out) {
    if (!clsid || !iid || !out) return com::E_POINTER;
    *out = nullptr;
    if (*clsid == CLSID_PaymentCCAuth)
        return com::HandOutFactory(
            com::MakeObject<com::ClassFactory<CPaymentCCAuth, AuthModule>>(), *iid, out);
    if (*clsid == CLSID_PaymentCCAuthPpg)
        return com::HandOutFactory(
            com::MakeObject<com::ClassFactory<CPaymentCCAuthPpg, AuthModule>>(), *iid, out);
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

__attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {
    return com::ModuleUsage<AuthModule>::CanUnload() ? com::S_OK : com::S_FALSE;
}

__attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
    const std::string module = com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    for (const com::HRESULT hr :
         {com::RegisterServer(CLSID_PaymentCCAuth, kProgId, module, "both"),
          com::WriteClassValue(Key(CLSID_PaymentCCAuth) + "\\ProgID", "", kProgId),
          com::SetShortName(CLSID_PaymentCCAuth, kPageTitle),
          com::RegisterProgId(kProgId, kProgId, CLSID_PaymentCCAuth),
          com::RegisterImplementedCategory(CLSID_PaymentCCAuth, CATID_PipelineA),
          com::RegisterImplementedCategory(CLSID_PaymentCCAuth, CATID_PipelineB),
          com::RegisterServer(CLSID_PaymentCCAuthPpg, kPageTitle, module, "both"),
          com::WriteClassValue(Key(CLSID_PaymentCCAuthPpg) + "\\ProgID", "", kPageProgId),
          com::RegisterProgId(kPageProgId, kPageTitle, CLSID_PaymentCCAuthPpg)})
        if (com::Failed(hr)) return hr;
    return com::S_OK;
}

__attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
    for (const std::string& key : {Key(CLSID_PaymentCCAuth), Key(CLSID_PaymentCCAuthPpg),
                                   std::string(kProgId), std::string(kPageProgId)})
        com::DeleteClassKey(key);
    return com::S_OK;
}

}  // extern "C"
