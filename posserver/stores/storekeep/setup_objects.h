#pragma once
// The value objects that carry a store's configuration between the store dialog, the store's
// creation and the commerce server's components, and the outside components' interfaces that
// storekeep calls. Texts are COM strings; a getter's string is the caller's to free.
#include <cstdint>

#include "com/com.h"
#include "com/custom_interface.h"
#include "msgresU/msgresU.h"

namespace storekeep {

using com::Bstr;
using com::HRESULT;

inline const com::Guid kLibidSetupObj = com::MakeGuid("{D09A8790-726D-4BD9-812E-0A79CB0AC8E1}");
inline const com::Guid kClsidMtilContext =
    com::MakeGuid("{C173D65F-41E2-4AF0-8B2D-906585FC3C87}");
inline const com::Guid kClsidStoreContext =
    com::MakeGuid("{BC39716F-9E59-457E-90EE-53674B31CAD3}");
// The category order-builder components register under.
inline const com::Guid kCatidSobComponent =
    com::MakeGuid("{FC175B7B-93BA-416F-A0F7-852CD3EF12B7}");

class ImTILContext {
  public:
    static const com::Guid kIid;
    virtual ~ImTILContext() = default;
    virtual HRESULT GetMainDir(Bstr* pMainDir) = 0;
    virtual HRESULT SetMainDir(const char16_t* mainDir) = 0;
    virtual HRESULT GetRealm(Bstr* pRealm) = 0;
    virtual HRESULT SetRealm(const char16_t* realm) = 0;
    virtual HRESULT GetmWebServer(Bstr* pListener) = 0;
    virtual HRESULT SetmWebServer(const char16_t* listener) = 0;
    virtual HRESULT GetTemplateDir(Bstr* pTemplateDir) = 0;
    virtual HRESULT SetTemplateDir(const char16_t* templateDir) = 0;
};
inline const com::Guid ImTILContext::kIid = com::MakeGuid("{5AA1ECF2-760F-4336-8A19-E1F733168F8C}");

class IStoreContext {
  public:
    static const com::Guid kIid;
    virtual ~IStoreContext() = default;
    virtual HRESULT GetAdministrator(Bstr* pAdministrator) = 0;
    virtual HRESULT SetAdministrator(const char16_t* administrator) = 0;
    virtual HRESULT GetNumCards(std::int32_t* pNumCards) = 0;
    // Copies at most *pNumCards labels into pCards and sets *pNumCards to the number copied.
    virtual HRESULT GetCards(std::int32_t* pNumCards, Bstr* pCards) = 0;
    virtual HRESULT SetCards(std::int32_t numCards, const char16_t* const* cards) = 0;
    virtual HRESULT AddCard(const char16_t* card) = 0;
    // S_FALSE when no label equals the text.
    virtual HRESULT RemoveCard(const char16_t* card) = 0;
    virtual HRESULT GetStoreType(std::int32_t* pStoreType) = 0;
    virtual HRESULT SetStoreType(std::int32_t storeType) = 0;
    virtual HRESULT GetDSNInfo(Bstr* pDSN, Bstr* pUID, Bstr* pPWD) = 0;
    virtual HRESULT SetDSN(const char16_t* dsn) = 0;
    virtual HRESULT SetUID(const char16_t* uid) = 0;
    virtual HRESULT SetPWD(const char16_t* pwd) = 0;
    virtual HRESULT SetAcquirerFile(const char16_t* acquirerFile) = 0;
    virtual HRESULT GetAcquirerFile(Bstr* pAcquirerFile) = 0;
    virtual HRESULT SetSOBComponent(const char16_t* sobComponent) = 0;
    virtual HRESULT GetSOBComponent(Bstr* psobComponent) = 0;
};
inline const com::Guid IStoreContext::kIid = com::MakeGuid("{92FFAA91-DC8D-4A9B-A5B1-FCC2130B40E1}");

// The commerce server's side.
class ImMerchantStoreContext {
  public:
    static const com::Guid kIid;
    virtual ~ImMerchantStoreContext() = default;
    virtual HRESULT GetStoreName(Bstr* pName) = 0;
};
inline const com::Guid ImMerchantStoreContext::kIid =
    com::MakeGuid("{6C0E7A51-3B1F-4C52-9E0D-1F2A7D5B8C31}");

class ImMerchantStoreManager {
  public:
    static const com::Guid kIid;
    virtual ~ImMerchantStoreManager() = default;
    virtual HRESULT GetStoreCount(std::int32_t* pCount) = 0;
    virtual HRESULT GetStoreContext(const char16_t* store, com::Ptr<com::Object>& context) = 0;
    // The installer's question: at most *count store names (COM strings, the caller's to free)
    // into names, *count set to how many; 0 on success.
    virtual HRESULT GetStoreNames(Bstr* names, std::int32_t* count) {
        (void)names;
        *count = 0;
        return com::E_NOTIMPL;
    }
};
inline const com::Guid ImMerchantStoreManager::kIid =
    com::MakeGuid("{D26465AD-0C2C-412E-BE23-132C45CD1B4B}");

// Asked before anything of a new store is written and after its database was set up; a
// non-zero answer refuses.
class IStoreCreation {
  public:
    static const com::Guid kIid;
    virtual ~IStoreCreation() = default;
    virtual std::int32_t BeforeCreate(const char16_t* store, ImTILContext* mtil,
                                      IStoreContext* context, ImMerchantStoreContext* merchant) = 0;
    virtual std::int32_t AfterCreate(const char16_t* store, ImTILContext* mtil,
                                     IStoreContext* context, ImMerchantStoreContext* merchant) = 0;
};
inline const com::Guid IStoreCreation::kIid = com::MakeGuid("{BAF5FDD1-C922-4492-935A-CB6068AF1F7F}");

class IStoreRemoval {
  public:
    static const com::Guid kIid;
    virtual ~IStoreRemoval() = default;
    virtual std::int32_t BeforeRemove(const char16_t* store, ImTILContext* mtil) = 0;
    virtual std::int32_t AfterRemove(const char16_t* store, ImTILContext* mtil) = 0;
};
inline const com::Guid IStoreRemoval::kIid = com::MakeGuid("{5713243A-2B39-406D-8CCB-7B2B2115020C}");

}  // namespace storekeep

// The server's exports, and the lifecycle's wide forms (texts UTF-16, capacities in units).
extern "C" {
com::HRESULT DllRegisterServer();
com::HRESULT DllUnregisterServer();
com::HRESULT DllGetClassObject(const com::Guid* clsid, const com::Guid* iid, void** factory);
com::HRESULT DllCanUnloadNow();

// The objects answer ImMerchantStoreManager, ImMerchantStoreContext, ImTILContext and
// IStoreContext; the last text is not used.
EStatus AddStore(const char16_t* store, com::Object* manager, com::Object* merchant,
                 com::Object* mtil, com::Object* context, int mode, const char16_t* unused);
EStatus StageStore(const char16_t* store, const char16_t* acquirer_file);
EStatus RemoveStore(const char16_t* store);
}
