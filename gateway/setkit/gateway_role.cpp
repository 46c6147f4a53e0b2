// The gateway's side of an authorization, a capture and a batch request: each is opened with the
// gateway's key-exchange key, the merchant's signature judged to the gateway's trust, and the
// answer signed by the gateway and enveloped for that merchant.
#include "setkit/gateway_role.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "asn1/asn1_coder.h"
#include "asn1/der_engine.h"
#include "asn1/set_module.h"
#include "setkit/kit_internal.h"

namespace setkit {

namespace {

using namespace internal;

// Wipes a buffer that held card data however its scope is left.
struct Wiped {
    std::vector<std::uint8_t>& bytes;
    ~Wiped() {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

std::string Text(const TVKLOctets& octets) {
    return octets.value ? std::string(reinterpret_cast<const char*>(octets.value), octets.length)
                        : std::string();
}

// What one call works with: the message's header and pool, and where the answer goes.
struct Call {
    const GatewayIdentity& identity;
    Pool* pool;
    const WrapperHeader& header;
    std::vector<std::uint8_t>& out;
    GatewayOutcome& outcome;

    // An Error answering the message; true, as there is an answer.
    bool Refuse(std::int32_t code, std::string reason) {
        outcome.error = code;
        outcome.reason = std::move(reason);
        std::vector<std::uint8_t> body;
        out.clear();
        if (!EncodeError(code, {}, body) || !EncodeWrapper(header, kError, body, out)) {
            out.clear();
            return false;
        }
        outcome.answer_kind = kError;
        return true;
    }

    std::vector<std::span<const std::uint8_t>> Certificates() const {
        std::vector<std::span<const std::uint8_t>> certificates;
        for (const auto& c : identity.certificates) certificates.emplace_back(c);
        return certificates;
    }

    // The merchant's data signed and enveloped for the gateway: 0 with `data_der` and the
    // merchant's key-exchange certificate, or the SET error code with `reason`.
    std::int32_t OpenSigned(std::span<const std::uint8_t> enveloped, const TVKLOID& content_type,
                            std::vector<std::uint8_t>& data_der,
                            const std::vector<std::uint8_t>*& merchant, std::string& reason) {
        std::vector<std::uint8_t> signed_data, signer;
        if (OpenEnvelope(identity.exchange_key, identity.exchange_certificate, enveloped,
                         content_type, signed_data) != kOk) {
            reason = "not enveloped for this gateway";
            return kSetErrorDecoding;
        }
        if (VerifySignedDataTo(identity.trust, signed_data, content_type, data_der, {}, &signer) !=
            kOk) {
            reason = "merchant's signature not trusted";
            return kSetErrorSignature;
        }
        merchant = nullptr;
        for (const auto& candidate : identity.merchants)
            if (SameSubject(candidate, signer)) merchant = &candidate;
        if (!merchant) {
            reason = "no key-exchange certificate for the signer";
            return kSetErrorMissingCertificate;
        }
        return 0;
    }

    // A sealed body of `choice` (CapReq, BatchAdminReq) opened and its data decoded as `pdu`.
    template <typename T>
    std::int32_t OpenSealed(std::span<const std::uint8_t> body, int choice,
                            const TVKLOID& content_type, EVKLPdu pdu, T*& data,
                            const std::vector<std::uint8_t>*& merchant, std::string& reason) {
        TVKLSealedBody* sealed = nullptr;
        std::vector<std::uint8_t> data_der;
        if (DecodeInto(pool, VKLMessageBodyType(choice), body, sealed) != kOk) {
            reason = "not a sealed body";
            return kSetErrorDecoding;
        }
        if (const std::int32_t e = OpenSigned(Span(sealed->tbe), content_type, data_der, merchant,
                                              reason))
            return e;
        if (DecodeInto(pool, VKLPduType(pdu), data_der, data) != kOk) {
            reason = "data not decoded";
            return kSetErrorDecoding;
        }
        return 0;
    }

    bool Wrap(int kind, const SetId& lid_c, const SetId& lid_m, const SetId& xid,
              const SetId& rrpid, const std::vector<std::uint8_t>& body) {
        WrapperHeader answer;
        answer.lid_c = lid_c;
        answer.lid_m = lid_m;
        answer.xid = xid;
        answer.rrpid = rrpid;
        if (!EncodeWrapper(answer, kind, body, out)) {
            out.clear();
            return Refuse(kSetErrorUnspecified, "answer not encoded");
        }
        outcome.answer_kind = kind;
        return true;
    }
};

bool AnswerAuthReq(Call& call, GatewayBook& book, const GatewayOptions& options,
                   std::span<const std::uint8_t> body) {
    TVKLAuthReq* request = nullptr;
    if (DecodeInto(call.pool, VKLMessageBodyType(6), body, request) != kOk)
        return call.Refuse(kSetErrorDecoding, "AuthReq");
    std::vector<std::uint8_t> data_der;
    const std::vector<std::uint8_t>* merchant = nullptr;
    std::string reason;
    if (const std::int32_t e = call.OpenSigned(Span(request->authReqTBE),
                                               VKLASN_id_set_content_AuthReqTBS, data_der,
                                               merchant, reason))
        return call.Refuse(e, "AuthReq: " + reason);
    TVKLAuthReqData* data = nullptr;
    TVKLPIDualSigned* pi = nullptr;
    if (DecodeInto(call.pool, VKLPduType(eVKLPdu_AuthReqData), data_der, data) != kOk ||
        DecodeInto(call.pool, VKLPduType(eVKLPdu_PIDualSigned), Span(request->pi), pi) != kOk)
        return call.Refuse(kSetErrorDecoding, "AuthReqData");

    // The payment instruction: only the gateway opens it, and the cardholder's dual signature
    // must cover it and the merchant's AuthReqData name it.
    std::vector<std::uint8_t> pi_data, tbs_der;
    Wiped wipe_pi{pi_data};
    if (OpenEnvelope(call.identity.exchange_key, call.identity.exchange_certificate,
                     Span(pi->exPIData), VKLASN_id_set_content_PIData, pi_data) != kOk)
        return call.Refuse(kSetErrorDecoding, "PI: not enveloped for this gateway");
    if (VerifySignedDataTo(call.identity.trust, Span(pi->piSignature),
                           VKLASN_id_set_content_PI_TBS, tbs_der) != kOk)
        return call.Refuse(kSetErrorSignature, "PI: cardholder's signature not trusted");
    TVKLPI_TBS* tbs = nullptr;
    if (DecodeInto(call.pool, VKLPduType(eVKLPdu_PI_TBS), tbs_der, tbs) != kOk)
        return call.Refuse(kSetErrorDecoding, "PI-TBS");
    if (!Same(DigestedData(VKLASN_id_set_content_PIData, pi_data), Span(tbs->hPIData)) ||
        !Same(Span(tbs->hPIData), Span(data->hPIData)))
        return call.Refuse(kSetErrorSignature, "PI: digest mismatch");
    CardInstruction instruction;
    if (!ReadPaymentInstruction(pi_data, instruction))
        return call.Refuse(kSetErrorDecoding, "PI: not a payment instruction");

    const TVKLCurrencyAmount& asked = data->authReqAmt;
    std::int32_t code = (instruction.pan.back() - '0') % 2 == 1 ? kAuthApproved : kAuthDeclined;
    // The merchant may ask no other amount than the one the cardholder agreed to.
    if (code == kAuthApproved &&
        (static_cast<std::int64_t>(instruction.amount) != asked.amount ||
         instruction.currency != asked.currency || instruction.exponent != asked.amtExp10))
        code = kAuthAmountError;

    GatewayAuthorization answer;
    CopyId(data->transIDs.localID_C, answer.lid_c);
    CopyId(data->transIDs.localID_M, answer.lid_m);
    CopyId(data->transIDs.xID, answer.xid);
    CopyId(data->authRRPID, answer.auth_rrpid);
    answer.language = Text(data->transIDs.language);
    answer.auth_code = code;
    answer.currency = static_cast<std::uint16_t>(data->authReqAmt.currency);
    answer.exponent = static_cast<std::int16_t>(data->authReqAmt.amtExp10);
    answer.amount =
        code == kAuthApproved ? static_cast<std::uint32_t>(std::max(0, asked.amount)) : 0;
    if (code == kAuthApproved) answer.approval_code = options.approval_code;
    answer.key = call.identity.signature_key;
    answer.merchant = *merchant;
    answer.certificates = call.Certificates();
    std::vector<std::uint8_t> res;
    if (!EncodeAuthRes(answer, res)) return call.Refuse(kSetErrorUnspecified, "AuthRes");
    if (code == kAuthApproved) {
        IssuedAuthorization issued;
        issued.lid_c = answer.lid_c;
        issued.lid_m = answer.lid_m;
        issued.xid = answer.xid;
        issued.auth_rrpid = answer.auth_rrpid;
        issued.language = answer.language;
        issued.currency = answer.currency;
        issued.amount = answer.amount;
        issued.exponent = answer.exponent;
        issued.approval_code = answer.approval_code;
        if (book.RememberAuthorization(issued) != BookResult::kDone)
            return call.Refuse(kSetErrorUnspecified, "authorization not recorded");
    }
    call.outcome.code = code;
    return call.Wrap(kAuthRes, answer.lid_c, answer.lid_m, answer.xid, answer.auth_rrpid, res);
}

bool AnswerCapReq(Call& call, GatewayBook& book, const GatewayOptions& options,
                  SetId& first_cap_rrpid, std::span<const std::uint8_t> body) {
    TVKLCapReqData* data = nullptr;
    const std::vector<std::uint8_t>* merchant = nullptr;
    std::string reason;
    if (const std::int32_t e =
            call.OpenSealed(body, 10, VKLASN_id_set_content_CapReqTBS, eVKLPdu_CapReqData, data,
                            merchant, reason))
        return call.Refuse(e, "CapReq: " + reason);

    GatewayCapture answer;
    CopyId(data->transIDs.localID_C, answer.lid_c);
    CopyId(data->transIDs.localID_M, answer.lid_m);
    CopyId(data->transIDs.xID, answer.xid);
    CopyId(data->authRRPID, answer.auth_rrpid);
    CopyId(data->capRRPID, answer.cap_rrpid);
    answer.language = Text(data->transIDs.language);
    answer.currency = static_cast<std::uint16_t>(data->capReqAmt.currency);
    answer.exponent = static_cast<std::int16_t>(data->capReqAmt.amtExp10);
    IssuedAuthorization issued;
    const BookResult found = book.FindAuthorization(answer.auth_rrpid, issued);
    if (found == BookResult::kFailed)
        return call.Refuse(kSetErrorUnspecified, "authorizations not readable");
    if (found == BookResult::kDone && SameId(issued.xid, answer.xid)) {
        answer.capture_code = 0;
        answer.amount = static_cast<std::uint32_t>(std::max(0, data->capReqAmt.amount));
        // A capture in a batch the merchant opened here goes under that batch's number.
        BookResult batch = BookResult::kNo;
        if (data->bit_mask & TVKLCapReqData::batchID_present)
            batch = book.FindBatch(BatchKey{Text(data->merchantID), data->batchID},
                                   answer.batch_number);
        if (batch != BookResult::kDone) batch = book.NextBatchNumber(answer.batch_number);
        if (batch != BookResult::kDone || answer.batch_number == 0)
            return call.Refuse(kSetErrorUnspecified, "no batch number");
    } else {
        answer.capture_code = kCaptureUnknownAuthorization;
    }
    if (options.repeat_cap_rrpid) {
        if (first_cap_rrpid.length)
            answer.cap_rrpid = first_cap_rrpid;
        else
            first_cap_rrpid = answer.cap_rrpid;
    }
    answer.key = call.identity.signature_key;
    answer.merchant = *merchant;
    answer.certificates = call.Certificates();
    std::vector<std::uint8_t> res;
    if (!EncodeCapRes(answer, res)) return call.Refuse(kSetErrorUnspecified, "CapRes");
    call.outcome.code = answer.capture_code;
    call.outcome.batch_number = answer.batch_number;
    return call.Wrap(kCapRes, answer.lid_c, answer.lid_m, answer.xid, answer.cap_rrpid, res);
}

bool AnswerBatchAdminReq(Call& call, GatewayBook& book, const GatewayOptions& options,
                         std::span<const std::uint8_t> body) {
    TVKLBatchAdminReqData* data = nullptr;
    const std::vector<std::uint8_t>* merchant = nullptr;
    std::string reason;
    if (const std::int32_t e = call.OpenSealed(body, 20, VKLASN_id_set_content_BatchAdminReqData,
                                               eVKLPdu_BatchAdminReqData, data, merchant, reason))
        return call.Refuse(e, "BatchAdminReq: " + reason);

    const BatchKey key{Text(data->merchantID), data->batchID};
    std::int32_t error = options.batch_error, number = 0;
    BookResult result = BookResult::kDone;
    if (error == 0 && data->batchOperation == kBatchOpen) {
        result = book.FindBatch(key, number);
        if (result == BookResult::kDone) {
            error = kBatchAlreadyOpen;
        } else if (result == BookResult::kNo) {
            result = book.NextBatchNumber(number);
            if (result == BookResult::kDone) result = book.OpenBatch(key, number);
            if (result == BookResult::kNo) error = kBatchAlreadyOpen;
        }
    } else if (error == 0 && data->batchOperation == kBatchClose) {
        result = book.CloseBatch(key);
        if (result == BookResult::kNo) error = kBatchNotOpen;
    } else if (error == 0) {
        error = kBatchUnsupported;
    }
    if (result == BookResult::kFailed) return call.Refuse(kSetErrorUnspecified, "batches");

    GatewayBatchAdmin answer;
    CopyId(data->batchAdminRRPID, answer.rrpid);
    answer.batch_id = data->batchID;
    answer.error_code = error;
    answer.key = call.identity.signature_key;
    answer.merchant = *merchant;
    answer.certificates = call.Certificates();
    std::vector<std::uint8_t> res;
    if (!EncodeBatchAdminRes(answer, res))
        return call.Refuse(kSetErrorUnspecified, "BatchAdminRes");
    call.outcome.code = error;
    call.outcome.batch_number = error == 0 && data->batchOperation == kBatchOpen ? number : 0;
    const SetId none;
    return call.Wrap(kBatchAdminRes, none, none, none, answer.rrpid, res);
}

bool Digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An account number of 12 to 19 digits and an expiry YYYYMM of a month.
bool CardFields(std::string_view pan, std::string_view expiry) {
    if (!Digits(pan) || pan.size() < 12 || pan.size() > 19 || !Digits(expiry) ||
        expiry.size() != 6)
        return false;
    const int month = (expiry[4] - '0') * 10 + (expiry[5] - '0');
    return month >= 1 && month <= 12;
}

void Wipe(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

TVKLOctets OctetsOf(std::string_view text) {
    return {static_cast<std::uint32_t>(text.size()),
            reinterpret_cast<unsigned char*>(const_cast<char*>(text.data()))};
}

}  // namespace

bool GatewayRole::Answer(std::span<const std::uint8_t> wrapped_in,
                         std::vector<std::uint8_t>& wrapped_out, const GatewayOptions& options,
                         GatewayOutcome* outcome) {
    wrapped_out.clear();
    GatewayOutcome local;
    GatewayOutcome& result = outcome ? *outcome : local;
    result = GatewayOutcome{};
    ScopedPool scoped;
    if (scoped.Create() != kOk) return false;
    Pool* pool = scoped.pool;
    int kind = 0;
    WrapperHeader header;
    std::span<const std::uint8_t> body;
    if (DecodeWrapper(pool, wrapped_in, kind, header, &body) != kWrapperDecoded) {
        result.reason = "not a message wrapper";
        return false;
    }
    result.kind = kind;
    Call call{identity_, pool, header, wrapped_out, result};
    switch (kind) {
        case kAuthReq:
            return AnswerAuthReq(call, book_, options, body);
        case kCapReq:
            return AnswerCapReq(call, book_, options, first_cap_rrpid_, body);
        case kBatchAdminReq:
            return AnswerBatchAdminReq(call, book_, options, body);
        default:
            return call.Refuse(kSetErrorNotSupported, "not a merchant's request");
    }
}

int DecodeGatewayBody(Pool* pool, int kind, std::span<const std::uint8_t> body) {
    switch (kind) {
        case kAuthReq: {
            TVKLAuthReq* request = nullptr;
            TVKLPIDualSigned* pi = nullptr;
            if (const int r = DecodeInto(pool, VKLMessageBodyType(6), body, request); r != kOk)
                return r;
            return DecodeInto(pool, VKLPduType(eVKLPdu_PIDualSigned), Span(request->pi), pi);
        }
        case kCapReq:
        case kBatchAdminReq: {
            TVKLSealedBody* sealed = nullptr;
            return DecodeInto(pool, VKLMessageBodyType(kind - 1), body, sealed);
        }
        default:
            return SE_Unimplemented;
    }
}

std::vector<std::uint8_t> PaymentInstruction(const std::string& pan, const std::string& expiry,
                                             std::uint16_t currency, std::uint32_t amount,
                                             std::int16_t exponent) {
    std::vector<std::uint8_t> der;
    if (!CardFields(pan, expiry) || amount > static_cast<std::uint32_t>(INT32_MAX)) return der;
    unsigned char secret[20], nonce[20];
    if (RAND_bytes(secret, sizeof secret) != 1 || RAND_bytes(nonce, sizeof nonce) != 1)
        return der;
    TVKLPIData data{};
    data.piHead.purchAmt = {currency, static_cast<std::int32_t>(amount), exponent};
    data.panData.pan = OctetsOf(pan);
    data.panData.cardExpiry = OctetsOf(expiry);
    data.panData.panSecret = {sizeof secret, secret};
    data.panData.exNonce = {sizeof nonce, nonce};
    if (!vklasn::Encode(VKLPduType(eVKLPdu_PIData), &data, der, nullptr)) {
        if (!der.empty()) OPENSSL_cleanse(der.data(), der.size());
        der.clear();
    }
    OPENSSL_cleanse(secret, sizeof secret);
    return der;
}

CardInstruction::~CardInstruction() {
    Wipe(pan);
    Wipe(expiry);
}

bool ReadPaymentInstruction(std::span<const std::uint8_t> der, CardInstruction& instruction) {
    Wipe(instruction.pan);
    Wipe(instruction.expiry);
    // The decoded value holds the account number: its memory is wiped however this ends.
    std::vector<std::uint8_t> arena(CVKLASN1EncDecOSS::DecodeBufferSize(der.size()), 0);
    Wiped wipe_arena{arena};
    vklasn::Arena memory(arena.data(), arena.size());
    TVKLPIData data{};
    if (!vklasn::Decode(VKLPduType(eVKLPdu_PIData), der.data(), der.size(), &data, memory,
                        nullptr))
        return false;
    const std::string_view pan(reinterpret_cast<const char*>(data.panData.pan.value),
                               data.panData.pan.length),
        expiry(reinterpret_cast<const char*>(data.panData.cardExpiry.value),
               data.panData.cardExpiry.length);
    const TVKLCurrencyAmount& agreed = data.piHead.purchAmt;
    if (!CardFields(pan, expiry) || agreed.amount < 0 || agreed.currency < 0 ||
        agreed.currency > UINT16_MAX || agreed.amtExp10 < INT16_MIN || agreed.amtExp10 > INT16_MAX)
        return false;
    instruction.pan.assign(pan);
    instruction.expiry.assign(expiry);
    instruction.currency = static_cast<std::uint16_t>(agreed.currency);
    instruction.amount = static_cast<std::uint32_t>(agreed.amount);
    instruction.exponent = static_cast<std::int16_t>(agreed.amtExp10);
    return true;
}

BookResult MemoryGatewayBook::RememberAuthorization(const IssuedAuthorization& authorization) {
    for (auto& known : authorizations_)
        if (SameId(known.auth_rrpid, authorization.auth_rrpid)) {
            known = authorization;
            return BookResult::kDone;
        }
    authorizations_.push_back(authorization);
    return BookResult::kDone;
}

BookResult MemoryGatewayBook::FindAuthorization(const SetId& auth_rrpid,
                                                IssuedAuthorization& authorization) {
    for (const auto& known : authorizations_)
        if (SameId(known.auth_rrpid, auth_rrpid)) {
            authorization = known;
            return BookResult::kDone;
        }
    return BookResult::kNo;
}

namespace {
bool SameBatch(const BatchKey& a, const BatchKey& b) {
    return a.batch_id == b.batch_id && a.merchant_id == b.merchant_id;
}
}  // namespace

BookResult MemoryGatewayBook::OpenBatch(const BatchKey& batch, std::int32_t number) {
    for (const auto& open : batches_)
        if (SameBatch(open.key, batch)) return BookResult::kNo;
    batches_.push_back(OpenBatchEntry{batch, number});
    return BookResult::kDone;
}

BookResult MemoryGatewayBook::FindBatch(const BatchKey& batch, std::int32_t& number) {
    for (const auto& open : batches_)
        if (SameBatch(open.key, batch)) {
            number = open.number;
            return BookResult::kDone;
        }
    return BookResult::kNo;
}

BookResult MemoryGatewayBook::CloseBatch(const BatchKey& batch) {
    const auto it = std::find_if(batches_.begin(), batches_.end(),
                                 [&](const OpenBatchEntry& open) { return SameBatch(open.key, batch); });
    if (it == batches_.end()) return BookResult::kNo;
    batches_.erase(it);
    return BookResult::kDone;
}

BookResult MemoryGatewayBook::NextBatchNumber(std::int32_t& number) {
    // Wraps past the largest number, skipping 0.
    last_number_ = last_number_ == INT32_MAX ? 1 : last_number_ + 1;
    number = last_number_;
    return BookResult::kDone;
}

}  // namespace setkit
