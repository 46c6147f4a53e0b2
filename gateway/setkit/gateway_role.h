#pragma once
// The payment gateway's side of the kit: it opens what a merchant sends a gateway (AuthReq,
// CapReq, BatchAdminReq), checks the merchant's signature to the gateway's trust and answers
// each, signed by the gateway and enveloped for the merchant's key-exchange certificate.
//
// What the gateway remembers between messages (the authorizations it issued, the batches open
// and its own batch numbers) is kept behind GatewayBook, so a test gateway can keep it in memory
// and an acquirer program in its own tables.
//
// The payment instruction the cardholder envelopes for the gateway is the module's PIData
// (PaymentInstruction makes it). The card number is read here and goes no further: it is in no
// answer, outcome or log.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "setkit/setkit.h"

namespace setkit {

// What the gateway signs and opens with, and whom it trusts. Keys are PKCS #8 DER, certificates
// DER.
struct GatewayIdentity {
    std::vector<std::uint8_t> signature_key;
    // The signature certificate first, the CAs above it after; all travel in its signed data.
    std::vector<std::vector<std::uint8_t>> certificates;
    // What merchants envelope for: the AuthReq, the payment instruction, CapReq, BatchAdminReq.
    std::vector<std::uint8_t> exchange_key, exchange_certificate;
    // The CAs a merchant's or cardholder's chain is judged against; it must end at a
    // self-signed one of them.
    std::vector<std::vector<std::uint8_t>> trust;
    // The merchants' key-exchange certificates; an answer goes to the one with its signer's
    // subject.
    std::vector<std::vector<std::uint8_t>> merchants;
};

// An authorization the gateway approved, as a capture names it.
struct IssuedAuthorization {
    SetId lid_c, lid_m, xid, auth_rrpid;
    std::string language;
    std::uint16_t currency = 0;
    std::uint32_t amount = 0;  // the amount authorized
    std::int16_t exponent = 0;
    std::string approval_code;
};

// A merchant's batch: its merchant id and the batch number the merchant gave it.
struct BatchKey {
    std::string merchant_id;
    std::int32_t batch_id = 0;
};

enum class BookResult {
    kDone,    // done, or found
    kNo,      // not found; for OpenBatch already open, for CloseBatch none open
    kFailed,  // the store failed
};

// What the gateway remembers. One book may serve one role at a time; the role makes no calls
// from more than one thread unless the caller does. An approved AuthReq is remembered; a CapReq
// naming an open batch of its merchant goes under that batch's number, any other capture under
// a new number; a batch opened takes a new number.
class GatewayBook {
  public:
    virtual ~GatewayBook() = default;
    virtual BookResult RememberAuthorization(const IssuedAuthorization& authorization) = 0;
    virtual BookResult FindAuthorization(const SetId& auth_rrpid,
                                         IssuedAuthorization& authorization) = 0;
    // Opens the batch under the gateway's batch number `number`.
    virtual BookResult OpenBatch(const BatchKey& batch, std::int32_t number) = 0;
    // The gateway's number of an open batch.
    virtual BookResult FindBatch(const BatchKey& batch, std::int32_t& number) = 0;
    virtual BookResult CloseBatch(const BatchKey& batch) = 0;
    // A new batch number of the gateway's own, never 0.
    virtual BookResult NextBatchNumber(std::int32_t& number) = 0;
};

// A book in memory, for test gateways.
class MemoryGatewayBook : public GatewayBook {
  public:
    BookResult RememberAuthorization(const IssuedAuthorization& authorization) override;
    BookResult FindAuthorization(const SetId& auth_rrpid,
                                 IssuedAuthorization& authorization) override;
    BookResult OpenBatch(const BatchKey& batch, std::int32_t number) override;
    BookResult FindBatch(const BatchKey& batch, std::int32_t& number) override;
    BookResult CloseBatch(const BatchKey& batch) override;
    BookResult NextBatchNumber(std::int32_t& number) override;

  private:
    std::vector<IssuedAuthorization> authorizations_;
    struct OpenBatchEntry {
        BatchKey key;
        std::int32_t number;
    };
    std::vector<OpenBatchEntry> batches_;
    std::int32_t last_number_ = 0;
};

// How the gateway answers.
struct GatewayOptions {
    // Sent with every approval; any length is sent as it is (a merchant may refuse one).
    std::string approval_code = "123456";
    // Every CapRes after the first carries the RRPID of the first CapRes, as a replayed answer.
    bool repeat_cap_rrpid = false;
    // When not 0, every BatchAdminRes carries this error and changes no batch.
    std::int32_t batch_error = 0;
};

// SET error codes the gateway's Error messages carry.
inline constexpr std::int32_t kSetErrorUnspecified = 1, kSetErrorNotSupported = 2,
                              kSetErrorDecoding = 3, kSetErrorMissingCertificate = 7,
                              kSetErrorSignature = 8, kSetErrorUnknownRRPID = 19;
// AuthRes codes: 0 approved; a PAN ending in an even digit is declined.
inline constexpr std::int32_t kAuthApproved = 0, kAuthDeclined = 2, kAuthAmountError = 5;
// CapRes code for a capture of an authorization this gateway did not issue.
inline constexpr std::int32_t kCaptureUnknownAuthorization = 1;
// BatchAdminRes errors: a batch opened twice, closed while not open, an operation other than
// open and close.
inline constexpr std::int32_t kBatchAlreadyOpen = 1, kBatchNotOpen = 2, kBatchUnsupported = 3;

// What one Answer did, for tests and the caller's log (never a card number).
struct GatewayOutcome {
    int kind = 0;                // the message's kind, 0 when its wrapper did not decode
    int answer_kind = 0;         // what was answered (kAuthRes ..., kError), 0 for nothing
    std::int32_t error = 0;      // the Error's SET code when refused
    std::int32_t code = 0;       // the auth code, capture code or batch error answered
    std::int32_t batch_number = 0;  // a CapRes's or an opened batch's gateway number
    std::string reason;          // why it was refused
};

class GatewayRole {
  public:
    GatewayRole(const GatewayIdentity& identity, GatewayBook& book)
        : identity_(identity), book_(book) {}

    // Answers one wrapped message from a merchant: true with the wrapped answer in
    // `wrapped_out` (an AuthRes, CapRes or BatchAdminRes, or an Error when the message is
    // refused); false with `wrapped_out` empty when there is nothing to answer (not a wrapper).
    bool Answer(std::span<const std::uint8_t> wrapped_in, std::vector<std::uint8_t>& wrapped_out,
                const GatewayOptions& options, GatewayOutcome* outcome = nullptr);

  private:
    const GatewayIdentity& identity_;
    GatewayBook& book_;
    SetId first_cap_rrpid_;
};

// The payment instruction of a card, as a cardholder puts it in CardholderPurchase::pi_data:
// the DER PIData of the account number, its expiry (YYYYMM) and the amount the cardholder
// agrees to, with a fresh secret and nonce. Empty when the account number is not 12 to 19
// digits or the expiry not a month. It holds the account number: wipe it after use.
std::vector<std::uint8_t> PaymentInstruction(const std::string& pan, const std::string& expiry,
                                             std::uint16_t currency, std::uint32_t amount,
                                             std::int16_t exponent);
// What the gateway reads of a payment instruction; the account number is wiped when it goes.
struct CardInstruction {
    std::string pan, expiry;
    std::uint16_t currency = 0;
    std::uint32_t amount = 0;
    std::int16_t exponent = 0;
    CardInstruction() = default;
    CardInstruction(const CardInstruction&) = delete;
    CardInstruction& operator=(const CardInstruction&) = delete;
    ~CardInstruction();
};
// False when `der` is not a payment instruction PaymentInstruction could have made.
bool ReadPaymentInstruction(std::span<const std::uint8_t> der, CardInstruction& instruction);

// Decodes the body of a message the gateway reads (AuthReq with its payment instruction,
// CapReq, BatchAdminReq) before any key is used: 0, SE_ASN1Decoding, SE_Memory, or
// SE_Unimplemented for another kind.
int DecodeGatewayBody(Pool* pool, int kind, std::span<const std::uint8_t> body);

}  // namespace setkit
