#pragma once
// The pipeline component that authorizes an order's card payment through the store-and-forward
// server: it reads the card and total from the order form, sends an authorization (or a
// purchase) for its store, logging on first when the store's logon settings ask for it, and
// writes the outcome into the order or an error into its purchase errors.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "com/com.h"
#include "common/wire_message.h"
#include "pipeline/pipeline.h"

namespace fwd {
class CServerConnections;
class CStoreLogonSettings;
}  // namespace fwd

namespace yvauth {

struct AuthModule {};

inline const com::Guid CLSID_PaymentCCAuth = com::MakeGuid("{244BE45E-4822-460C-BD17-C18A3BBAC9FA}");
inline const com::Guid CLSID_PaymentCCAuthPpg =
    com::MakeGuid("{4D2D8951-09F2-45D2-B0AA-57F7C33E2634}");
inline const com::Guid DIID_PaymentCCAuth = com::MakeGuid("{046AD638-3415-4C01-B75F-F797FB7CE8F4}");
inline const com::Guid CATID_PipelineA = com::MakeGuid("{BFEB6C97-DA5D-4415-A5F7-03C07FFCC0F0}");
inline const com::Guid CATID_PipelineB = com::MakeGuid("{E6814279-46F0-418D-8163-6C55A73170C2}");

// The site's message name for a status, and the error level it gives.
struct StatusError {
    const char* name;
    std::int32_t level;
};
StatusError ErrorOfStatus(std::int32_t status);

class CPaymentCCAuth : public com::Object,
                       public com::TableDispatch,
                       public pipeline::IPipelineComponent,
                       public com::IPersistStreamInit,
                       public com::ISpecifyPropertyPages,
                       private com::ModuleUsage<AuthModule> {
  public:
    CPaymentCCAuth();
    void* QueryInterface(const com::Guid& iid) override;

    com::HRESULT InvokeById(std::int32_t dispid, com::DispatchKind kind,
                            std::vector<com::Variant>& args, com::Variant* result) override;

    com::HRESULT Execute(com::Object* order, com::Object* context, std::int32_t flags,
                         std::int32_t* errorLevel) override;
    com::HRESULT EnableDesign(bool) override { return com::S_OK; }

    com::HRESULT GetClassID(com::Guid& clsid) override;
    com::HRESULT IsDirty() override { return modified_ ? com::S_OK : com::S_FALSE; }
    com::HRESULT Load(com::Object* stream) override;
    com::HRESULT Save(com::Object* stream, bool clearDirty) override;
    com::HRESULT GetSizeMax(std::uint64_t* size) override;
    com::HRESULT InitNew() override;

    com::HRESULT GetPages(std::vector<com::Guid>& pages) override;

    const std::string& store_name() const { return store_name_; }
    bool authorize_only() const { return authorize_only_; }

  protected:
    std::span<const com::DispatchMember> Members() const override;

  private:
    // The session start for the store: 0 with the message's session id set and saved, or the
    // status.
    std::int32_t LogOn(fwd::CStoreLogonSettings& logon, fwd::CTransactionMessage& message);

    std::string store_name_;
    bool authorize_only_ = true;
    bool modified_ = false;
};

}  // namespace yvauth
