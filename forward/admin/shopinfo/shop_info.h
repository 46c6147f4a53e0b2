#pragma once
// Scripts' access to the machine's store list and the stores' logon settings: a list object, a
// carrier of one store's values and a logon object. Values live in the objects; the registry is
// read and written only by Load, Save and DeleteStore.
#include <cstdint>
#include <span>
#include <string>

#include "com/com.h"
#include "common/store_information.h"

namespace shopinfo {

struct ShopInfoModule {};

inline const com::Guid CLSID_StoreInfoList = com::MakeGuid("{33F3D2D1-D7C4-4A3B-B0F4-6349B652D4AC}");
inline const com::Guid CLSID_StoreInfo = com::MakeGuid("{3BC1BA50-5ABD-4862-AC3F-7E484FEBEA43}");
inline const com::Guid CLSID_StoreLogonInfo =
    com::MakeGuid("{E64D8757-A83C-4FFD-A8F6-27D71AAE8EEC}");

// One store's five values, nothing else.
class CStoreInfo : public com::Object,
                   public com::TableDispatch,
                   private com::ModuleUsage<ShopInfoModule> {
  public:
    // The object itself answers its class identifier, so the list knows its own carriers.
    static const com::Guid kIid;
    void* QueryInterface(const com::Guid& iid) override;
    com::HRESULT InvokeById(std::int32_t dispid, com::DispatchKind kind,
                            std::vector<com::Variant>& args, com::Variant* result) override;

    std::string store_name, merchant_number, store_number, server_address;
    std::int32_t server_port = 0;

  protected:
    std::span<const com::DispatchMember> Members() const override;
};
inline const com::Guid CStoreInfo::kIid = CLSID_StoreInfo;

class CStoreInfoList : public com::Object,
                       public com::TableDispatch,
                       private com::ModuleUsage<ShopInfoModule> {
  public:
    void* QueryInterface(const com::Guid& iid) override;
    com::HRESULT InvokeById(std::int32_t dispid, com::DispatchKind kind,
                            std::vector<com::Variant>& args, com::Variant* result) override;

    std::int32_t GetNumberOfStores() const { return static_cast<std::int32_t>(map_.GetCount()); }
    bool Load();
    bool Save();
    std::string GetNextStoreName(std::int32_t index);
    bool GetStoreInfo(const std::string& name, com::Object* info);
    bool DeleteStore(const std::string& name);
    bool AddStore(com::Object* info);

  protected:
    std::span<const com::DispatchMember> Members() const override;

  private:
    fwd::CStoreInformationMap map_;
    // How far the walk has gone, counted rather than held as a position: adding or loading may
    // rearrange the map, which must not leave the walk pointing into freed entries.
    std::size_t next_ = 0;
    bool walking_ = false;
};

class CStoreLogonInfo : public com::Object,
                        public com::TableDispatch,
                        private com::ModuleUsage<ShopInfoModule> {
  public:
    void* QueryInterface(const com::Guid& iid) override;
    com::HRESULT InvokeById(std::int32_t dispid, com::DispatchKind kind,
                            std::vector<com::Variant>& args, com::Variant* result) override;

    bool Load(const std::string& store_name);
    bool Save();

    std::string username, password, store_name;
    std::int32_t session_id = -1;
    bool automatic_logon = false;

  protected:
    std::span<const com::DispatchMember> Members() const override;
};

}  // namespace shopinfo
