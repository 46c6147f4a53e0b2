// A web server's configuration component: registered for every supported server, it records
// its calls, hands back a realm and further text, and names the users of $ZOV_WEB_USERS
// (default "alice&bob&").
#include <cstdlib>
#include <string>

#include "com/registration.h"
#include "components.h"
#include "peer_log.h"

namespace {

struct Module {};

const char* const kServers[] = {"{F23739F3-40A6-4605-AE3E-2827C5D1B464}",
                                "{E9AC4406-2E1B-4D83-9004-AC0F896B8D17}",
                                "{DA45B47B-949A-4E40-94FE-EE88AE5C78D1}",
                                "{C17A347D-78EF-4B4E-A21A-DCD7167A8EDF}"};

class WebServerSetup final : public com::Object, public setup::IWebServerSetup,
                             private com::ModuleUsage<Module> {
  public:
    void* QueryInterface(const com::Guid& iid) override {
        if (iid == kIid) return static_cast<IWebServerSetup*>(this);
        return Object::QueryInterface(iid);
    }
    com::HRESULT Configure(const char16_t* main_dir, com::Bstr* realm, com::Bstr* other,
                           std::int32_t flag) override {
        setup_peers::Record("Configure " + com::FromUtf16(com::BstrView(main_dir)) + " " +
                            std::to_string(flag));
        *realm = com::SysAllocString(u"mTIL Realm");
        *other = com::SysAllocString(u"mapped=/mtil");
        return com::S_OK;
    }
    com::HRESULT GetUsers(const char16_t*, const char16_t*, std::int32_t*,
                          com::Bstr* users) override {
        const char* text = std::getenv("ZOV_WEB_USERS");
        *users = com::SysAllocString(com::ToUtf16(text ? text : "alice&bob&"));
        return com::S_OK;
    }
    com::HRESULT Apply() override {
        setup_peers::Record("Apply");
        return com::S_OK;
    }
    com::HRESULT Unconfigure(const char16_t* realm, const char16_t* other, std::int32_t stop,
                             std::int32_t flag) override {
        setup_peers::Record("Unconfigure " + com::FromUtf16(com::BstrView(realm)) + " " +
                            com::FromUtf16(com::BstrView(other)) + " " + std::to_string(stop) +
                            " " + std::to_string(flag));
        return com::S_OK;
    }
};

}  // namespace

extern "C" com::HRESULT DllGetClassObject(const com::Guid* clsid, const com::Guid* iid,
                                          void** factory) {
    for (const char* server : kServers)
        if (*clsid == com::MakeGuid(server))
            return com::HandOutFactory(com::MakeObject<com::ClassFactory<WebServerSetup, Module>>(),
                                       *iid, factory);
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" com::HRESULT DllRegisterServer() {
    const std::string module = com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    for (const char* server : kServers)
        if (com::Failed(com::RegisterServer(com::MakeGuid(server), "Web server setup", module,
                                            "Both")))
            return com::E_FAIL;
    return com::S_OK;
}
