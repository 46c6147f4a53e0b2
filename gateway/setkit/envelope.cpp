// The kit's signed and enveloped data checked and made with OpenSSL's CMS: the cardholder's
// signature judged against the chain the merchant holds, and what the merchant sends the gateway
// enveloped for its key-exchange certificate.
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>

#include "asn1/set_module.h"
#include "setkit/kit_internal.h"
#include "setkit/setkit.h"

namespace setkit::internal {

namespace {

struct Free {
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(ASN1_OBJECT* p) const { ASN1_OBJECT_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

// pkcs-7 signedData, 1.2.840.113549.1.7.2
const std::uint8_t kSignedDataOid[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x07, 0x02};

void AppendLength(std::vector<std::uint8_t>& out, std::size_t length) {
    if (length < 0x80) {
        out.push_back(static_cast<std::uint8_t>(length));
        return;
    }
    std::uint8_t bytes[sizeof(std::size_t)];
    int n = 0;
    for (std::size_t l = length; l; l >>= 8) bytes[n++] = static_cast<std::uint8_t>(l);
    out.push_back(static_cast<std::uint8_t>(0x80 | n));
    while (n) out.push_back(bytes[--n]);
}

std::vector<std::uint8_t> Tlv(std::uint8_t tag, std::span<const std::uint8_t> content) {
    std::vector<std::uint8_t> out{tag};
    AppendLength(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// ContentInfo { type, [0] EXPLICIT content } around a bare PKCS #7 value.
std::vector<std::uint8_t> ContentInfo(std::span<const std::uint8_t> oid,
                                      std::span<const std::uint8_t> content) {
    std::vector<std::uint8_t> inner = Tlv(0x06, oid);
    const std::vector<std::uint8_t> tagged = Tlv(0xa0, content);
    inner.insert(inner.end(), tagged.begin(), tagged.end());
    return Tlv(0x30, inner);
}

// The header length of the DER value at `p`, 0 when it is not one whole value of `size`.
std::size_t HeaderOf(const std::uint8_t* p, std::size_t size, std::size_t& length) {
    if (size < 2) return 0;
    std::size_t header = 2;
    length = p[1];
    if (length & 0x80) {
        const std::size_t n = length & 0x7f;
        if (n == 0 || n > sizeof(std::size_t) || size < 2 + n) return 0;
        length = 0;
        for (std::size_t i = 0; i < n; ++i) length = (length << 8) | p[2 + i];
        header += n;
    }
    return length <= size - header ? header : 0;
}

// The [0] content of a DER ContentInfo.
bool ContentOf(const std::vector<std::uint8_t>& info, std::vector<std::uint8_t>& content) {
    std::size_t length = 0;
    std::size_t at = HeaderOf(info.data(), info.size(), length);
    if (!at || info[0] != 0x30) return false;
    std::size_t oid_length = 0;
    const std::size_t oid_header = HeaderOf(info.data() + at, info.size() - at, oid_length);
    if (!oid_header) return false;
    at += oid_header + oid_length;
    std::size_t tagged = 0;
    const std::size_t header = HeaderOf(info.data() + at, info.size() - at, tagged);
    if (!header || info[at] != 0xa0) return false;
    content.assign(info.begin() + static_cast<std::ptrdiff_t>(at + header),
                   info.begin() + static_cast<std::ptrdiff_t>(at + header + tagged));
    return true;
}

Owned<X509> Certificate(std::span<const std::uint8_t> der) {
    const unsigned char* p = der.data();
    return Owned<X509>(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

std::string OidText(const TVKLOID& oid) {
    std::string text;
    for (std::uint32_t i = 0; i < oid.count; ++i)
        text += (i ? "." : "") + std::to_string(oid.value[i]);
    return text;
}

// A whole DER ContentInfo whose inner content is of `content_type`: 0, SE_ASN1Decoding,
// SE_ObjectIDMismatch.
int Parse(const std::vector<std::uint8_t>& info, const TVKLOID& content_type,
          Owned<CMS_ContentInfo>& cms) {
    const unsigned char* p = info.data();
    cms.reset(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(info.size())));
    if (!cms || p != info.data() + info.size()) return SE_ASN1Decoding;
    char type[80];
    if (OBJ_obj2txt(type, sizeof type, CMS_get0_eContentType(cms.get()), 1) <= 0 ||
        OidText(content_type) != type)
        return 2433;  // SE_ObjectIDMismatch
    return kOk;
}

void BytesOf(BIO* memory, std::vector<std::uint8_t>& bytes) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory, &data);
    bytes.clear();
    if (size > 0) bytes.assign(data, data + size);
}

}  // namespace

int VerifySignedData(const Toolkit& kit, std::span<const std::uint8_t> signed_data,
                     const TVKLOID& content_type, std::vector<std::uint8_t>& content,
                     std::span<const std::uint8_t> signer_like) {
    return VerifySignedDataTo(kit.chain, signed_data, content_type, content, signer_like);
}

int VerifySignedDataTo(std::span<const std::vector<std::uint8_t>> trust,
                       std::span<const std::uint8_t> signed_data, const TVKLOID& content_type,
                       std::vector<std::uint8_t>& content,
                       std::span<const std::uint8_t> signer_like, std::vector<std::uint8_t>* signer) {
    content.clear();
    if (signer) signer->clear();
    const std::vector<std::uint8_t> info = ContentInfo(kSignedDataOid, signed_data);
    Owned<CMS_ContentInfo> cms;
    if (const int r = Parse(info, content_type, cms); r != kOk) return r;
    // The CAs trusted: a chain is judged up to one of its self-signed roots, the CAs between
    // found here or in the signed data.
    Owned<X509_STORE> store(X509_STORE_new());
    if (!store) return SE_Memory;
    for (const auto& der : trust) {
        Owned<X509> ca = Certificate(der);
        if (!ca) return SE_LoadCertificate;
        if (!X509_STORE_add_cert(store.get(), ca.get())) return SE_Memory;
    }
    // SET's own certificate extensions are critical; the chain itself is what is judged.
    X509_VERIFY_PARAM* param = X509_STORE_get0_param(store.get());
    X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_IGNORE_CRITICAL);
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_ANY);
    Owned<BIO> out(BIO_new(BIO_s_mem()));
    if (!out) return SE_Memory;
    if (CMS_verify(cms.get(), nullptr, store.get(), nullptr, out.get(), CMS_BINARY) != 1)
        return 2502;  // SE_InvalidSignature
    if (!signer_like.empty() || signer) {
        Owned<STACK_OF(X509)> signers(CMS_get0_signers(cms.get()));
        X509* first = signers && sk_X509_num(signers.get()) == 1 ? sk_X509_value(signers.get(), 0)
                                                                 : nullptr;
        bool same = first != nullptr;
        if (!signer_like.empty()) {
            // Only the party of that certificate may have signed.
            Owned<X509> like = Certificate(signer_like);
            same = same && like &&
                   X509_NAME_cmp(X509_get_subject_name(first), X509_get_subject_name(like.get())) ==
                       0;
        }
        if (same && signer) {
            unsigned char* der = nullptr;
            const int size = i2d_X509(first, &der);
            if (size > 0) signer->assign(der, der + size);
            OPENSSL_free(der);
            same = size > 0;
        }
        // The signers are the structure's own certificates.
        if (signers) sk_X509_free(signers.release());
        if (!same) return 2502;
    }
    BytesOf(out.get(), content);
    return kOk;
}

bool SameSubject(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    Owned<X509> first = Certificate(a), second = Certificate(b);
    return first && second &&
           X509_NAME_cmp(X509_get_subject_name(first.get()), X509_get_subject_name(second.get())) ==
               0;
}

int Envelope(std::span<const std::uint8_t> recipient, std::span<const std::uint8_t> content,
             const TVKLOID& content_type, std::vector<std::uint8_t>& enveloped) {
    enveloped.clear();
    if (recipient.empty()) return SE_MissingCert;
    Owned<X509> gateway = Certificate(recipient);
    Owned<STACK_OF(X509)> recipients(sk_X509_new_null());
    if (!gateway || !recipients) return SE_LoadCertificate;
    if (!sk_X509_push(recipients.get(), gateway.get())) return SE_Memory;
    gateway.release();
    Owned<BIO> in(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
    Owned<CMS_ContentInfo> cms(CMS_encrypt(recipients.get(), nullptr, EVP_des_ede3_cbc(),
                                           CMS_BINARY | CMS_PARTIAL));
    Owned<ASN1_OBJECT> type(OBJ_txt2obj(OidText(content_type).c_str(), 1));
    if (!in || !cms || !type || CMS_set1_eContentType(cms.get(), type.get()) != 1 ||
        CMS_final(cms.get(), in.get(), nullptr, CMS_BINARY) != 1)
        return 2504;  // SE_EnvelopeInvalid
    unsigned char* der = nullptr;
    const int size = i2d_CMS_ContentInfo(cms.get(), &der);
    if (size <= 0) return 2504;
    const std::vector<std::uint8_t> info(der, der + size);
    OPENSSL_free(der);
    return ContentOf(info, enveloped) ? kOk : 2504;
}

int OpenEnvelope(std::span<const std::uint8_t> key, std::span<const std::uint8_t> recipient,
                 std::span<const std::uint8_t> enveloped, const TVKLOID& content_type,
                 std::vector<std::uint8_t>& content) {
    content.clear();
    if (key.empty() || recipient.empty()) return SE_MissingCert;
    static const std::uint8_t kEnvelopedDataOid[] = {0x2a, 0x86, 0x48, 0x86, 0xf7,
                                                     0x0d, 0x01, 0x07, 0x03};
    const std::vector<std::uint8_t> info = ContentInfo(kEnvelopedDataOid, enveloped);
    Owned<CMS_ContentInfo> cms;
    if (const int r = Parse(info, content_type, cms); r != kOk) return r;
    const unsigned char* k = key.data();
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        d2i_AutoPrivateKey(nullptr, &k, static_cast<long>(key.size())), EVP_PKEY_free);
    Owned<X509> certificate = Certificate(recipient);
    Owned<BIO> out(BIO_new(BIO_s_mem()));
    if (!pkey || !certificate || !out) return SE_LoadKeySet;
    if (CMS_decrypt(cms.get(), pkey.get(), certificate.get(), nullptr, out.get(), CMS_BINARY) != 1)
        return 2504;  // SE_EnvelopeInvalid
    BytesOf(out.get(), content);
    return kOk;
}

int SignWith(std::span<const std::uint8_t> key,
             const std::vector<std::span<const std::uint8_t>>& certificates,
             const TVKLOID& content_type, std::span<const std::uint8_t> content,
             std::vector<std::uint8_t>& signed_data) {
    signed_data.clear();
    if (certificates.empty()) return SE_MissingCert;
    const unsigned char* p = key.data();
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(key.size())), EVP_PKEY_free);
    if (!pkey) return SE_LoadKeySet;
    Owned<X509> signer = Certificate(certificates.front());
    Owned<STACK_OF(X509)> others(sk_X509_new_null());
    if (!signer || !others) return SE_LoadCertificate;
    for (std::size_t i = 1; i < certificates.size(); ++i) {
        Owned<X509> ca = Certificate(certificates[i]);
        if (!ca || !sk_X509_push(others.get(), ca.get())) return SE_LoadCertificate;
        ca.release();
    }
    Owned<BIO> in(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
    Owned<CMS_ContentInfo> cms(CMS_sign(nullptr, nullptr, others.get(), nullptr,
                                        CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP));
    Owned<ASN1_OBJECT> type(OBJ_txt2obj(OidText(content_type).c_str(), 1));
    if (!in || !cms || !type || CMS_set1_eContentType(cms.get(), type.get()) != 1 ||
        !CMS_add1_signer(cms.get(), signer.get(), pkey.get(), EVP_sha1(),
                         CMS_BINARY | CMS_NOSMIMECAP) ||
        CMS_final(cms.get(), in.get(), nullptr, CMS_BINARY) != 1)
        return 2458;
    unsigned char* der = nullptr;
    const int size = i2d_CMS_ContentInfo(cms.get(), &der);
    if (size <= 0) return 2458;
    const std::vector<std::uint8_t> info(der, der + size);
    OPENSSL_free(der);
    return ContentOf(info, signed_data) ? kOk : 2458;
}

std::vector<std::uint8_t> DigestedData(const TVKLOID& content_type,
                                       std::span<const std::uint8_t> content) {
    // SEQUENCE { 0, sha-1, ContentInfo { type }, OCTET STRING digest }
    unsigned char digest[20];
    unsigned int digest_size = 0;
    EVP_Digest(content.data(), content.size(), digest, &digest_size, EVP_sha1(), nullptr);
    static const std::uint8_t kVersionAndSha1[] = {0x02, 0x01, 0x00, 0x30, 0x09, 0x06, 0x05,
                                                   0x2b, 0x0e, 0x03, 0x02, 0x1a, 0x05, 0x00};
    std::vector<std::uint8_t> inner(std::begin(kVersionAndSha1), std::end(kVersionAndSha1));
    const std::vector<std::uint8_t> info = Tlv(0x30, Tlv(0x06, OidBytes(content_type)));
    inner.insert(inner.end(), info.begin(), info.end());
    const std::vector<std::uint8_t> octets = Tlv(0x04, std::span<const std::uint8_t>(digest, digest_size));
    inner.insert(inner.end(), octets.begin(), octets.end());
    return Tlv(0x30, inner);
}

std::vector<std::uint8_t> OidBytes(const TVKLOID& oid) {
    std::vector<std::uint8_t> out;
    if (oid.count < 2) return out;
    const auto base128 = [&](std::uint64_t v) {
        std::uint8_t bytes[10];
        int n = 0;
        do {
            bytes[n++] = static_cast<std::uint8_t>(v & 0x7f);
            v >>= 7;
        } while (v);
        while (n > 1) out.push_back(static_cast<std::uint8_t>(bytes[--n] | 0x80));
        out.push_back(bytes[0]);
    };
    base128(static_cast<std::uint64_t>(oid.value[0]) * 40 + oid.value[1]);
    for (std::uint32_t i = 2; i < oid.count; ++i) base128(oid.value[i]);
    return out;
}

}  // namespace setkit::internal
