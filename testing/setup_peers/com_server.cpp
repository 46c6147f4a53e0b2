// A component server the installer registers: it records its class with the suite's category,
// or, built as the failing one, refuses.
#include "com/custom_interface.h"
#include "com/registration.h"
#include "peer_log.h"

namespace {
const com::Guid kCatid = com::MakeGuid("{FC175B7B-93BA-416F-A0F7-852CD3EF12B7}");
const com::Guid kClsid = com::MakeGuid(PEER_CLSID);
}  // namespace

extern "C" com::HRESULT DllRegisterServer() {
    setup_peers::Record(std::string("register ") + PEER_NAME);
    if (PEER_FAILS) return com::E_FAIL;
    const std::string module = com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    if (com::Failed(com::RegisterServer(kClsid, PEER_NAME, module, "Both"))) return com::E_FAIL;
    return com::RegisterImplementedCategory(kClsid, kCatid);
}

extern "C" com::HRESULT DllUnregisterServer() {
    setup_peers::Record(std::string("unregister ") + PEER_NAME);
    return com::UnregisterServer(kClsid);
}
