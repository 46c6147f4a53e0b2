// What a cardholder reads of the merchant's signed answers, for the kit's test peers: the
// signature is judged against the roots the wallet trusts, as the merchant judges the wallet's.
#include <cstring>

#include "asn1/asn1_coder.h"
#include "asn1/der_engine.h"
#include "asn1/set_module.h"
#include "setkit/kit_internal.h"
#include "setkit/setkit.h"
#include "svc/certificate.h"

namespace setkit {

namespace {

using internal::CopyId;
using internal::SameId;

// The signed content of a wrapped message of `kind`, checked against `trust`, and its signer.
int SignedContent(std::span<const std::uint8_t> message, int kind,
                  std::span<const std::vector<std::uint8_t>> trust, const TVKLOID& content_type,
                  WrapperHeader& header, std::vector<std::uint8_t>& content,
                  std::vector<std::uint8_t>& signer) {
    Pool* pool = nullptr;
    if (CreatePool(pool) != kOk) return SE_Memory;
    int found = 0;
    std::span<const std::uint8_t> body;
    std::vector<std::uint8_t> signed_data;
    const int decoded = DecodeWrapper(pool, message, found, header, &body);
    if (decoded == kWrapperDecoded) signed_data.assign(body.begin(), body.end());
    DestroyPool(pool);
    if (decoded != kWrapperDecoded) return SE_ASN1Decoding;
    if (found != kind) return SE_InputData;
    return internal::VerifySignedDataTo(trust, signed_data, content_type, content, {}, &signer);
}

template <typename T>
bool DecodeValue(int pdu, const std::vector<std::uint8_t>& der, std::vector<unsigned char>& arena,
                 T& value) {
    arena.assign(CVKLASN1EncDecOSS::DecodeBufferSize(der.size()), 0);
    vklasn::Arena memory(arena.data(), arena.size());
    std::memset(static_cast<void*>(&value), 0, sizeof value);
    return vklasn::Decode(VKLPduType(pdu), der.data(), der.size(), &value, memory, nullptr);
}

}  // namespace

int ReadPInitRes(std::span<const std::uint8_t> message, const PInitReqData& sent,
                 std::span<const std::vector<std::uint8_t>> trust,
                 MerchantInitiation& initiation) {
    initiation = MerchantInitiation{};
    WrapperHeader header;
    std::vector<std::uint8_t> content, signer;
    if (const int r = SignedContent(message, kPInitRes, trust, VKLASN_id_set_content_PInitResData,
                                    header, content, signer);
        r != kOk)
        return r;
    std::vector<unsigned char> arena;
    TVKLPInitResData data;
    if (!DecodeValue(eVKLPdu_PInitResData, content, arena, data)) return SE_ASN1Decoding;
    CopyId(data.transIDs.localID_C, initiation.lid_c);
    CopyId(data.transIDs.localID_M, initiation.lid_m);
    CopyId(data.transIDs.xID, initiation.xid);
    CopyId(data.rrpid, initiation.rrpid);
    CopyId(data.chall_C, initiation.chall_c);
    CopyId(data.chall_M, initiation.chall_m);
    if (!SameId(initiation.rrpid, sent.rrpid)) return 2428;  // SE_RRPIDMismatch
    if (!SameId(initiation.lid_m, sent.lid_m) || !SameId(initiation.lid_c, sent.lid_c))
        return 2426;  // SE_LIDMismatch
    if (!SameId(initiation.chall_c, sent.chall_c)) return SE_DataIntegrity;
    if (header.xid.length && !SameId(header.xid, initiation.xid)) return 2429;  // SE_XIDMismatch
    // The acquirer BIN and merchant id travel in the merchant's signature certificate.
    CVKLSETCertificate certificate;
    if (certificate.PutDEREncoded(signer.data(), static_cast<unsigned>(signer.size()), nullptr) ==
        eVKL_OK) {
        const CVKLMerchantData* merchant = certificate.GetMerchantData();
        initiation.acquirer_bin = merchant->m_szAcquirerBIN;
        const char* id = static_cast<char*>(merchant->m_MerchantID);
        initiation.merchant_id = id ? id : "";
    }
    return kOk;
}

int ReadPRes(std::span<const std::uint8_t> message, int kind, const SetId& rrpid,
             const SetId& xid, const SetId& chall_c,
             std::span<const std::vector<std::uint8_t>> trust, MerchantCompletion& completion) {
    completion = MerchantCompletion{};
    if (kind != kPRes && kind != kInqRes) return SE_Interface;
    WrapperHeader header;
    std::vector<std::uint8_t> content, signer;
    if (const int r = SignedContent(message, kind, trust, VKLASN_id_set_content_PResData, header,
                                    content, signer);
        r != kOk)
        return r;
    std::vector<unsigned char> arena;
    TVKLPResData data;
    if (!DecodeValue(eVKLPdu_PResData, content, arena, data)) return SE_ASN1Decoding;
    CopyId(data.transIDs.localID_C, completion.lid_c);
    CopyId(data.transIDs.localID_M, completion.lid_m);
    CopyId(data.transIDs.xID, completion.xid);
    CopyId(data.rrpid, completion.rrpid);
    CopyId(data.chall_C, completion.chall_c);
    completion.completion_code = data.completionCode;
    if (!SameId(completion.rrpid, rrpid)) return 2428;
    if (!SameId(completion.xid, xid)) return 2429;
    if (!SameId(completion.chall_c, chall_c)) return SE_DataIntegrity;
    return kOk;
}

}  // namespace setkit
