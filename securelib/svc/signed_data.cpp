#include "svc/signed_data.h"

#include <cstring>
#include <string>

#include "svc/object_id.h"
#include "svc/wrapped_data.h"
#include "svc/x500_name.h"

namespace {

bool SameOid(const TVKLOID& a, const TVKLOID& b) {
    return a.count == b.count && std::memcmp(a.value, b.value, a.count * sizeof(a.value[0])) == 0;
}

template <typename T>
T* Take(CVKLHeap* heap) {
    void* block = heap == nullptr ? nullptr : heap->MemAlloc(sizeof(T));
    if (block != nullptr) std::memset(block, 0, sizeof(T));
    return static_cast<T*>(block);
}

bool CopyBytes(const CVKLItem& item, TVKLOctets& out, CVKLHeap* heap) {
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

// Traces "<class>::<op> - <what>".
void Fail(CVKLTrace* trace, const char* op, const char* what) {
    std::string line = std::string("CVKLSignedData::") + op + " - " + what;
    VKLTraceError(trace, line.c_str());
}

}  // namespace

EVKLErrorCode CVKLSignedData::SetAlgorithmInfo(void* algorithmIdentifier, EVKLSignAlg alg,
                                               CVKLTrace* trace, CVKLHeap* heap) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSignedData::SetAlgorithmInfo - Error in ASN1Svc initialization");
        return rc;
    }
    if (alg != eSignAlg_SHA1WithRSAEncryption) {
        VKLTraceError(trace, "CVKLSignedData::SetAlgorithmInfo - Algorithm Not Supported");
        return eVKL_AlgorithmNotSupported;
    }
    auto* id = static_cast<TVKLAlgorithmIdentifier*>(algorithmIdentifier);
    if (id == nullptr) return eVKL_InvalidArgument;
    id->algorithm = VKLASN_id_rsaEncryption;
    unsigned char null[] = {0x05, 0x00};
    rc = CVKLASN1EncDecOSS::SetOpenType(&id->parameters, 0, 2, null, nullptr, trace, heap);
    if (rc != eVKL_OK) return rc;
    id->bit_mask |= TVKLAlgorithmIdentifier::parameters_present;
    return eVKL_OK;
}

EVKLErrorCode CVKLSignedData::SetAlgorithmParms(void* algorithmIdentifier, EVKLSignAlg* outAlg,
                                                TVKLSignParms* outParms, CVKLTrace* trace,
                                                CVKLHeap*) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSignedData::SetAlgorithmParms - Error in ASN1Svc initialization");
        return rc;
    }
    auto* id = static_cast<TVKLAlgorithmIdentifier*>(algorithmIdentifier);
    if (id == nullptr || !SameOid(id->algorithm, VKLASN_id_rsaEncryption)) {
        VKLTraceError(trace, "CVKLSignedData::SetAlgorithmParms - Algorithm Not Supported");
        return eVKL_AlgorithmNotSupported;
    }
    if (outAlg != nullptr) *outAlg = eSignAlg_SHA1WithRSAEncryption;
    if (outParms != nullptr) outParms->m_uModulusBits = 1024;
    return eVKL_OK;
}

EVKLErrorCode CVKLSignedData::InitSignOnly(void* signedData, void* contentType, CVKLItem* content,
                                           CVKLOList* certificates, CVKLOList* crls, unsigned,
                                           CVKLTrace* trace, CVKLHeap* heap) {
    auto* sd = static_cast<TVKLSignedData*>(signedData);
    if (sd == nullptr || contentType == nullptr || content == nullptr) return eVKL_InvalidArgument;
    sd->bit_mask = 0;
    m_Content.Init(content);
    sd->version = 2;
    auto* digestAlg = Take<TVKLDigestAlgorithms>(heap);
    if (digestAlg == nullptr) {
        VKLTraceError(trace, "CVKLSignedData::InitSignOnly - Memory Allocation of Digest Algorithm ID Error");
        return eVKL_NoMemory;
    }
    EVKLErrorCode rc = CVKLDigestedData::SetAlgorithmInfo(&digestAlg->value, m_eHashAlg, trace, heap);
    if (rc != eVKL_OK) return rc;
    sd->digestAlgorithms = digestAlg;
    sd->contentInfo.bit_mask = 0;
    rc = CVKLObjectID::CopyObjectID(&sd->contentInfo.contentType, contentType, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSignedData::InitSignOnly - CVKLObjectID::CopyObjectID() Error");
        return rc;
    }
    sd->certificates = nullptr;
    for (unsigned i = 0; certificates != nullptr && certificates->GetItem(i) != nullptr; ++i) {
        auto* node = Take<TVKLNode<TVKLCertificate*>>(heap);
        if (node == nullptr) return eVKL_NoMemory;
        node->value = static_cast<TVKLCertificate*>(
            static_cast<CVKLX509Certificate*>(certificates->GetItem(i))->GetStructure());
        node->next = sd->certificates;
        sd->certificates = node;
        sd->bit_mask |= TVKLSignedData::certificates_present;
    }
    sd->crls = nullptr;
    for (unsigned i = 0; crls != nullptr && crls->GetItem(i) != nullptr; ++i) {
        auto* node = Take<TVKLNode<TVKLCRL*>>(heap);
        if (node == nullptr) return eVKL_NoMemory;
        node->value =
            static_cast<TVKLCRL*>(static_cast<CVKLX509CRL*>(crls->GetItem(i))->GetStructure());
        node->next = sd->crls;
        sd->crls = node;
        sd->bit_mask |= TVKLSignedData::crls_present;
    }
    sd->signerInfos = nullptr;
    return eVKL_OK;
}

EVKLErrorCode CVKLSignedData::InitSign(void* signedData, void* contentType, CVKLItem* content,
                                       CVKLOList* certificates, CVKLOList* crls, unsigned flags,
                                       CVKLTrace* trace, CVKLHeap* heap) {
    EVKLErrorCode rc = InitSignOnly(signedData, contentType, content, certificates, crls, flags,
                                    trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSignedData::InitSign - InitSignOnly() Error");
        return rc;
    }
    auto* sd = static_cast<TVKLSignedData*>(signedData);
    rc = CVKLASN1EncDecOSS::SetOpenType(&sd->contentInfo.content, 0, content, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSignedData::InitSign - CVKLASN1Svc::SetOpenType() Error");
        return rc;
    }
    sd->contentInfo.bit_mask |= TVKLContentInfo::content_present;
    return eVKL_OK;
}

EVKLErrorCode CVKLSignedData::AddSigner(void* signedData, CVKLX509Certificate* signer,
                                        CVKLKey* privateKey, unsigned, unsigned flags,
                                        CVKLTrace* trace, CVKLHeap* heap) {
    auto fail = [&](const char* what) {
        Fail(trace, "AddSigner", what);
        return eVKL_AddSignerFailed;
    };
    auto* sd = static_cast<TVKLSignedData*>(signedData);
    if (sd == nullptr || m_pLibrary == nullptr || heap == nullptr ||
        (signer == nullptr && !(flags & eFlagEmptyIssuer)))
        return eVKL_AddSignerFailed;
    CVKLASN1EncDecOSS coder;
    if (coder.Init(nullptr) != eVKL_OK) return fail("Error in ASN1Svc initialization");
    auto* node = Take<TVKLSignerInfos>(heap);
    if (node == nullptr) return fail("Error in allocating memory for SI");
    node->next = sd->signerInfos;
    sd->signerInfos = node;
    TVKLSignerInfo& si = node->value;
    si.bit_mask = TVKLSignerInfo::authenticatedAttributes_present;
    si.version = 2;

    if (flags & eFlagEmptyIssuer) {
        si.issuerAndSerialNumber.issuer.choice = 1;
        si.issuerAndSerialNumber.issuer.rdnSequence = nullptr;
        static const unsigned char zero = 0;
        if (!CopyBytes(CVKLItem(&zero, 1), si.issuerAndSerialNumber.serialNumber, heap))
            return fail("Error in allocating memory for SI");
    } else {
        if (CVKLX500Name::CopyName(&si.issuerAndSerialNumber.issuer,
                                   signer->GetIssuerNameStructure(), trace, heap) != eVKL_OK ||
            !CopyBytes(*signer->GetSerialNumber(), si.issuerAndSerialNumber.serialNumber, heap))
            return fail("CVKLX500Name::CopyName() Error");
    }
    if (CVKLDigestedData::SetAlgorithmInfo(&si.digestAlgorithm, m_eHashAlg, trace, heap) !=
        eVKL_OK)
        return fail("CVKLDigestedData::SetAlgorithmInfo() Error");

    // The message digest, then the content type at the head: they encode in that DER order.
    auto* digestAttr = Take<TVKLAttributes>(heap);
    if (digestAttr == nullptr)
        return fail("Error in allocating memory for MessageDigest Attribute");
    digestAttr->value.type = VKLASN_messageDigest;
    CVKLItem digest, digestDer;
    if (m_pLibrary->Hash(m_eHashAlg, nullptr, nullptr, m_pSource, &digest, &m_Content, trace,
                         heap) != eVKL_OK)
        return fail("CVKLCryptoLibrary::Hash(Content) Error");
    TVKLOctets digestValue{digest.GetLength(), digest.GetBuffer()};
    if (coder.Encode(eVKLPdu_MessageDigest, &digestValue, &digestDer, trace, nullptr) != eVKL_OK)
        return fail("CVKLASN1Svc::Encode(Message Digest Attribute) Error");
    if (CVKLASN1EncDecOSS::SetOpenType(&digestAttr->value.values.value, 0, &digestDer, trace,
                                       heap) != eVKL_OK)
        return fail("CVKLASN1Svc::SetOpenType() Error");

    auto* typeAttr = Take<TVKLAttributes>(heap);
    if (typeAttr == nullptr) return fail("Error in allocating memory for ContentType Attribute");
    typeAttr->value.type = VKLASN_contentType;
    CVKLItem typeDer;
    if (coder.Encode(eVKLPdu_ContentType, &sd->contentInfo.contentType, &typeDer, trace,
                     nullptr) != eVKL_OK)
        return fail("CVKLASN1Svc::Encode(ContentTypeAttribute) Error");
    if (CVKLASN1EncDecOSS::SetOpenType(&typeAttr->value.values.value, 0, &typeDer, trace, heap) !=
        eVKL_OK)
        return fail("CVKLASN1Svc::SetOpenType(ContentTypeAttribute) Error");
    typeAttr->next = digestAttr;
    si.authenticatedAttributes = typeAttr;

    if (SetAlgorithmInfo(&si.digestEncryptionAlgorithm, m_eSignAlg, trace, heap) != eVKL_OK)
        return fail("CVKLSignedData::SetAlgorithmInfo() Error");
    CVKLItem attributes, signature;
    if (coder.Encode(eVKLPdu_AuthenticatedAttributes, &si.authenticatedAttributes, &attributes,
                     trace, nullptr) != eVKL_OK)
        return fail("CVKLASN1Svc::Encode(Authenticated Attributes) Error");
    TVKLSignParms parms{1024};
    if (m_pLibrary->Sign(m_eSignAlg, &parms, privateKey, m_pSource, &signature, &attributes,
                         trace, heap) != eVKL_OK)
        return eVKL_AddSignerFailed;
    if (!CopyBytes(signature, si.encryptedDigest, heap))
        return fail("CVKLSignedData::CopyTo(Authenticated Attributes) Error");
    return eVKL_OK;
}

EVKLErrorCode CVKLSignedData::VerifyOnly(void* signedData, unsigned short signerType,
                                         void* contentType, CVKLItem* content,
                                         CVKLCertDataStore* certStore, CVKLCRLDataStore* crlStore,
                                         CVKLTRDataStore* trStore, CVKLBCIDataStore* bciStore,
                                         CVKLCertFactory* factory, unsigned, CVKLTrace* trace,
                                         CVKLHeap* heap) {
    return Check("VerifyOnly", false, signedData, signerType, contentType, content, certStore,
                 crlStore, trStore, bciStore, factory, trace, heap);
}

EVKLErrorCode CVKLSignedData::Verify(void* signedData, unsigned short signerType,
                                     void* contentType, CVKLItem* content,
                                     CVKLCertDataStore* certStore, CVKLCRLDataStore* crlStore,
                                     CVKLTRDataStore* trStore, CVKLBCIDataStore* bciStore,
                                     CVKLCertFactory* factory, unsigned, CVKLTrace* trace,
                                     CVKLHeap* heap) {
    return Check("Verify", true, signedData, signerType, contentType, content, certStore,
                 crlStore, trStore, bciStore, factory, trace, heap);
}

EVKLErrorCode CVKLSignedData::Check(const char* op, bool takeContent, void* signedData,
                                    unsigned short signerType, void* contentType,
                                    CVKLItem* content, CVKLCertDataStore* certStore,
                                    CVKLCRLDataStore* crlStore, CVKLTRDataStore* trStore,
                                    CVKLBCIDataStore* bciStore, CVKLCertFactory* factory,
                                    CVKLTrace* trace, CVKLHeap* heap) {
    auto fail = [&](const char* what) {
        Fail(trace, op, what);
        return eVKL_VerifySignedDataFailed;
    };
    auto* sd = static_cast<TVKLSignedData*>(signedData);
    if (sd == nullptr) return fail("(pSD == NULL) Error");
    CVKLASN1EncDecOSS coder;
    if (coder.Init(nullptr) != eVKL_OK) return fail("CVKLASN1Svc::Init() Error");
    if (content == nullptr || contentType == nullptr || factory == nullptr ||
        m_pLibrary == nullptr)
        return eVKL_VerifySignedDataFailed;
    if (sd->version != 2) return fail("Version Mismatch Error");
    if (sd->signerInfos == nullptr) return fail("SI Version Mismatch Error");
    TVKLSignerInfo& si = sd->signerInfos->value;
    if (si.version != 2) return fail("SI Version Mismatch Error");
    if (takeContent) {
        EVKLErrorCode rc = (sd->contentInfo.bit_mask & TVKLContentInfo::content_present)
                               ? CVKLASN1EncDecOSS::GetOpenType(&sd->contentInfo.content, nullptr,
                                                                content, trace, heap)
                               : eVKL_InvalidArgument;
        if (rc != eVKL_OK) {
            Fail(trace, op, "CVKLASN1Svc::GetOpenType(Data) Error");
            return rc;
        }
    }
    // Without authenticated attributes there is nothing the signature covers to check.
    if (!(si.bit_mask & TVKLSignerInfo::authenticatedAttributes_present))
        return fail("CVKLASN1Svc::Encode(AA) Error");

    void* certificates =
        (sd->bit_mask & TVKLSignedData::certificates_present) ? sd->certificates : nullptr;
    CVKLOList* chain = factory->FindCertChainByIssuerNameAndSerialNumber(
        certificates, certStore, &si.issuerAndSerialNumber.issuer,
        &si.issuerAndSerialNumber.serialNumber, m_pLibrary, trace, heap);
    if (chain == nullptr) {
        Fail(trace, op, "Signature Certificate chain not found");
        return eVKL_ChainNotFound;
    }
    auto deleteChain = [&] { factory->DeleteCertList(&chain); };
    if (factory->ValidateCertChain(certStore, trStore, crlStore, bciStore, chain, signerType,
                                   CVKLX509Certificate::eKeyUsageDigitalSignature, 0, 0,
                                   m_pLibrary, m_pSource, trace, heap) != eVKL_OK) {
        deleteChain();
        return fail("Signature Certificate validation failed");
    }
    CVKLItem attributes;
    if (coder.Encode(eVKLPdu_AuthenticatedAttributes, &si.authenticatedAttributes, &attributes,
                     trace, nullptr) != eVKL_OK) {
        deleteChain();
        return fail("CVKLASN1Svc::Encode(AA) Error");
    }
    auto* signer = static_cast<CVKLSETCertificate*>(chain->GetItem(0));
    CVKLKey* key = m_pLibrary->ImportKey(const_cast<CVKLItem*>(signer->GetSubjectPublicKeyInfo()),
                                         trace, heap);
    TVKLSignParms parms{static_cast<std::uint32_t>(signer->GetModulusSize())};
    CVKLItem signature(si.encryptedDigest.value, si.encryptedDigest.length);
    EVKLErrorCode rc = key == nullptr ? eVKL_VerifyFailed
                                      : m_pLibrary->Verify(m_eSignAlg, &parms, key, m_pSource,
                                                           &signature, &attributes, trace, heap);
    delete key;
    deleteChain();
    if (rc != eVKL_OK) return fail("CVKLCryptoLibrary::Verify() Error");

    CVKLHeap scratch(512);
    bool typeSeen = false, digestSeen = false;
    for (auto* node = si.authenticatedAttributes; node != nullptr; node = node->next) {
        TVKLAttribute& attribute = node->value;
        if (SameOid(attribute.type, VKLASN_contentType)) {
            CVKLItem value;
            if (CVKLASN1EncDecOSS::GetOpenType(&attribute.values.value, nullptr, &value, trace,
                                               heap) != eVKL_OK)
                return fail("CVKLASN1Svc::GetOpenType(CT Attribute) Error");
            void* oid = nullptr;
            if (coder.DecodeFitted(eVKLPdu_ContentType, value.GetBuffer(), value.GetLength(),
                                   &oid, trace, &scratch) != eVKL_OK)
                return fail("CVKLASN1Svc::Decode(CT Attribute) Error");
            if (!SameOid(*static_cast<TVKLOID*>(oid), *static_cast<TVKLOID*>(contentType)))
                return fail("CT OID Mismatch Error");
            typeSeen = true;
        } else if (SameOid(attribute.type, VKLASN_messageDigest)) {
            CVKLItem value;
            if (CVKLASN1EncDecOSS::GetOpenType(&attribute.values.value, nullptr, &value, trace,
                                               heap) != eVKL_OK)
                return fail("CVKLASN1Svc::GetOpenType(MD Attribute) Error");
            void* decoded = nullptr;
            if (coder.DecodeFitted(eVKLPdu_MessageDigest, value.GetBuffer(), value.GetLength(),
                                   &decoded, trace, &scratch) != eVKL_OK)
                return fail("CVKLASN1Svc::Decode(MD Attribute) Error");
            CVKLItem digest;
            if (m_pLibrary->Hash(m_eHashAlg, nullptr, nullptr, m_pSource, &digest, content, trace,
                                 heap) != eVKL_OK)
                return fail(takeContent ? "CVKLCryptoLibrary::Hash(Data) Error"
                                        : "CVKLCryptoLibrary::Hash(Content) Error");
            auto* carried = static_cast<TVKLOctets*>(decoded);
            if (carried->length != digest.GetLength() ||
                std::memcmp(carried->value, digest.GetBuffer(), carried->length) != 0)
                return fail("Hash Mismatch Error");
            digestSeen = true;
        }
    }
    if (!typeSeen || !digestSeen) return fail("Authenticated Attributes Missing Error");
    return eVKL_OK;
}
