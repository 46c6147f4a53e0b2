#pragma once
// The web store's object that starts a SET purchase: CommsWithJlt registers the order with the
// merchant service (its LID-M, then the order information), GenerateWakeup writes the shopper's
// wake-up file that the wallet is handed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "com/com.h"
#include "web_common.h"

class CMessage;
class JwLog;

namespace commercelink {

struct CommerceLinkModule {};

inline const com::Guid CLSID_CommerceLink1 =
    com::MakeGuid("{8ED93A35-270C-4FD1-8F99-F92163CAAD1E}");
inline constexpr char kProgId[] = "CommerceLink1.CommerceLink1.1";
inline constexpr char kVersionIndependentProgId[] = "CommerceLink1.CommerceLink1";
inline constexpr const char* kKey = jltweb::kComponentKey;
// Each message is built in a buffer of this size.
inline constexpr std::size_t kBufferSize = 10000;

// Two digits per byte, either case; nothing for an odd length or another character.
std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view text);

class CCommerceLink1 : public com::Object,
                       public com::TableDispatch,
                       private com::ModuleUsage<CommerceLinkModule> {
  public:
    void* QueryInterface(const com::Guid& iid) override;
    com::HRESULT InvokeById(std::int32_t dispid, com::DispatchKind kind,
                            std::vector<com::Variant>& args, com::Variant* result) override;

    // The error flags: 0 when every step succeeded.
    short CommsWithJlt();
    short GenerateWakeup();

    std::string brand, language, terminal_id, service_url, diagnostic_url, cancel_url,
        failure_url, success_url, query_url, response_url, set_url, shopper_id, merchant_id,
        order_id, order_desc;
    std::int32_t exponent = 0, currency = 0, amount = 0;

    // What CommsWithJlt left for GenerateWakeup.
    std::string description;
    std::string lid_m_text;

  protected:
    std::span<const com::DispatchMember> Members() const override;

  private:
    // One message out and its reply in; false after logging why.
    bool Exchange(JwLog& log, CMessage& request, CMessage& reply);
    std::string PurchaseAmount() const;
};

}  // namespace commercelink
