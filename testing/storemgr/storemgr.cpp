// A stand-in for the commerce server's store manager and store context: an in-process server
// that answers the store manager's interface and both optional ones. $ZOV_STOREMGR_REFUSE names
// the one call (BeforeCreate, AfterCreate, BeforeRemove, AfterRemove) that refuses; every call
// is appended to $ZOV_STOREMGR_CALLS when that names a file. Its web-user component answers the
// users of $ZOV_STOREMGR_USERS (default "admin&"), each followed by "&".
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "com/registration.h"
#include "storekeep/add_store.h"
#include "storekeep/setup_objects.h"

namespace {

using com::Guid;
using com::HRESULT;
using storekeep::ImTILContext;
using storekeep::IStoreContext;

const Guid kClsidManager = com::MakeGuid("{3E1B6C1A-8D2F-4B7E-9C55-0A1D2E3F4B60}");
constexpr const char* kProgId = "StoreMgr.StoreManager.1";
const Guid kClsidWebUsers = com::MakeGuid("{7D2E4F10-5A3B-4C6D-8E9F-0B1C2D3E4F51}");

class WebUsers final : public com::Object, public storekeep::IWebServerSetup {
  public:
    void* QueryInterface(const Guid& iid) override {
        if (iid == kIid) return static_cast<IWebServerSetup*>(this);
        return Object::QueryInterface(iid);
    }
    HRESULT GetUsers(const char16_t*, const char16_t*, std::int32_t*, com::Bstr* users) override {
        const char* text = std::getenv("ZOV_STOREMGR_USERS");
        *users = com::SysAllocString(com::ToUtf16(text ? text : "admin&"));
        return com::S_OK;
    }
};

class MerchantContext final : public com::Object, public storekeep::ImMerchantStoreContext {
  public:
    explicit MerchantContext(std::u16string name) : name_(std::move(name)) {}
    void* QueryInterface(const Guid& iid) override {
        if (iid == kIid) return static_cast<ImMerchantStoreContext*>(this);
        return Object::QueryInterface(iid);
    }
    HRESULT GetStoreName(com::Bstr* p) override {
        *p = com::SysAllocString(name_);
        return com::S_OK;
    }

  private:
    std::u16string name_;
};

std::int32_t Call(const char* name, const char16_t* store) {
    if (const char* file = std::getenv("ZOV_STOREMGR_CALLS"); file && *file) {
        std::ofstream(file, std::ios::app)
            << name << " " << com::FromUtf16(com::BstrView(store)) << "\n";
    }
    const char* refuse = std::getenv("ZOV_STOREMGR_REFUSE");
    return refuse && std::string(refuse) == name ? 1 : 0;
}

class Manager final : public com::Object,
                      public storekeep::ImMerchantStoreManager,
                      public storekeep::IStoreCreation,
                      public storekeep::IStoreRemoval {
  public:
    // The stores of $ZOV_STOREMGR_STORES, separated by ",".
    HRESULT GetStoreNames(com::Bstr* names, std::int32_t* count) override {
        const char* list = std::getenv("ZOV_STOREMGR_STORES");
        std::string text = list ? list : "";
        std::int32_t n = 0;
        while (!text.empty() && n < *count) {
            const std::size_t comma = text.find(',');
            names[n++] = com::SysAllocString(com::ToUtf16(text.substr(0, comma)));
            text = comma == std::string::npos ? "" : text.substr(comma + 1);
        }
        *count = n;
        return com::S_OK;
    }
    void* QueryInterface(const Guid& iid) override {
        if (iid == ImMerchantStoreManager::kIid) return static_cast<ImMerchantStoreManager*>(this);
        if (iid == IStoreCreation::kIid) return static_cast<IStoreCreation*>(this);
        if (iid == IStoreRemoval::kIid) return static_cast<IStoreRemoval*>(this);
        return Object::QueryInterface(iid);
    }
    HRESULT GetStoreCount(std::int32_t* count) override {
        *count = 0;
        return com::S_OK;
    }
    HRESULT GetStoreContext(const char16_t* store, com::Ptr<com::Object>& context) override {
        context = com::MakeObject<MerchantContext>(std::u16string(com::BstrView(store)));
        return com::S_OK;
    }
    std::int32_t BeforeCreate(const char16_t* store, ImTILContext*, IStoreContext*,
                              storekeep::ImMerchantStoreContext*) override {
        return Call("BeforeCreate", store);
    }
    std::int32_t AfterCreate(const char16_t* store, ImTILContext*, IStoreContext*,
                             storekeep::ImMerchantStoreContext*) override {
        return Call("AfterCreate", store);
    }
    std::int32_t BeforeRemove(const char16_t* store, ImTILContext*) override {
        return Call("BeforeRemove", store);
    }
    std::int32_t AfterRemove(const char16_t* store, ImTILContext*) override {
        return Call("AfterRemove", store);
    }
};

class Factory final : public com::Object, public com::IClassFactory {
  public:
    explicit Factory(bool users) : users_(users) {}
    void* QueryInterface(const Guid& iid) override {
        if (iid == IClassFactory::kIid) return static_cast<IClassFactory*>(this);
        return Object::QueryInterface(iid);
    }
    HRESULT CreateInstance(com::Ptr<com::Object>& object) override {
        if (users_)
            object = com::MakeObject<WebUsers>();
        else
            object = com::MakeObject<Manager>();
        return com::S_OK;
    }

  private:
    bool users_;
};

}  // namespace

extern "C" HRESULT DllRegisterServer() {
    const std::string module = com::ModulePathOf(static_cast<const void*>(&kClsidManager));
    if (HRESULT hr = com::RegisterServer(kClsidManager, "Store Manager", module, "Both");
        com::Failed(hr))
        return hr;
    if (HRESULT hr = com::RegisterServer(kClsidWebUsers, "Web Server Users", module, "Both");
        com::Failed(hr))
        return hr;
    return com::RegisterProgId(kProgId, "Store Manager", kClsidManager);
}

extern "C" HRESULT DllGetClassObject(const Guid* clsid, const Guid*, void** factory) {
    if (!clsid || (*clsid != kClsidManager && *clsid != kClsidWebUsers))
        return com::CLASS_E_CLASSNOTAVAILABLE;
    *factory = new Factory(*clsid == kClsidWebUsers);
    return com::S_OK;
}
