#include "svc/wrapped_data.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "asn1/asn1_coder.h"
#include "frame/openssl_context.h"
#include "svc/object_id.h"

namespace {

bool CopyToHeap(CVKLItem& item, TVKLOctets& out, CVKLHeap* heap) {
    unsigned char* bytes = nullptr;
    unsigned length = 0;
    if (item.GetLength() == 0) {
        out = TVKLOctets{0, nullptr};
        return true;
    }
    if (!item.CopyTo(&bytes, &length, heap)) return false;
    out = TVKLOctets{length, bytes};
    return true;
}

}  // namespace

// ------------------------------------------------------------------ digested data

EVKLErrorCode CVKLDigestedData::SetAlgorithmInfo(void* algorithmIdentifier, EVKLHashAlg alg,
                                                 CVKLTrace* trace, CVKLHeap* heap) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLDigestedData::SetAlgorithmInfo - Error in ASN1Svc initialization");
        return rc;
    }
    if (alg != eHashAlg_SHA1) {
        VKLTraceError(trace, "CVKLDigestedData::SetAlgorithmInfo - Hash Algorithm Not Supported");
        return eVKL_AlgorithmNotSupported;
    }
    auto* id = static_cast<TVKLAlgorithmIdentifier*>(algorithmIdentifier);
    if (id == nullptr) return eVKL_InvalidArgument;
    id->algorithm = VKLASN_id_sha1;
    unsigned char null[] = {0x05, 0x00};
    rc = CVKLASN1EncDecOSS::SetOpenType(&id->parameters, 0, 2, null, nullptr, trace, heap);
    if (rc != eVKL_OK) return rc;
    id->bit_mask |= TVKLAlgorithmIdentifier::parameters_present;
    return eVKL_OK;
}

EVKLErrorCode CVKLDigestedData::DetachedDigest(void* out, void* contentType, CVKLItem* data,
                                               unsigned, CVKLTrace* trace, CVKLHeap* heap) {
    auto* dd = static_cast<TVKLDigestedData*>(out);
    if (dd == nullptr || contentType == nullptr || data == nullptr || heap == nullptr ||
        m_pLibrary == nullptr)
        return eVKL_InvalidArgument;
    dd->version = 0;
    EVKLErrorCode rc = SetAlgorithmInfo(&dd->digestAlgorithm, m_eAlg, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLDigestedData::DetachedDigest - SetAlgorithmInfo() error");
        return rc;
    }
    rc = CVKLObjectID::CopyObjectID(&dd->contentInfo.contentType, contentType, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLDigestedData::DetachedDigest - CVKLObjectID::CopyObjectID() error");
        return rc;
    }
    dd->contentInfo.bit_mask &= ~TVKLContentInfo::content_present;
    CVKLItem digest;
    rc = m_pLibrary->Hash(m_eAlg, nullptr, m_pKey, m_pSource, &digest, data, trace, heap);
    if (rc == eVKL_OK && !CopyToHeap(digest, dd->digest, heap)) rc = eVKL_NoMemory;
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLDigestedData::DetachedDigest - CVKLCryptoLibrary::Hash() error");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLDigestedData::Digest(void* out, void* contentType, CVKLItem* data,
                                       unsigned flags, CVKLTrace* trace, CVKLHeap* heap) {
    EVKLErrorCode rc = DetachedDigest(out, contentType, data, flags, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLDigestedData::DetachedDigest - DetachedDigest() error");
        return rc;
    }
    auto* dd = static_cast<TVKLDigestedData*>(out);
    rc = CVKLASN1EncDecOSS::SetOpenType(&dd->contentInfo.content, 0, data, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLDigestedData::DetachedDigest - CVKLASN1EncDecOSS::SetOpenType() error");
        return rc;
    }
    dd->contentInfo.bit_mask |= TVKLContentInfo::content_present;
    return eVKL_OK;
}

EVKLErrorCode CVKLDigestedData::ToItem(bool withContent, CVKLItem* out, void* contentType,
                                       CVKLItem* data, CVKLTrace* trace) {
    if (out == nullptr) return eVKL_InvalidArgument;
    CVKLHeap heap;
    TVKLDigestedData dd{};
    EVKLErrorCode rc = withContent ? Digest(&dd, contentType, data, 0, trace, &heap)
                                   : DetachedDigest(&dd, contentType, data, 0, trace, &heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, withContent ? "CVKLDigestedData::DetachedDigest - Digest() error"
                                         : "CVKLDigestedData::DetachedDigest - DetachedDigest() error");
        return rc;
    }
    CVKLASN1EncDecOSS coder;
    rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLDigestedData::DetachedDigest - CVKLASN1Svc::Init() error");
        return rc;
    }
    rc = coder.Encode(eVKLPdu_DigestedData, &dd, out, trace, &heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLDigestedData::DetachedDigest - CVKLASN1Svc::Encode() error");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLDigestedData::DetachedDigest(CVKLItem* out, void* contentType, CVKLItem* data,
                                               unsigned, CVKLTrace* trace, CVKLHeap*) {
    return ToItem(false, out, contentType, data, trace);
}

EVKLErrorCode CVKLDigestedData::Digest(CVKLItem* out, void* contentType, CVKLItem* data,
                                       unsigned, CVKLTrace* trace, CVKLHeap*) {
    return ToItem(true, out, contentType, data, trace);
}

int CVKLDigestedData::operator==(const CVKLDigestedData& other) const {
    CVKLASN1EncDecOSS coder;
    if (coder.Init(nullptr) != eVKL_OK) return 0;
    return coder.IsEqual(eVKLPdu_DigestedData, m_pDigestedData, other.m_pDigestedData, nullptr,
                         nullptr)
               ? 1
               : 0;
}

// ------------------------------------------------------------------ encrypted data

EVKLErrorCode CVKLEncryptedData::SetAlgorithmInfo(void* algorithmIdentifier, EVKLEncryptAlg alg,
                                                  TVKLEncryptParms* parms, CVKLTrace* trace,
                                                  CVKLHeap* heap) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::SetAlgorithmInfo - CVKLASN1Svc::Init() Error");
        return rc;
    }
    if (alg != eEncrAlg_DES_CBC_IV8) {
        VKLTraceError(trace, "CVKLEncryptedData::SetAlgorithmInfo - Algorithm Not Supported Error");
        return eVKL_AlgorithmNotSupported;
    }
    auto* id = static_cast<TVKLAlgorithmIdentifier*>(algorithmIdentifier);
    if (id == nullptr || parms == nullptr) return eVKL_InvalidArgument;
    id->algorithm = VKLASN_id_desCBC;
    TVKLOctets iv{8, parms->m_IV};
    CVKLItem der;
    rc = coder.Encode(eVKLPdu_CBC8Parameter, &iv, &der, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::SetAlgorithmInfo - CVKLASN1Svc::Encode() Error");
        return rc;
    }
    rc = CVKLASN1EncDecOSS::SetOpenType(&id->parameters, eVKLPdu_CBC8Parameter, &der, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::SetAlgorithmInfo - CVKLASN1Svc::SetOpenType() Error");
        return rc;
    }
    id->bit_mask |= TVKLAlgorithmIdentifier::parameters_present;
    return eVKL_OK;
}

EVKLErrorCode CVKLEncryptedData::EK(void* out, void* contentType, CVKLItem* data, CVKLKey* key,
                                    unsigned, CVKLTrace* trace, CVKLHeap* heap) {
    auto* ed = static_cast<TVKLEncryptedData*>(out);
    if (ed == nullptr || data == nullptr || heap == nullptr || m_pLibrary == nullptr ||
        m_pSource == nullptr)
        return eVKL_InvalidArgument;
    ed->version = 0;
    TVKLEncryptedContentInfo& info = ed->encryptedContentInfo;
    info.bit_mask |= TVKLEncryptedContentInfo::encryptedContent_present;
    EVKLErrorCode rc = CVKLObjectID::CopyObjectID(&info.contentType, contentType, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::EK - CVKLObjectID::CopyObjectID() Error");
        return rc;
    }
    TVKLEncryptParms parms{};
    rc = m_pSource->GetEntropy(parms.m_IV, 8, trace);
    if (rc != eVKL_OK) return rc;
    rc = SetAlgorithmInfo(&info.contentEncryptionAlgorithm, m_eAlg, &parms, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::EK - SetAlgorithmInfo() Error");
        return rc;
    }
    CVKLItem cipher;
    rc = m_pLibrary->Encrypt(m_eAlg, &parms, key, m_pSource, &cipher, data, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::EK - CVKLCryptoLibrary::Encrypt() Error");
        return rc;
    }
    if (!CopyToHeap(cipher, info.encryptedContent, heap)) {
        VKLTraceError(trace, "CVKLEncryptedData::EK - CVKLItem::CopyTo() Error");
        return eVKL_CheckFailed;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLEncryptedData::EK(void* contentType, CVKLItem* data, CVKLItem* out,
                                    CVKLKey* key, unsigned flags, CVKLTrace* trace, CVKLHeap*) {
    if (out == nullptr) return eVKL_InvalidArgument;
    CVKLHeap heap;
    TVKLEncryptedData ed{};
    EVKLErrorCode rc = EK(&ed, contentType, data, key, flags, trace, &heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::EK - EK() Error");
        return rc;
    }
    CVKLASN1EncDecOSS coder;
    rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::EK - CVKLASN1Svc::Init() Error");
        return rc;
    }
    rc = coder.Encode(eVKLPdu_EncryptedData, &ed, out, trace, &heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::EK - CVKLASN1Svc::Encode() Error");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLEncryptedData::DeEK(void* encryptedData, void*, CVKLItem* out, CVKLKey* key,
                                      unsigned, CVKLTrace* trace, CVKLHeap* heap) {
    auto* ed = static_cast<TVKLEncryptedData*>(encryptedData);
    if (ed == nullptr || out == nullptr || m_pLibrary == nullptr) return eVKL_InvalidArgument;
    if (ed->version != 0) {
        VKLTraceError(trace, "CVKLEncryptedData::DeEK - Version Mismatch Error");
        return eVKL_EncryptedDataVersion;
    }
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::DeEK - CVKLASN1Svc::Init() Error");
        return rc;
    }
    TVKLEncryptedContentInfo& info = ed->encryptedContentInfo;
    TVKLOpenType& params = info.contentEncryptionAlgorithm.parameters;
    int pdu = eVKLPdu_CBC8Parameter;
    void* value = nullptr;
    CVKLHeap local;
    rc = (info.contentEncryptionAlgorithm.bit_mask & TVKLAlgorithmIdentifier::parameters_present)
             ? coder.Decode(&pdu, params.encoded, params.length, &value, 0, trace, &local)
             : eVKL_DecodeFailed;
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::DeEK - CVKLASN1Svc::Decode() Error");
        return rc;
    }
    TVKLEncryptParms parms{};
    std::memcpy(parms.m_IV, static_cast<TVKLOctets*>(value)->value, 8);
    static const unsigned char none = 0;
    bool present = (info.bit_mask & TVKLEncryptedContentInfo::encryptedContent_present) != 0;
    CVKLItem cipher(present && info.encryptedContent.value ? info.encryptedContent.value : &none,
                    present ? info.encryptedContent.length : 0);
    rc = m_pLibrary->Decrypt(m_eAlg, &parms, key, m_pSource, out, &cipher, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::DeEK - CVKLCryptoLibrary::Decrypt() Error");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLEncryptedData::DeEK(void* contentType, CVKLItem* out, CVKLItem* der,
                                      CVKLKey* key, unsigned flags, CVKLTrace* trace,
                                      CVKLHeap* heap) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::DeEK - CVKLASN1Svc::Init() Error");
        return rc;
    }
    CVKLHeap local;
    int pdu = eVKLPdu_EncryptedData;
    void* value = nullptr;
    rc = coder.Decode(&pdu, der, &value, 0, trace, &local);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::DeEK - CVKLASN1Svc::Decode() Error");
        return rc;
    }
    rc = DeEK(value, contentType, out, key, flags, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLEncryptedData::DeEK - DeEK() Error");
        return rc;
    }
    return eVKL_OK;
}

// ------------------------------------------------------------------ linked data

EVKLErrorCode CVKLLinkedData::Link(CVKLItem* out, CVKLItem* from, CVKLItem* to,
                                   void* contentType, unsigned, CVKLTrace* trace,
                                   CVKLHeap* heap) {
    if (out == nullptr || from == nullptr || to == nullptr || contentType == nullptr ||
        heap == nullptr)
        return eVKL_InvalidArgument;
    CVKLHeap local;
    TVKLLinkedData linked{};
    if (CVKLASN1EncDecOSS::SetOpenType(&linked.t1, 0, from, trace, &local) != eVKL_OK) {
        VKLTraceError(trace, "CVKLLinkedData::Link - CVKLASN1Svc::SetOpenType(LinkFrom) Error");
        return eVKL_LinkFailed;
    }
    CVKLDigestedData digester(m_pLibrary, m_pSource, m_eAlg, m_pKey);
    if (digester.DetachedDigest(&linked.t2, contentType, to, 0, trace, &local) != eVKL_OK) {
        VKLTraceError(trace, "CVKLLinkedData::Link - CVKLDigestedData::DetachedDigest(LinkTo) Error");
        return eVKL_LinkFailed;
    }
    CVKLASN1EncDecOSS coder;
    if (coder.Init(nullptr) != eVKL_OK) {
        VKLTraceError(trace, "CVKLLinkedData::Link - CVKLASn1Svc::Init() Error");
        return eVKL_LinkFailed;
    }
    if (coder.Encode(eVKLPdu_LinkedData, &linked, out, trace, &local) != eVKL_OK) {
        VKLTraceError(trace, "CVKLLinkedData::Link - CVKLASn1Svc::Encode(LinkedData) Error");
        return eVKL_LinkFailed;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLLinkedData::DeLink(CVKLItem* outFrom, CVKLItem* linked, CVKLItem* to,
                                     void* contentType, unsigned, CVKLTrace* trace,
                                     CVKLHeap* heap) {
    if (outFrom == nullptr || linked == nullptr || to == nullptr || contentType == nullptr ||
        heap == nullptr)
        return eVKL_InvalidArgument;
    CVKLASN1EncDecOSS coder;
    if (coder.Init(nullptr) != eVKL_OK) {
        VKLTraceError(trace, "CVKLLinkedData::Link - CVKLASn1Svc::Init() Error");
        return eVKL_DeLinkFailed;
    }
    int pdu = eVKLPdu_LinkedData;
    void* value = nullptr;
    if (coder.Decode(&pdu, linked, &value, 0, trace, &m_Heap) != eVKL_OK) {
        VKLTraceError(trace, "CVKLLinkedData::Link - CVKLASn1Svc::Decode(LinkedData) Error");
        return eVKL_DeLinkFailed;
    }
    auto* ld = static_cast<TVKLLinkedData*>(value);
    CVKLItem digest;
    if (m_pLibrary == nullptr ||
        m_pLibrary->Hash(m_eAlg, nullptr, m_pKey, m_pSource, &digest, to, trace, heap) != eVKL_OK)
        return eVKL_DeLinkFailed;
    if (digest.GetLength() != ld->t2.digest.length ||
        std::memcmp(digest.GetBuffer(), ld->t2.digest.value, digest.GetLength()) != 0)
        return eVKL_DeLinkFailed;
    if (CVKLASN1EncDecOSS::GetOpenType(&ld->t1, &pdu, outFrom, trace, heap) != eVKL_OK) {
        VKLTraceError(trace, "CVKLLinkedData::Link - CVKLASn1Svc::GetOpenType(LinkFrom) Error");
        return eVKL_DeLinkFailed;
    }
    return eVKL_OK;
}

// ------------------------------------------------------------------ HMAC

namespace {

// An HMAC context of our library context with its digest set and no key; null when OpenSSL
// cannot make one. Only duplicated, never used itself, so threads may share it.
EVP_MAC_CTX* HmacTemplate(const char* digest) {
    auto make = [](const char* name) -> EVP_MAC_CTX* {
        EVP_MAC* mac = EVP_MAC_fetch(VKLOpenSSLContext(), "HMAC", nullptr);
        EVP_MAC_CTX* context = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
        EVP_MAC_free(mac);
        char buffer[8];
        std::strcpy(buffer, name);
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, buffer, 0),
                               OSSL_PARAM_construct_end()};
        if (context != nullptr && EVP_MAC_CTX_set_params(context, params) != 1) {
            EVP_MAC_CTX_free(context);
            context = nullptr;
        }
        return context;
    };
    static EVP_MAC_CTX* const sha1 = make("SHA1");
    static EVP_MAC_CTX* const md5 = make("MD5");
    return std::strcmp(digest, "SHA1") == 0 ? sha1 : md5;
}

}  // namespace

EVKLErrorCode CVKLHMAC::HMAC(CVKLItem* out, CVKLItem* data, CVKLItem* key, CVKLTrace* trace,
                             CVKLHeap*) {
    if (out == nullptr || data == nullptr || key == nullptr || m_pLibrary == nullptr)
        return eVKL_InvalidArgument;
    if (m_eAlg != eHashAlg_SHA1 && m_eAlg != eHashAlg_MD5) {
        VKLTraceError(trace, "CVKLHMAC::HMAC - CVKLCryptoLibrary::Hash((K ^ IPad) | Data) Error");
        return eVKL_HMACFailed;
    }
    // OpenSSL's HMAC on our own context: the whole of RFC 2104, keys over a block hashed first.
    // A context per digest is set up once; each call keys a copy of it.
    EVP_MAC_CTX* context = EVP_MAC_CTX_dup(m_eAlg == eHashAlg_SHA1 ? HmacTemplate("SHA1")
                                                                   : HmacTemplate("MD5"));
    OSSL_PARAM* params = nullptr;
    static const unsigned char none = 0;
    unsigned char result[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    bool inner = context != nullptr &&
                 EVP_MAC_init(context, key->GetBuffer() ? key->GetBuffer() : &none,
                              key->GetLength(), params) == 1 &&
                 EVP_MAC_update(context, data->GetBuffer() ? data->GetBuffer() : &none,
                                data->GetLength()) == 1;
    bool outer = inner && EVP_MAC_final(context, result, &length, sizeof result) == 1;
    EVP_MAC_CTX_free(context);
    if (!inner) {
        VKLTraceError(trace, "CVKLHMAC::HMAC - CVKLCryptoLibrary::Hash((K ^ IPad) | Data) Error");
        return eVKL_HMACFailed;
    }
    if (!outer) {
        VKLTraceError(trace, "CVKLHMAC::HMAC - CVKLCryptoLibrary::Hash((K ^ OPad) | (1)) Error");
        return eVKL_HMACFailed;
    }
    out->Init(result, static_cast<unsigned>(length));
    OPENSSL_cleanse(result, sizeof result);
    return eVKL_OK;
}
