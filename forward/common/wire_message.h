#pragma once
// The body of every request and reply on the transaction port: message type, transaction code,
// then a self-describing list of tagged 32-bit words and texts, all integers big-endian.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/frame.h"

namespace fwd {

// The text fields in member order, each with its wire id.
#define FWD_WIRE_TEXT_FIELDS(X)           \
    X(ResponseCode, 0)                    \
    X(ApprovalCode, 1)                    \
    X(AuthorizationResponseMessage, 2)    \
    X(TransactionDate, 3)                 \
    X(TransactionTime, 4)                 \
    X(MerchantNumber, 6)                  \
    X(StoreNumber, 7)                     \
    X(AccountNumber, 30)                  \
    X(ExpirationDate, 31)                 \
    X(Track1Data, 32)                     \
    X(Track2Data, 33)                     \
    X(AccountDataSource, 34)              \
    X(CardType, 37)                       \
    X(PurchaseAmount, 40)                 \
    X(TotalPurchaseAmount, 44)            \
    X(GroupID, 51)                        \
    X(DraftID, 65)                        \
    X(AddressVerificationField, 72)       \
    X(UserDefined1, 1000)                 \
    X(UserDefined2, 1001)                 \
    X(UserSequenceNumber, 1002)           \
    X(ParentSequenceNumber, 1004)         \
    X(AddressVerificationResultCode, 75)  \
    X(RetrievalReferenceNumber, 79)       \
    X(TransactionID, 80)                  \
    X(ValidationCode, 81)                 \
    X(CardHolderName, 82)                 \
    X(MultipleClearingSequenceNumber, 90) \
    X(MultipleClearingSequenceCount, 91)  \
    X(PurchaseIdentifier, 111)            \
    X(SequenceNumber, 1003)               \
    X(CardHolderIDCode, 17)               \
    X(AuthorizationSourceCode, 39)        \
    X(OptionalAmount, 45)                 \
    X(SubAccountNumber, 88)               \
    X(UserName, 2000)                     \
    X(SessionUsername, 2501)              \
    X(SessionPassword, 2502)

enum class WireField : int {
#define FWD_ENUM_ENTRY(name, id) k##name,
    FWD_WIRE_TEXT_FIELDS(FWD_ENUM_ENTRY)
#undef FWD_ENUM_ENTRY
};
inline constexpr std::size_t kWireFieldCount = 38;
static_assert(static_cast<std::size_t>(WireField::kSessionPassword) + 1 == kWireFieldCount);

struct WireFieldInfo {
    std::string_view name;
    std::int32_t id;
};
// Member order, as WireField counts.
const std::array<WireFieldInfo, kWireFieldCount>& WireFields();
// The field a wire id names, or -1 for an id that names none.
int TextFieldIndexOfId(std::int32_t id);
// The field of that name (as the accessors are named), or -1.
int TextFieldIndexOfName(std::string_view name);

// Message types, transaction codes and the reserved ids.
inline constexpr std::int32_t kMessageType25 = 250, kMessageType1 = 230;
inline constexpr std::int32_t kIdReturnStatus = 1005, kIdSessionId = 2500, kIdEnd = 99999;
inline constexpr std::int32_t kStatusNotSet = 99999, kNoSession = -1;

// One message, decoded; copied by value.
class CTransactionMessage {
  public:
    CTransactionMessage() { Reset(); }

    // Type 250, code 0, status not set, no session, every text empty.
    void Reset();

    void SetMessageType(std::int32_t v) { type_ = v; }
    std::int32_t GetMessageType() const { return type_; }
    void SetTransactionCode(std::int32_t v) { code_ = v; }
    std::int32_t GetTransactionCode() const { return code_; }
    void SetReturnStatus(std::int32_t v) { status_ = v; }
    std::int32_t GetReturnStatus() const { return status_; }
    void SetSessionId(std::int32_t v) { session_ = v; }
    std::int32_t GetSessionId() const { return session_; }

    void SetText(WireField f, std::string_view v) { texts_[Index(f)] = v; }
    const std::string& Text(WireField f) const { return texts_[Index(f)]; }
    void SetText(int index, std::string_view v) { texts_[static_cast<std::size_t>(index)] = v; }
    const std::string& Text(int index) const { return texts_[static_cast<std::size_t>(index)]; }

    // SetTrack2Data, GetTrack2Data, GetTrack2DataLength, CopyTrack2Data, and so for each field.
#define FWD_TEXT_ACCESSORS(name, id)                                                            \
    void Set##name(std::string_view v) { SetText(WireField::k##name, v); }                      \
    const char* Get##name() const { return Text(WireField::k##name).c_str(); }                  \
    int Get##name##Length() const { return static_cast<int>(Text(WireField::k##name).size()); } \
    void Copy##name(std::string& out) const { out = Text(WireField::k##name); }
    FWD_WIRE_TEXT_FIELDS(FWD_TEXT_ACCESSORS)
#undef FWD_TEXT_ACCESSORS

  private:
    static std::size_t Index(WireField f) { return static_cast<std::size_t>(f); }

    std::int32_t type_ = kMessageType25;
    std::int32_t code_ = 0;
    std::int32_t status_ = kStatusNotSet;
    std::int32_t session_ = kNoSession;
    std::array<std::string, kWireFieldCount> texts_;
};

// A message and its body bytes. Build a fresh packet for each message: parsing changes only what
// the body carries.
class CTransactionPacket : public CTransactionMessage {
  public:
    // The bytes Serialize will write; 0 for a message with code 0 and no text, which has no body.
    std::int32_t ComputeSize() const;
    // Builds the body and keeps it; its length, or 0 when there is none to build.
    std::int32_t Serialize();
    std::int32_t SerializeFrom(const CTransactionMessage& message);

    void SetBuffer(std::span<const std::uint8_t> bytes);
    const Bytes& GetBuffer() const { return body_; }

    // Decodes the held body (no body: Reset). Pairs may come in any order; unknown ids are
    // skipped. A body cut short stops the parse there and keeps what was read: false then, true
    // when the end id was reached.
    bool Parse();
    bool ParseBuffer(std::span<const std::uint8_t> bytes);
    bool ParseInto(std::span<const std::uint8_t> bytes, CTransactionMessage& message);

  private:
    Bytes body_;
};

}  // namespace fwd
