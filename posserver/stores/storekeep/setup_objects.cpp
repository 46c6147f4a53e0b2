#include "storekeep/setup_objects.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <tuple>
#include <vector>

#include "com/registration.h"
#include "registry/registry.h"
#include "storekeep/storekeep.h"

namespace storekeep {
namespace {

using com::Guid;
using com::Object;
using com::Ptr;

std::atomic<long> g_objects{0};

// Hands out a copy the caller frees; a failed allocation is the caller's E_OUTOFMEMORY.
HRESULT Out(const std::u16string& text, Bstr* out) {
    if (!out) return com::E_POINTER;
    *out = com::SysAllocString(text);
    return *out ? com::S_OK : com::E_OUTOFMEMORY;
}
HRESULT In(const char16_t* text, std::u16string& field) {
    field = std::u16string(com::BstrView(text));
    return com::S_OK;
}

class Counted : public Object {
  public:
    Counted() { ++g_objects; }
    ~Counted() override { --g_objects; }
};

class MtilContext final : public Counted, public ImTILContext {
  public:
    void* QueryInterface(const Guid& iid) override {
        if (iid == ImTILContext::kIid) return static_cast<ImTILContext*>(this);
        return Object::QueryInterface(iid);
    }
    HRESULT GetMainDir(Bstr* p) override { return Out(main_dir_, p); }
    HRESULT SetMainDir(const char16_t* v) override { return In(v, main_dir_); }
    HRESULT GetRealm(Bstr* p) override { return Out(realm_, p); }
    HRESULT SetRealm(const char16_t* v) override { return In(v, realm_); }
    HRESULT GetmWebServer(Bstr* p) override { return Out(listener_, p); }
    HRESULT SetmWebServer(const char16_t* v) override { return In(v, listener_); }
    HRESULT GetTemplateDir(Bstr* p) override { return Out(template_dir_, p); }
    HRESULT SetTemplateDir(const char16_t* v) override { return In(v, template_dir_); }

  private:
    std::u16string main_dir_, realm_, listener_, template_dir_;
};

class StoreContext final : public Counted, public IStoreContext {
  public:
    void* QueryInterface(const Guid& iid) override {
        if (iid == IStoreContext::kIid) return static_cast<IStoreContext*>(this);
        return Object::QueryInterface(iid);
    }
    HRESULT GetAdministrator(Bstr* p) override { return Out(administrator_, p); }
    HRESULT SetAdministrator(const char16_t* v) override { return In(v, administrator_); }
    HRESULT GetNumCards(std::int32_t* p) override {
        if (!p) return com::E_POINTER;
        *p = static_cast<std::int32_t>(cards_.size());
        return com::S_OK;
    }
    HRESULT GetCards(std::int32_t* count, Bstr* cards) override {
        if (!count) return com::E_POINTER;
        const std::size_t n = std::min<std::size_t>(std::max(*count, 0), cards_.size());
        if (n > 0 && !cards) return com::E_POINTER;
        for (std::size_t i = 0; i < n; ++i) cards[i] = com::SysAllocString(cards_[i]);
        *count = static_cast<std::int32_t>(n);
        return com::S_OK;
    }
    HRESULT SetCards(std::int32_t count, const char16_t* const* cards) override {
        cards_.clear();
        for (std::int32_t i = 0; cards && i < count; ++i) {
            cards_.emplace_back(com::BstrView(cards[i]));
        }
        return com::S_OK;
    }
    HRESULT AddCard(const char16_t* card) override {
        cards_.emplace_back(com::BstrView(card));
        return com::S_OK;
    }
    HRESULT RemoveCard(const char16_t* card) override {
        for (auto it = cards_.begin(); it != cards_.end(); ++it) {
            if (*it == com::BstrView(card)) {
                cards_.erase(it);
                return com::S_OK;
            }
        }
        return com::S_FALSE;
    }
    HRESULT GetStoreType(std::int32_t* p) override {
        if (!p) return com::E_POINTER;
        *p = store_type_;
        return com::S_OK;
    }
    HRESULT SetStoreType(std::int32_t v) override {
        store_type_ = v;
        return com::S_OK;
    }
    HRESULT GetDSNInfo(Bstr* dsn, Bstr* uid, Bstr* pwd) override {
        for (HRESULT hr : {Out(dsn_, dsn), Out(uid_, uid), Out(pwd_, pwd)}) {
            if (com::Failed(hr)) return hr;
        }
        return com::S_OK;
    }
    HRESULT SetDSN(const char16_t* v) override { return In(v, dsn_); }
    HRESULT SetUID(const char16_t* v) override { return In(v, uid_); }
    HRESULT SetPWD(const char16_t* v) override { return In(v, pwd_); }
    HRESULT SetAcquirerFile(const char16_t* v) override { return In(v, acquirer_file_); }
    HRESULT GetAcquirerFile(Bstr* p) override { return Out(acquirer_file_, p); }
    HRESULT SetSOBComponent(const char16_t* v) override { return In(v, sob_); }
    HRESULT GetSOBComponent(Bstr* p) override { return Out(sob_, p); }

  private:
    std::u16string administrator_, dsn_, uid_, pwd_, acquirer_file_, sob_;
    std::vector<std::u16string> cards_;
    std::int32_t store_type_ = 0;
};

template <typename T>
class Factory final : public Object, public com::IClassFactory {
  public:
    void* QueryInterface(const Guid& iid) override {
        if (iid == com::IClassFactory::kIid) return static_cast<com::IClassFactory*>(this);
        return Object::QueryInterface(iid);
    }
    HRESULT CreateInstance(Ptr<Object>& object) override {
        object = com::MakeObject<T>();
        return com::S_OK;
    }
};

struct ClassEntry {
    const Guid* clsid;
    const char* description;
    const char* prog_id;
    const char* independent;
    Ptr<Object> (*factory)();
};

const ClassEntry kClasses[] = {
    {&kClsidMtilContext, "mTILContext Class", "Setupobj.mTILContext.1", "Setupobj.mTILContext",
     [] { return Ptr<Object>(com::MakeObject<Factory<MtilContext>>()); }},
    {&kClsidStoreContext, "StoreContext Class", "Setupobj.StoreContext.1", "Setupobj.StoreContext",
     [] { return Ptr<Object>(com::MakeObject<Factory<StoreContext>>()); }},
};

std::mutex g_factory_mutex;
Ptr<Object> g_factories[std::size(kClasses)];

}  // namespace

Ptr<Object> CreateMtilContext() { return com::MakeObject<MtilContext>(); }

}  // namespace storekeep

using namespace storekeep;

extern "C" com::HRESULT DllRegisterServer() {
    const std::string module = com::ModulePathOf(static_cast<const void*>(kClasses));
    for (const ClassEntry& c : kClasses) {
        const std::string clsid = com::ToString(*c.clsid), key = "CLSID\\" + clsid;
        for (auto [k, name, value] :
             {std::tuple<std::string, const char*, std::string>{c.prog_id, "", c.description},
              {std::string(c.prog_id) + "\\CLSID", "", clsid},
              {c.independent, "", c.description},
              {std::string(c.independent) + "\\CLSID", "", clsid},
              {std::string(c.independent) + "\\CurVer", "", c.prog_id},
              {key, "", c.description},
              {key + "\\ProgID", "", c.prog_id},
              {key + "\\VersionIndependentProgID", "", c.independent},
              {key + "\\InprocServer32", "", module},
              {key + "\\InprocServer32", "ThreadingModel", "Both"}}) {
            if (com::Failed(com::WriteClassValue(k, name, value))) {
                return com::HResultFromWin32(5);  // access denied
            }
        }
    }
    std::string library = module;
    return com::RegisterTypeLib(kLibidSetupObj, "1.0", "setupobj 1.0 Type Library", library);
}

extern "C" com::HRESULT DllUnregisterServer() {
    for (const ClassEntry& c : kClasses) {
        for (std::string key : {std::string(c.prog_id), std::string(c.independent),
                                "CLSID\\" + com::ToString(*c.clsid)}) {
            const std::string full = std::string(com::kClassesRoot) + "\\" + key;
            if (registry::key_exists(registry::Hive::LocalMachine, full)) {
                DeleteRegistryTree(full);
            }
        }
    }
    return com::S_OK;
}

extern "C" com::HRESULT DllGetClassObject(const com::Guid* clsid, const com::Guid* iid,
                                          void** factory) {
    if (!clsid || !factory) return com::E_POINTER;
    *factory = nullptr;
    for (std::size_t i = 0; i < std::size(kClasses); ++i) {
        if (*kClasses[i].clsid != *clsid) continue;
        std::lock_guard lock(g_factory_mutex);
        if (!g_factories[i]) g_factories[i] = kClasses[i].factory();
        if (iid && *iid != com::IClassFactory::kIid && *iid != com::IID_IUnknown) {
            return com::E_NOINTERFACE;
        }
        g_factories[i]->AddRef();
        *factory = g_factories[i].get();
        return com::S_OK;
    }
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" com::HRESULT DllCanUnloadNow() {
    return g_objects == 0 ? com::S_OK : com::S_FALSE;
}
