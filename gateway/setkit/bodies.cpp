// Message bodies the kit writes in the roles of its test peers.
#include <algorithm>
#include <cstring>

#include <openssl/rand.h>

#include "asn1/asn1_coder.h"
#include "asn1/der_engine.h"
#include "asn1/set_module.h"
#include "setkit/kit_internal.h"
#include "setkit/setkit.h"

namespace setkit {

namespace {

TVKLOctets Octets(const void* bytes, std::size_t length) {
    return TVKLOctets{static_cast<std::uint32_t>(length),
                      static_cast<unsigned char*>(const_cast<void*>(bytes))};
}

using internal::CopyId;
using internal::Octets;
using internal::Open;

}  // namespace

namespace internal {

void CopyId(const TVKLOctets& octets, SetId& id) {
    id = SetId{};
    id.length = static_cast<std::uint16_t>(std::min<std::uint32_t>(octets.length, 20));
    if (octets.value) std::memcpy(id.data, octets.value, id.length);
}

TVKLOctets Octets(const SetId& id) {
    return TVKLOctets{id.length, const_cast<unsigned char*>(id.data)};
}

TVKLOpenType Open(const std::vector<std::uint8_t>& der) {
    return TVKLOpenType{0, static_cast<std::uint32_t>(der.size()),
                        const_cast<unsigned char*>(der.data()), nullptr};
}

}  // namespace internal

bool EncodePReq(const CardholderPurchase& purchase, std::vector<std::uint8_t>& body) {
    body.clear();
    TVKLHODInput hod_input{};
    hod_input.od = Octets(purchase.description.data(), purchase.description.size());
    hod_input.purchAmt = {purchase.currency, static_cast<std::int32_t>(purchase.amount),
                          purchase.exponent};
    hod_input.odSalt = Octets(purchase.od_salt);
    std::vector<std::uint8_t> hod_der, oi_der, tbs_der;
    if (!vklasn::Encode(VKLPduType(eVKLPdu_HODInput), &hod_input, hod_der, nullptr)) return false;
    const std::vector<std::uint8_t> hod =
        internal::DigestedData(VKLASN_id_set_content_HODInput, hod_der);
    TVKLOIData oi{};
    oi.bit_mask = TVKLOIData::chall_M_present;
    oi.transIDs.bit_mask = TVKLTransIDs::localID_M_present;
    oi.transIDs.localID_C = Octets(purchase.lid_c);
    oi.transIDs.localID_M = Octets(purchase.lid_m);
    oi.transIDs.xID = Octets(purchase.xid);
    oi.transIDs.pReqDate = internal::SetDateNow();
    oi.transIDs.language = Octets(purchase.language.data(), purchase.language.size());
    oi.rrpid = Octets(purchase.rrpid);
    oi.chall_C = Octets(purchase.chall_c);
    oi.hod = Open(hod);
    oi.odSalt = Octets(purchase.od_salt);
    oi.chall_M = Octets(purchase.chall_m);
    oi.brandID.choice = eVKLSETString_visible;
    oi.brandID.value = Octets(purchase.brand_id.data(), purchase.brand_id.size());
    oi.bin = Octets(purchase.bin.data(), purchase.bin.size());
    if (!vklasn::Encode(VKLPduType(eVKLPdu_OIData), &oi, oi_der, nullptr)) return false;
    // The dual signature: one signature over the digests of both halves.
    const std::vector<std::uint8_t> hpi =
        internal::DigestedData(VKLASN_id_set_content_PIData, purchase.pi_data);
    const std::vector<std::uint8_t> hoi =
        internal::DigestedData(VKLASN_id_set_content_OIData, oi_der);
    TVKLPI_TBS tbs{0, Open(hpi), Open(hoi)};
    std::vector<std::uint8_t> signature, enveloped;
    if (!vklasn::Encode(VKLPduType(eVKLPdu_PI_TBS), &tbs, tbs_der, nullptr) ||
        internal::SignWith(purchase.key, purchase.certificates, VKLASN_id_set_content_PI_TBS,
                           tbs_der, signature) != kOk ||
        internal::Envelope(purchase.gateway, purchase.pi_data, VKLASN_id_set_content_PIData,
                           enveloped) != kOk)
        return false;
    TVKLPReqDualSigned preq{};
    preq.piDualSigned.piSignature = Open(signature);
    preq.piDualSigned.exPIData = Open(enveloped);
    preq.oiDualSigned.oiData = Open(oi_der);
    preq.oiDualSigned.hPIData = Open(hpi);
    return vklasn::Encode(VKLMessageBodyType(2), &preq, body, nullptr);
}

bool EncodeAuthRes(const GatewayAuthorization& authorization, std::vector<std::uint8_t>& body) {
    body.clear();
    TVKLAuthResData data{};
    data.authRRPID = Octets(authorization.auth_rrpid);
    data.transIDs.bit_mask = TVKLTransIDs::localID_M_present;
    data.transIDs.localID_C = Octets(authorization.lid_c);
    data.transIDs.localID_M = Octets(authorization.lid_m);
    data.transIDs.xID = Octets(authorization.xid);
    data.transIDs.pReqDate = internal::SetDateNow();
    data.transIDs.language =
        Octets(authorization.language.data(), authorization.language.size());
    data.authCode = authorization.auth_code;
    data.authAmt = {authorization.currency, static_cast<std::int32_t>(authorization.amount),
                    authorization.exponent};
    if (!authorization.approval_code.empty()) {
        data.bit_mask |= TVKLAuthResData::approvalCode_present;
        data.approvalCode =
            Octets(authorization.approval_code.data(), authorization.approval_code.size());
    }
    std::vector<std::uint8_t> data_der, signature, enveloped;
    if (!vklasn::Encode(VKLPduType(eVKLPdu_AuthResData), &data, data_der, nullptr) ||
        internal::SignWith(authorization.key, authorization.certificates,
                           VKLASN_id_set_content_AuthResTBS, data_der, signature) != kOk ||
        internal::Envelope(authorization.merchant, signature, VKLASN_id_set_content_AuthResTBS,
                           enveloped) != kOk)
        return false;
    TVKLAuthRes res{0, Open(enveloped)};
    return vklasn::Encode(VKLMessageBodyType(7), &res, body, nullptr);
}

namespace {

// `data_der` signed by the gateway and enveloped for the merchant, as a sealed body of `choice`.
bool SealForMerchant(std::span<const std::uint8_t> key,
                     const std::vector<std::span<const std::uint8_t>>& certificates,
                     std::span<const std::uint8_t> merchant, const TVKLOID& content_type,
                     const std::vector<std::uint8_t>& data_der, int choice,
                     std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> signature, enveloped;
    if (internal::SignWith(key, certificates, content_type, data_der, signature) != kOk ||
        internal::Envelope(merchant, signature, content_type, enveloped) != kOk)
        return false;
    TVKLSealedBody sealed{0, Open(enveloped)};
    return vklasn::Encode(VKLMessageBodyType(choice), &sealed, body, nullptr);
}

}  // namespace

bool EncodeCapRes(const GatewayCapture& capture, std::vector<std::uint8_t>& body) {
    body.clear();
    TVKLCapResData data{};
    data.capRRPID = Octets(capture.cap_rrpid);
    data.transIDs.localID_C = Octets(capture.lid_c);
    data.transIDs.bit_mask |= TVKLTransIDs::localID_M_present;
    data.transIDs.localID_M = Octets(capture.lid_m);
    data.transIDs.xID = Octets(capture.xid);
    data.transIDs.pReqDate = internal::SetDateNow();
    data.transIDs.language = Octets(capture.language.data(), capture.language.size());
    data.authRRPID = Octets(capture.auth_rrpid);
    data.capCode = capture.capture_code;
    data.capAmt = {capture.currency, static_cast<std::int32_t>(capture.amount), capture.exponent};
    if (capture.batch_number != 0) {
        data.bit_mask |= TVKLCapResData::batchID_present;
        data.batchID = capture.batch_number;
    }
    std::vector<std::uint8_t> data_der;
    return vklasn::Encode(VKLPduType(eVKLPdu_CapResData), &data, data_der, nullptr) &&
           SealForMerchant(capture.key, capture.certificates, capture.merchant,
                           VKLASN_id_set_content_CapResData, data_der, 11, body);
}

bool EncodeBatchAdminRes(const GatewayBatchAdmin& answer, std::vector<std::uint8_t>& body) {
    body.clear();
    TVKLBatchAdminResData data{};
    data.batchAdminRRPID = Octets(answer.rrpid);
    data.batchID = answer.batch_id;
    data.errorCode = answer.error_code;
    std::vector<std::uint8_t> data_der;
    return vklasn::Encode(VKLPduType(eVKLPdu_BatchAdminResData), &data, data_der, nullptr) &&
           SealForMerchant(answer.key, answer.certificates, answer.merchant,
                           VKLASN_id_set_content_BatchAdminResData, data_der, 21, body);
}

int DecodePInitReq(Pool* pool, std::span<const std::uint8_t> body, PInitReqData& request) {
    request = PInitReqData{};
    const vklasn::Type* type = VKLMessageBodyType(0);
    const unsigned long long size = CVKLASN1EncDecOSS::DecodeBufferSize(body.size());
    void *buffer = nullptr, *memory = nullptr;
    if (PoolAllocZero(pool, size, buffer) != kOk || PoolAllocZero(pool, type->size, memory) != kOk)
        return SE_Memory;
    vklasn::Arena arena(static_cast<unsigned char*>(buffer), size);
    if (!vklasn::Decode(type, body.data(), body.size(), memory, arena, nullptr))
        return SE_ASN1Decoding;
    const auto& value = *static_cast<const TVKLPInitReq*>(memory);
    CopyId(value.rrpid, request.rrpid);
    CopyId(value.localID_C, request.lid_c);
    CopyId(value.chall_C, request.chall_c);
    if (value.bit_mask & TVKLPInitReq::localID_M_present) CopyId(value.localID_M, request.lid_m);
    request.brand_id.present = 1;
    request.brand_id.length = static_cast<std::int32_t>(value.brandID.value.length);
    request.brand_id.text = reinterpret_cast<const char*>(value.brandID.value.value);
    std::memcpy(request.bin, value.bin.value, std::min<std::uint32_t>(value.bin.length, 6));
    request.language_length =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(value.language.length, 35));
    std::memcpy(request.language, value.language.value, request.language_length);
    return kOk;
}

bool EncodePInitReq(const PInitReqData& request, std::vector<std::uint8_t>& body) {
    body.clear();
    TVKLPInitReq value{};
    value.rrpid = Octets(request.rrpid.data, request.rrpid.length);
    value.language = Octets(request.language, request.language_length);
    value.localID_C = Octets(request.lid_c.data, request.lid_c.length);
    if (request.lid_m.length) {
        value.bit_mask |= TVKLPInitReq::localID_M_present;
        value.localID_M = Octets(request.lid_m.data, request.lid_m.length);
    }
    value.chall_C = Octets(request.chall_c.data, request.chall_c.length);
    value.brandID.choice = eVKLSETString_visible;
    value.brandID.value = Octets(request.brand_id.text,
                                 static_cast<std::size_t>(std::max(0, request.brand_id.length)));
    value.bin = Octets(request.bin, std::strlen(request.bin));
    return vklasn::Encode(VKLMessageBodyType(0), &value, body, nullptr);
}

}  // namespace setkit

namespace setkit {

bool EncodeInqReq(const CardholderInquiry& inquiry, std::vector<std::uint8_t>& body) {
    body.clear();
    TVKLInqReqData data{};
    data.transIDs.bit_mask = TVKLTransIDs::localID_M_present;
    data.transIDs.localID_C = Octets(inquiry.lid_c);
    data.transIDs.localID_M = Octets(inquiry.lid_m);
    data.transIDs.xID = Octets(inquiry.xid);
    data.transIDs.pReqDate = internal::SetDateNow();
    data.transIDs.language = Octets(inquiry.language.data(), inquiry.language.size());
    data.rrpid = Octets(inquiry.rrpid);
    data.chall_C2 = Octets(inquiry.chall_c2);
    return vklasn::Encode(VKLMessageBodyType(4), &data, body, nullptr);
}

bool EncodeError(std::int32_t code, std::span<const std::uint8_t> refused,
                 std::vector<std::uint8_t>& body) {
    body.clear();
    unsigned char nonce[20];
    if (RAND_bytes(nonce, sizeof nonce) != 1) return false;
    // Without the refused message's header the Error carries an empty one.
    static const unsigned char kEmpty[] = {0x30, 0x00};
    TVKLErrorTBS error{};
    error.errorCode = code;
    error.errorNonce = Octets(nonce, sizeof nonce);
    error.errorMsg = refused.empty()
                         ? TVKLOpenType{0, sizeof kEmpty, const_cast<unsigned char*>(kEmpty), nullptr}
                         : TVKLOpenType{0, static_cast<std::uint32_t>(refused.size()),
                                        const_cast<unsigned char*>(refused.data()), nullptr};
    return vklasn::Encode(VKLMessageBodyType(999), &error, body, nullptr);
}

}  // namespace setkit
