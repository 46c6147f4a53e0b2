// The module's entries: the class object, the unload test and registration.
#include <string>

#include "com/registration.h"
#include "yvr_payment.h"

namespace {

using namespace yvr;

const char* const kProgId = "Tessaro.Payment.1";
const char* const kIndependentProgId = "Tessaro.Payment";
const char* const kDescription = "YVRPayment Class";

std::string ClassKey() { return "CLSID\\" + com::ToString(CLSID_YVRPayment); }
std::string TypeLibKey() { return "TypeLib\\" + com::ToString(LIBID_PAYMENTLib); }
std::string InterfaceKey() { return "Interface\\" + com::ToString(IID_IYVRPayment); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) com::HRESULT DllGetClassObject(const com::Guid* clsid,
                                                                      const com::Guid* iid,
                                                                      void** out) {
    if (!clsid || !iid || !out) return com::E_POINTER;
    *out = nullptr;
    if (*clsid != CLSID_YVRPayment) return com::CLASS_E_CLASSNOTAVAILABLE;
    return com::HandOutFactory(com::MakeObject<com::ClassFactory<CYVRPayment, PaymentModule>>(),
                               *iid, out);
}

__attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {
    return com::ModuleUsage<PaymentModule>::CanUnload() ? com::S_OK : com::S_FALSE;
}

__attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
    const std::string module = com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    const std::string libid = com::ToString(LIBID_PAYMENTLib);
    // No type-library file is shipped: the keys name the library, nothing points at a file.
    const std::pair<std::string, std::pair<const char*, std::string>> values[] = {
        {ClassKey() + "\\ProgID", {"", kProgId}},
        {ClassKey() + "\\VersionIndependentProgID", {"", kIndependentProgId}},
        {ClassKey() + "\\Programmable", {"", ""}},
        {ClassKey() + "\\TypeLib", {"", libid}},
        {TypeLibKey() + "\\1.0", {"", "Payment 2.5 Type Library"}},
        {TypeLibKey() + "\\1.0\\FLAGS", {"", "0"}},
        {InterfaceKey(), {"", "IYVRPayment"}},
        {InterfaceKey() + "\\TypeLib", {"", libid}},
        {InterfaceKey() + "\\TypeLib", {"Version", "1.0"}},
    };
    if (const com::HRESULT hr =
            com::RegisterServer(CLSID_YVRPayment, kDescription, module, "Both");
        com::Failed(hr))
        return hr;
    for (const auto& [key, value] : values)
        if (const com::HRESULT hr = com::WriteClassValue(key, value.first, value.second);
            com::Failed(hr))
            return hr;
    for (const com::HRESULT hr :
         {com::RegisterProgId(kProgId, kDescription, CLSID_YVRPayment),
          com::RegisterProgId(kIndependentProgId, kDescription, CLSID_YVRPayment, kProgId)})
        if (com::Failed(hr)) return hr;
    return com::S_OK;
}

__attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
    for (const std::string& key :
         {std::string(kProgId), std::string(kIndependentProgId), ClassKey(), TypeLibKey(),
          InterfaceKey()})
        com::DeleteClassKey(key);
    return com::S_OK;
}

}  // extern "C"
