#include "svc/wrapped_data.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "asn1/asn1_coder.h"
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

EVKLErrorCode CVKLHMAC::HMAC(CVKLItem* out, CVKLItem* data, CVKLItem* key, CVKLTrace* trace,
                             CVKLHeap* heap) {
    if (out == nullptr || data == nullptr || key == nullptr || m_pLibrary == nullptr)
        return eVKL_InvalidArgument;
    constexpr unsigned kBlock = 64;
    unsigned char k[kBlock] = {};
    if (key->GetLength() > kBlock) {
        CVKLItem hashed;
        if (m_pLibrary->Hash(m_eAlg, nullptr, nullptr, m_pSource, &hashed, key, trace, heap) !=
            eVKL_OK) {
            VKLTraceError(trace, "CVKLHMAC::HMAC - CVKLCryptoLibrary::Hash((K ^ IPad) | Data) Error");
            return eVKL_HMACFailed;
        }
        std::memcpy(k, hashed.GetBuffer(), hashed.GetLength());
    } else if (key->GetLength() > 0) {
        std::memcpy(k, key->GetBuffer(), key->GetLength());
    }
    std::vector<unsigned char> work(kBlock + std::max<std::size_t>(data->GetLength(), 20));
    for (unsigned i = 0; i < kBlock; ++i) work[i] = k[i] ^ 0x36;
    if (data->GetLength() > 0) std::memcpy(work.data() + kBlock, data->GetBuffer(), data->GetLength());
    CVKLItem innerInput(work.data(), kBlock + data->GetLength());
    CVKLItem inner;
    EVKLErrorCode rc = m_pLibrary->Hash(m_eAlg, nullptr, nullptr, m_pSource, &inner, &innerInput,
                                        trace, heap);
    if (rc != eVKL_OK) {
        OPENSSL_cleanse(k, sizeof k);
        OPENSSL_cleanse(work.data(), work.size());
        VKLTraceError(trace, "CVKLHMAC::HMAC - CVKLCryptoLibrary::Hash((K ^ IPad) | Data) Error");
        return eVKL_HMACFailed;
    }
    for (unsigned i = 0; i < kBlock; ++i) work[i] = k[i] ^ 0x5c;
    std::memcpy(work.data() + kBlock, inner.GetBuffer(), inner.GetLength());
    CVKLItem outerInput(work.data(), kBlock + inner.GetLength());
    rc = m_pLibrary->Hash(m_eAlg, nullptr, nullptr, m_pSource, out, &outerInput, trace, heap);
    OPENSSL_cleanse(k, sizeof k);
    OPENSSL_cleanse(work.data(), work.size());
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLHMAC::HMAC - CVKLCryptoLibrary::Hash((K ^ OPad) | (1)) Error");
        return eVKL_HMACFailed;
    }
    return eVKL_OK;
}
