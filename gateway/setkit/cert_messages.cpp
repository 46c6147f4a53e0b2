// The certificate management messages on the SET module's descriptors, signed and checked with
// the kit's signed data.
#include "setkit/cert_messages.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "asn1/asn1_coder.h"
#include "asn1/der_engine.h"
#include "asn1/set_module.h"
#include "setkit/kit_internal.h"
#include "setkit/setkit.h"

namespace setkit::certmsg {

namespace {

TVKLOctets Octets(const Bytes& bytes) {
    return TVKLOctets{static_cast<std::uint32_t>(bytes.size()),
                      const_cast<unsigned char*>(bytes.data())};
}
TVKLOctets Octets(const std::string& text) {
    return TVKLOctets{static_cast<std::uint32_t>(text.size()),
                      reinterpret_cast<unsigned char*>(const_cast<char*>(text.data()))};
}
Bytes ToBytes(const TVKLOctets& octets) {
    return octets.value ? Bytes(octets.value, octets.value + octets.length) : Bytes();
}
std::string ToText(const TVKLOctets& octets) {
    return octets.value ? std::string(reinterpret_cast<const char*>(octets.value), octets.length)
                        : std::string();
}
TVKLStringChoice Brand(const std::string& text) {
    return TVKLStringChoice{eVKLSETString_visible, Octets(text)};
}
std::string BrandText(const TVKLStringChoice& brand) { return ToText(brand.value); }

bool EncodePdu(int pdu, const void* value, Bytes& der) {
    der.clear();
    return vklasn::Encode(VKLPduType(pdu), value, der, nullptr);
}

bool EncodeBody(int kind, const void* value, Bytes& body) {
    body.clear();
    const vklasn::Type* type = VKLMessageBodyType(kind - 1);
    return type && vklasn::Encode(type, value, body, nullptr);
}

// A value decoded into memory that lives as long as this object.
template <typename T>
struct Decoded {
    std::vector<std::uint64_t> buffer;
    T value{};
    bool Run(const vklasn::Type* type, std::span<const std::uint8_t> bytes) {
        if (!type || bytes.empty() || type->size != sizeof(T)) return false;
        const unsigned long long size = CVKLASN1EncDecOSS::DecodeBufferSize(bytes.size());
        if (size > (1u << 26)) return false;
        buffer.assign(static_cast<std::size_t>(size / 8 + 1), 0);
        vklasn::Arena arena(reinterpret_cast<unsigned char*>(buffer.data()), buffer.size() * 8);
        return vklasn::Decode(type, bytes.data(), bytes.size(), &value, arena, nullptr);
    }
};

// The form as a chain of nodes that `nodes` owns.
TVKLRegFieldSeq* Chain(const std::vector<Field>& fields,
                       std::vector<std::unique_ptr<TVKLRegFieldSeq>>& nodes) {
    TVKLRegFieldSeq* head = nullptr;
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        auto node = std::make_unique<TVKLRegFieldSeq>();
        node->next = head;
        node->value = TVKLRegField{0, Octets(it->name), Octets(it->value)};
        head = node.get();
        nodes.push_back(std::move(node));
    }
    return head;
}

std::vector<Field> Fields(const TVKLRegFieldSeq* node) {
    std::vector<Field> fields;
    for (; node; node = node->next)
        fields.push_back({ToText(node->value.fieldName), ToText(node->value.fieldValue)});
    return fields;
}

const TVKLOID* ContentType(int kind) {
    switch (kind) {
        case kCardCInitRes: return &VKLASN_id_set_content_CardCInitResTBS;
        case kMeAqCInitRes: return &VKLASN_id_set_content_MeAqCInitResTBS;
        case kRegFormRes: return &VKLASN_id_set_content_RegFormResTBS;
        case kCertRes: return &VKLASN_id_set_content_CertResData;
        case kPCertReq: return &VKLASN_id_set_content_PCertReqData;
        case kPCertRes: return &VKLASN_id_set_content_PCertResTBS;
        default: return nullptr;
    }
}

struct KeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};

}  // namespace

Bytes Random(std::size_t size) {
    Bytes bytes(size);
    if (RAND_bytes(bytes.data(), static_cast<int>(size)) != 1) bytes.clear();
    return bytes;
}

Bytes PublicKeyOf(std::span<const std::uint8_t> key) {
    const unsigned char* p = key.data();
    std::unique_ptr<EVP_PKEY, KeyFree> pkey(
        d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(key.size())));
    Bytes out;
    unsigned char* der = nullptr;
    const int size = pkey ? i2d_PUBKEY(pkey.get(), &der) : -1;
    if (size > 0) out.assign(der, der + size);
    OPENSSL_free(der);
    return out;
}

bool Wrap(int kind, std::span<const std::uint8_t> body, Bytes& message) {
    return EncodeWrapper(WrapperHeader{}, kind, body, message);
}

bool Unwrap(std::span<const std::uint8_t> message, int& kind, Bytes& body) {
    Pool* pool = nullptr;
    if (CreatePool(pool) != kOk) return false;
    WrapperHeader header;
    std::span<const std::uint8_t> inner;
    const bool ok = DecodeWrapper(pool, message, kind, header, &inner) == kWrapperDecoded;
    if (ok) body.assign(inner.begin(), inner.end());
    DestroyPool(pool);
    return ok;
}

bool Encode(const InitRequest& request, bool cardholder, Bytes& body) {
    if (cardholder) {
        TVKLCardCInitReq value{0, Octets(request.ids.rrpid), Octets(request.ids.lid_ee),
                               Octets(request.ids.chall_ee), Brand(request.brand)};
        return EncodeBody(kCardCInitReq, &value, body);
    }
    TVKLMeAqCInitReq value{0,
                           Octets(request.ids.rrpid),
                           Octets(request.ids.lid_ee),
                           Octets(request.ids.chall_ee),
                           request.entity,
                           request.request_type,
                           Octets(request.id_data),
                           Octets(request.bin),
                           Brand(request.brand),
                           Octets(request.language)};
    return EncodeBody(kMeAqCInitReq, &value, body);
}

bool DecodeCardInit(std::span<const std::uint8_t> body, InitRequest& request) {
    Decoded<TVKLCardCInitReq> d;
    if (!d.Run(VKLMessageBodyType(kCardCInitReq - 1), body)) return false;
    request = InitRequest{};
    request.ids.rrpid = ToBytes(d.value.rrpid);
    request.ids.lid_ee = ToBytes(d.value.lid_EE);
    request.ids.chall_ee = ToBytes(d.value.chall_EE);
    request.brand = BrandText(d.value.brandID);
    return true;
}

bool DecodeMeAqInit(std::span<const std::uint8_t> body, InitRequest& request) {
    Decoded<TVKLMeAqCInitReq> d;
    if (!d.Run(VKLMessageBodyType(kMeAqCInitReq - 1), body)) return false;
    request = InitRequest{};
    request.ids.rrpid = ToBytes(d.value.rrpid);
    request.ids.lid_ee = ToBytes(d.value.lid_EE);
    request.ids.chall_ee = ToBytes(d.value.chall_EE);
    request.entity = d.value.entityType;
    request.request_type = d.value.requestType;
    request.id_data = ToText(d.value.idData);
    request.bin = ToText(d.value.bin);
    request.brand = BrandText(d.value.brandID);
    request.language = ToText(d.value.language);
    return true;
}

bool Encode(const RegFormRequest& request, Bytes& body) {
    TVKLRegFormReqData value{0,
                             Octets(request.ids.rrpid),
                             Octets(request.ids.lid_ee),
                             Octets(request.ids.chall_ee),
                             Octets(request.ids.lid_ca),
                             request.request_type,
                             Octets(request.language)};
    return EncodeBody(kRegFormReq, &value, body);
}

bool Decode(std::span<const std::uint8_t> body, RegFormRequest& request) {
    Decoded<TVKLRegFormReqData> d;
    if (!d.Run(VKLMessageBodyType(kRegFormReq - 1), body)) return false;
    request = RegFormRequest{};
    request.ids.rrpid = ToBytes(d.value.rrpid);
    request.ids.lid_ee = ToBytes(d.value.lid_EE);
    request.ids.chall_ee = ToBytes(d.value.chall_EE2);
    request.ids.lid_ca = ToBytes(d.value.lid_CA);
    request.request_type = d.value.requestType;
    request.language = ToText(d.value.language);
    return true;
}

bool Encode(const CertRequest& request, std::span<const std::uint8_t> key, Bytes& body) {
    std::vector<std::unique_ptr<TVKLRegFieldSeq>> nodes;
    TVKLCertReqData data{};
    data.certRRPID = Octets(request.ids.rrpid);
    data.lid_EE = Octets(request.ids.lid_ee);
    data.chall_EE3 = Octets(request.ids.chall_ee);
    data.lid_CA = Octets(request.ids.lid_ca);
    data.chall_CA = Octets(request.ids.chall_ca);
    data.requestType = request.request_type;
    data.requestDate = internal::SetDateNow();
    data.idData = Octets(request.id_data);
    data.brandID = Brand(request.brand);
    data.regFormID = request.form_id;
    data.regForm = Chain(request.form, nodes);
    data.publicKeyS = internal::Open(request.public_s);
    if (!request.public_e.empty()) {
        data.bit_mask |= TVKLCertReqData::publicKeyE_present;
        data.publicKeyE = internal::Open(request.public_e);
    }
    Bytes data_der;
    if (!EncodePdu(eVKLPdu_CertReqData, &data, data_der)) return false;
    const unsigned char* p = key.data();
    std::unique_ptr<EVP_PKEY, KeyFree> pkey(
        d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(key.size())));
    std::unique_ptr<EVP_MD_CTX, KeyFree> md(EVP_MD_CTX_new());
    std::size_t size = 0;
    if (!pkey || !md ||
        EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) != 1 ||
        EVP_DigestSign(md.get(), nullptr, &size, data_der.data(), data_der.size()) != 1)
        return false;
    Bytes signature(size);
    if (EVP_DigestSign(md.get(), signature.data(), &size, data_der.data(), data_der.size()) != 1)
        return false;
    signature.resize(size);
    TVKLCertReq value{0, internal::Open(data_der), Octets(signature)};
    return EncodeBody(kCertReq, &value, body);
}

bool Decode(std::span<const std::uint8_t> body, CertRequest& request) {
    Decoded<TVKLCertReq> outer;
    if (!outer.Run(VKLMessageBodyType(kCertReq - 1), body)) return false;
    const std::span<const std::uint8_t> data_der(outer.value.certReqData.encoded,
                                                 outer.value.certReqData.length);
    Decoded<TVKLCertReqData> d;
    if (!d.Run(VKLPduType(eVKLPdu_CertReqData), data_der)) return false;
    request = CertRequest{};
    request.ids.rrpid = ToBytes(d.value.certRRPID);
    request.ids.lid_ee = ToBytes(d.value.lid_EE);
    request.ids.chall_ee = ToBytes(d.value.chall_EE3);
    request.ids.lid_ca = ToBytes(d.value.lid_CA);
    request.ids.chall_ca = ToBytes(d.value.chall_CA);
    request.request_type = d.value.requestType;
    request.id_data = ToText(d.value.idData);
    request.brand = BrandText(d.value.brandID);
    request.form_id = d.value.regFormID;
    request.form = Fields(d.value.regForm);
    request.public_s.assign(d.value.publicKeyS.encoded,
                            d.value.publicKeyS.encoded + d.value.publicKeyS.length);
    if (d.value.bit_mask & TVKLCertReqData::publicKeyE_present)
        request.public_e.assign(d.value.publicKeyE.encoded,
                                d.value.publicKeyE.encoded + d.value.publicKeyE.length);
    // Proof that the requester holds the signature key it asks a certificate for.
    const unsigned char* p = request.public_s.data();
    std::unique_ptr<EVP_PKEY, KeyFree> pkey(
        d2i_PUBKEY(nullptr, &p, static_cast<long>(request.public_s.size())));
    std::unique_ptr<EVP_MD_CTX, KeyFree> md(EVP_MD_CTX_new());
    return pkey && md && p == request.public_s.data() + request.public_s.size() &&
           EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) == 1 &&
           EVP_DigestVerify(md.get(), outer.value.signature.value, outer.value.signature.length,
                            data_der.data(), data_der.size()) == 1;
}

bool Encode(const InitAnswer& answer, Bytes& der) {
    TVKLCardCInitResTBS value{0, Octets(answer.ids.rrpid), Octets(answer.ids.lid_ee),
                              Octets(answer.ids.chall_ee), Octets(answer.ids.lid_ca)};
    return EncodePdu(eVKLPdu_CardCInitResTBS, &value, der);
}

bool Decode(std::span<const std::uint8_t> der, InitAnswer& answer) {
    Decoded<TVKLCardCInitResTBS> d;
    if (!d.Run(VKLPduType(eVKLPdu_CardCInitResTBS), der)) return false;
    answer.ids = Ids{ToBytes(d.value.rrpid), ToBytes(d.value.lid_EE), ToBytes(d.value.chall_EE),
                     ToBytes(d.value.lid_CA), {}};
    return true;
}

bool Encode(const FormAnswer& answer, Bytes& der) {
    std::vector<std::unique_ptr<TVKLRegFieldSeq>> nodes;
    TVKLRegFormResTBS value{0,
                            Octets(answer.ids.rrpid),
                            Octets(answer.ids.lid_ee),
                            Octets(answer.ids.chall_ee),
                            Octets(answer.ids.lid_ca),
                            Octets(answer.ids.chall_ca),
                            answer.request_type,
                            answer.form_id,
                            Chain(answer.fields, nodes)};
    return EncodePdu(eVKLPdu_RegFormResTBS, &value, der);
}

bool Decode(std::span<const std::uint8_t> der, FormAnswer& answer, bool merchant) {
    Decoded<TVKLRegFormResTBS> d;
    if (!d.Run(VKLPduType(merchant ? eVKLPdu_MeAqCInitResTBS : eVKLPdu_RegFormResTBS), der))
        return false;
    answer.ids = Ids{ToBytes(d.value.rrpid), ToBytes(d.value.lid_EE), ToBytes(d.value.chall_EE),
                     ToBytes(d.value.lid_CA), ToBytes(d.value.chall_CA)};
    answer.request_type = d.value.requestType;
    answer.form_id = d.value.regFormID;
    answer.fields = Fields(d.value.regFields);
    return true;
}

bool Encode(const CertAnswer& answer, Bytes& der) {
    TVKLCertResData value{0,
                          Octets(answer.ids.rrpid),
                          Octets(answer.ids.lid_ee),
                          Octets(answer.ids.chall_ee),
                          Octets(answer.ids.lid_ca),
                          answer.status,
                          Octets(answer.ca_message)};
    if (!answer.ca_message.empty()) value.bit_mask |= TVKLCertResData::caMsg_present;
    return EncodePdu(eVKLPdu_CertResData, &value, der);
}

bool Decode(std::span<const std::uint8_t> der, CertAnswer& answer) {
    Decoded<TVKLCertResData> d;
    if (!d.Run(VKLPduType(eVKLPdu_CertResData), der)) return false;
    answer.ids = Ids{ToBytes(d.value.certRRPID), ToBytes(d.value.lid_EE),
                     ToBytes(d.value.chall_EE3), ToBytes(d.value.lid_CA), {}};
    answer.status = d.value.certStatus;
    answer.ca_message.clear();
    if (d.value.bit_mask & TVKLCertResData::caMsg_present) answer.ca_message = ToText(d.value.caMsg);
    return true;
}

bool Encode(const GatewayRequest& request, Bytes& der) {
    TVKLPCertReqData value{0, Octets(request.ids.rrpid), Octets(request.ids.lid_ee),
                           Octets(request.ids.chall_ee), Octets(request.merchant_id),
                           Brand(request.brand)};
    return EncodePdu(eVKLPdu_PCertReqData, &value, der);
}

bool Decode(std::span<const std::uint8_t> der, GatewayRequest& request) {
    Decoded<TVKLPCertReqData> d;
    if (!d.Run(VKLPduType(eVKLPdu_PCertReqData), der)) return false;
    request = GatewayRequest{};
    request.ids.rrpid = ToBytes(d.value.pCertRRPID);
    request.ids.lid_ee = ToBytes(d.value.lid_M);
    request.ids.chall_ee = ToBytes(d.value.chall_M);
    request.merchant_id = ToText(d.value.merchantID);
    request.brand = BrandText(d.value.brandID);
    return true;
}

bool Encode(const GatewayAnswer& answer, Bytes& der) {
    TVKLPCertResTBS value{0, Octets(answer.ids.rrpid), Octets(answer.ids.lid_ee),
                          Octets(answer.ids.chall_ee), answer.code};
    return EncodePdu(eVKLPdu_PCertResTBS, &value, der);
}

bool Decode(std::span<const std::uint8_t> der, GatewayAnswer& answer) {
    Decoded<TVKLPCertResTBS> d;
    if (!d.Run(VKLPduType(eVKLPdu_PCertResTBS), der)) return false;
    answer.ids = Ids{ToBytes(d.value.pCertRRPID), ToBytes(d.value.lid_M), ToBytes(d.value.chall_M),
                     {}, {}};
    answer.code = d.value.pcertCode;
    return true;
}

bool Sign(int kind, std::span<const std::uint8_t> key,
          const std::vector<std::span<const std::uint8_t>>& certificates,
          std::span<const std::uint8_t> content, Bytes& body) {
    const TVKLOID* type = ContentType(kind);
    return type && internal::SignWith(key, certificates, *type, content, body) == kOk;
}

int Verify(int kind, std::span<const std::uint8_t> body, const std::vector<Bytes>& roots,
           Bytes& content, std::vector<Bytes>& certificates) {
    content.clear();
    certificates.clear();
    const TVKLOID* type = ContentType(kind);
    if (!type) return SE_ASN1Decoding;
    Toolkit judge;
    judge.chain = roots;
    const int r = internal::VerifySignedData(judge, body, *type, content);
    if (r == SE_ASN1Decoding) return 2419;
    if (r != kOk) return 2409;
    certificates = internal::CarriedCertificates(body);
    return kOk;
}

std::vector<Bytes> Carried(std::span<const std::uint8_t> body) {
    return internal::CarriedCertificates(body);
}

}  // namespace setkit::certmsg
