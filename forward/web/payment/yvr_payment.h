#pragma once
// The payment object scripts and web pages use: properties that mirror the wire message's
// fields, one Execute method per transaction, each a request and its reply over a connection of
// its own to the server of the store StoreName names. Texts are the platform's automation texts;
// the wire carries them as Windows-1252.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "com/com.h"

namespace yvr {

struct PaymentModule {};

inline const com::Guid CLSID_YVRPayment = com::MakeGuid("{C24558C7-F3A4-407F-9AC5-EF18A91F11EE}");
inline const com::Guid IID_IYVRPayment = com::MakeGuid("{7C43746B-7DE8-44B1-852D-6647B83E9340}");
inline const com::Guid LIBID_PAYMENTLib = com::MakeGuid("{9C17E100-7166-45DE-B422-F043FE83567E}");

// Dispatch ids of the members that are not properties.
inline constexpr std::int32_t kFirstExecute = 37, kGetReturnStatusMessage = 47,
                              kResetValues = 48, kBeginSession = 52, kEndSession = 53;

class CYVRPayment : public com::Object,
                    public com::TableDispatch,
                    private com::ModuleUsage<PaymentModule> {
  public:
    CYVRPayment();
    void* QueryInterface(const com::Guid& iid) override;
    com::HRESULT InvokeById(std::int32_t dispid, com::DispatchKind kind,
                            std::vector<com::Variant>& args, com::Variant* result) override;

    // One exchange with the method's transaction code: 0, a negative status of the connection
    // or the server's status. Properties change only on a reply with status 0.
    std::int32_t Execute(std::int32_t code);
    void ResetValues();

  protected:
    std::span<const com::DispatchMember> Members() const override;

  private:
    com::HRESULT Get(std::int32_t dispid, com::Variant& out) const;
    com::HRESULT Put(std::int32_t dispid, const com::Variant& value);

    // By dispatch id (index 0 unused): the texts (null until set), the dates, numbers, amounts.
    std::array<std::optional<std::string>, 52> texts_;
    std::optional<com::Date> date_, time_;
    std::int32_t month_ = -1, year_ = -1, session_ = -1;
    std::array<com::Currency, 3> amounts_{};
};

// The transaction code of an Execute method's dispatch id (37-46, 52, 53), or -1.
std::int32_t TransactionCodeOf(std::int32_t dispid);

}  // namespace yvr
