#include "svc/certificate.h"

#include <cstring>
#include <string>

#include "svc/wrapped_data.h"

namespace {

bool SameOid(const TVKLOID& a, const TVKLOID& b) {
    return a.count == b.count && std::memcmp(a.value, b.value, a.count * sizeof(a.value[0])) == 0;
}

void SetItem(CVKLItem& item, const TVKLOctets& o) {
    static const unsigned char none = 0;
    item.Init(o.value ? o.value : &none, o.length);
}

template <typename T>
void DeleteAll(CVKLOList& list) {
    while (!list.IsEmpty()) {
        delete static_cast<T*>(list.GetItem(0));
        list.DeleteItem(0);
    }
}

// Decodes an extension's value as a PDU into the heap; the trace names the extension.
EVKLErrorCode DecodeExtension(CVKLASN1EncDecOSS& coder, const TVKLExtension& ext, int pdu,
                              void** out, CVKLHeap* heap, CVKLTrace* trace, const char* failure) {
    EVKLErrorCode rc =
        coder.DecodeFitted(pdu, ext.extnValue.value, ext.extnValue.length, out, trace, heap);
    if (rc != eVKL_OK) VKLTraceError(trace, failure);
    return rc;
}

// One TLV at p within n bytes: its header length and content length, or false.
bool ReadTLV(const unsigned char* p, std::size_t n, std::size_t* header, std::size_t* content) {
    if (n < 2) return false;
    std::size_t h = 2, length = p[1];
    if (length & 0x80) {
        const std::size_t k = length & 0x7f;
        if (k == 0 || k > 4 || n < 2 + k) return false;
        length = 0;
        for (std::size_t i = 0; i < k; ++i) length = (length << 8) | p[2 + i];
        h += k;
    }
    if (length > n - h) return false;
    *header = h;
    *content = length;
    return true;
}

// The subject public key info as the certificate's DER carries it; decoding is strict DER, so
// these bytes are what encoding the decoded value would give.
bool SubjectPublicKeyInfoBytes(const CVKLItem& der, CVKLItem* out) {
    const unsigned char* p = der.GetBuffer();
    std::size_t n = der.GetLength(), h = 0, c = 0;
    if (p == nullptr || !ReadTLV(p, n, &h, &c)) return false;  // Certificate
    p += h;
    n = c;
    if (!ReadTLV(p, n, &h, &c)) return false;  // UnsignedCertificate
    p += h;
    n = c;
    // The optional version, then serial, signature, issuer, validity and subject.
    for (int field = (n > 0 && p[0] == 0xa0) ? 0 : 1; field <= 5; ++field) {
        if (!ReadTLV(p, n, &h, &c)) return false;
        p += h + c;
        n -= h + c;
    }
    if (!ReadTLV(p, n, &h, &c) || p[0] != 0x30) return false;
    return out->Init(p, static_cast<unsigned>(h + c)) != 0;
}

}  // namespace

CVKLPolicyInformation::~CVKLPolicyInformation() { DeleteAll<CVKLPolicyQualifierInfo>(m_Qualifiers); }

CVKLX509Certificate::~CVKLX509Certificate() { DeleteAll<CVKLPolicyInformation>(m_Policies); }

EVKLErrorCode CVKLX509Certificate::PutDEREncoded(unsigned char* der, unsigned length,
                                                 CVKLTrace* trace) {
    CVKLItem item;
    static const unsigned char none = 0;
    item.Init(der ? der : &none, der ? length : 0);
    return PutDEREncoded(&item, trace);
}

EVKLErrorCode CVKLX509Certificate::PutDEREncoded(CVKLItem* der, CVKLTrace* trace) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::PutDEREncoded - Error initializing CVKLASN1EncDecOSS");
        return rc;
    }
    void* value = nullptr;
    rc = der == nullptr ? eVKL_InvalidArgument
                        : coder.DecodeFitted(eVKLPdu_Certificate, der->GetBuffer(),
                                             der->GetLength(), &value, trace, &m_Heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::PutDEREncoded - Error decoding certificate");
        return rc;
    }
    // A new certificate: nothing extracted from an earlier one stays.
    DeleteAll<CVKLPolicyInformation>(m_Policies);
    m_uKeyUsage = 0;
    m_nCA = 0;
    m_nPathLen = 0;
    m_AuthKeySerial = CVKLItem();
    m_AuthKeyIssuer.Clear();
    m_PrivNotBefore.Clear();
    m_PrivNotAfter.Clear();

    m_pCertificate = static_cast<TVKLCertificate*>(value);
    m_Der.Init(der);
    const TVKLBits& sig = m_pCertificate->signature;
    m_Signature.Init(sig.value, sig.length / 8);
    m_pUnsigned = &m_pCertificate->toBeSigned;
    SetItem(m_Serial, m_pUnsigned->serialNumber);
    rc = m_Issuer.Refer(&m_pUnsigned->issuer, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::PutDEREncoded - Error extracting issuer name");
        return rc;
    }
    rc = m_Subject.Refer(&m_pUnsigned->subject, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::PutDEREncoded - Error extracting subject name");
        return rc;
    }
    rc = SubjectPublicKeyInfoBytes(m_Der, &m_SubjectPublicKeyInfo)
             ? eVKL_OK
             : coder.Encode(eVKLPdu_UCSubjectPublicKeyInfo, &m_pUnsigned->subjectPublicKeyInfo,
                            &m_SubjectPublicKeyInfo, trace, nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::PutDEREncoded - Error encoding subject public key info");
        return rc;
    }
    rc = m_NotBefore.Init(&m_pUnsigned->validity.notBefore);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::PutDEREncoded - Error extracting public key validity period not before");
        return rc;
    }
    rc = m_NotAfter.Init(&m_pUnsigned->validity.notAfter);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::PutDEREncoded - Error extracting public key validity period not after");
        return rc;
    }
    rc = ParseExtensions(m_pUnsigned, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::PutDEREncoded - Error processing extensions");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX509Certificate::ParseExtensions(void* unsignedCertificate, CVKLTrace* trace) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::ParseExtensions - Error initializing CVKLASN1EncDecOSS");
        return rc;
    }
    auto* uc = static_cast<TVKLUnsignedCertificate*>(unsignedCertificate);
    if (uc == nullptr || !(uc->bit_mask & TVKLUnsignedCertificate::extensions_present))
        return eVKL_OK;
    for (TVKLExtensions* node = uc->extensions; node != nullptr; node = node->next) {
        const TVKLExtension& ext = node->value;
        void* value = nullptr;
        if (SameOid(ext.extnId, VKLASN_id_ce_authorityKeyIdentifier)) {
            rc = DecodeExtension(coder, ext, eVKLPdu_AuthorityKeyIdentifier, &value, &m_Heap, trace,
                                 "CVKLX509Certificate::ParseExtensions - Error decoding AuthKeyID");
            if (rc != eVKL_OK) return rc;
            auto* aki = static_cast<TVKLAuthorityKeyIdentifier*>(value);
            if (aki->bit_mask & TVKLAuthorityKeyIdentifier::authorityCertSerialNumber_present) {
                SetItem(m_AuthKeySerial, aki->authorityCertSerialNumber);
                if (m_AuthKeySerial.GetBuffer() == nullptr) {
                    VKLTraceError(trace, "CVKLX509Certificate::ParseExtensions - Error retrieving AuthKeyID SerialNumber");
                    return eVKL_InvalidArgument;
                }
            }
            if ((aki->bit_mask & TVKLAuthorityKeyIdentifier::authorityCertIssuer_present) &&
                aki->authorityCertIssuer != nullptr &&
                aki->authorityCertIssuer->value.choice == eVKLGeneralName_directoryName) {
                rc = m_AuthKeyIssuer.Refer(&aki->authorityCertIssuer->value.u.directoryName, trace);
                if (rc != eVKL_OK) {
                    VKLTraceError(trace, "CVKLX509Certificate::ParseExtensions - Error retrieving AuthKeyID IssuerName");
                    return rc;
                }
            }
        } else if (SameOid(ext.extnId, VKLASN_id_ce_keyUsage)) {
            rc = DecodeExtension(coder, ext, eVKLPdu_KeyUsage, &value, &m_Heap, trace,
                                 "CVKLX509Certificate::ParseExtensions - Error decoding KeyUsage");
            if (rc != eVKL_OK) return rc;
            m_uKeyUsage = static_cast<unsigned char>(*static_cast<std::uint16_t*>(value) >> 8);
        } else if (SameOid(ext.extnId, VKLASN_id_ce_privateKeyUsagePeriod)) {
            rc = DecodeExtension(coder, ext, eVKLPdu_PrivateKeyUsagePeriod, &value, &m_Heap, trace,
                                 "CVKLX509Certificate::ParseExtensions - Error decoding PrivateKeyUsagePeriod");
            if (rc != eVKL_OK) return rc;
            auto* period = static_cast<TVKLPrivateKeyUsagePeriod*>(value);
            if (period->bit_mask & TVKLPrivateKeyUsagePeriod::notBefore_present)
                m_PrivNotBefore.Init(&period->notBefore);
            if (period->bit_mask & TVKLPrivateKeyUsagePeriod::notAfter_present)
                m_PrivNotAfter.Init(&period->notAfter);
        } else if (SameOid(ext.extnId, VKLASN_id_ce_certificatePolicies)) {
            rc = DecodeExtension(coder, ext, eVKLPdu_CertificatePoliciesSyntax, &value, &m_Heap, trace,
                                 "CVKLX509Certificate::ParseExtensions - Error decoding CertificatePoliciesSyntax");
            if (rc != eVKL_OK) return rc;
            for (auto* p = *static_cast<TVKLCertificatePolicies**>(value); p != nullptr; p = p->next) {
                auto* info = new CVKLPolicyInformation;
                info->m_PolicyID.Init(&p->value.policyIdentifier);
                if (p->value.bit_mask & TVKLPolicyInformation::policyQualifiers_present) {
                    for (auto* q = p->value.policyQualifiers; q != nullptr; q = q->next) {
                        auto* qualifier = new CVKLPolicyQualifierInfo;
                        qualifier->m_QualifierID.Init(&q->value.policyQualifierId);
                        if (q->value.bit_mask & TVKLPolicyQualifierInfo::qualifier_present)
                            qualifier->m_Qualifier.Init(q->value.qualifier.encoded,
                                                        q->value.qualifier.length);
                        info->m_Qualifiers.AddLast(qualifier);
                    }
                }
                m_Policies.AddLast(info);
            }
        } else if (SameOid(ext.extnId, VKLASN_id_ce_basicConstraints)) {
            rc = DecodeExtension(coder, ext, eVKLPdu_BasicConstraintsSyntax, &value, &m_Heap, trace,
                                 "CVKLX509Certificate::ParseExtensions - Error decoding BasicConstraints");
            if (rc != eVKL_OK) return rc;
            auto* bc = static_cast<TVKLBasicConstraints*>(value);
            m_nCA = (bc->bit_mask & TVKLBasicConstraints::cA_present) && bc->cA ? 1 : 0;
            m_nPathLen = (bc->bit_mask & TVKLBasicConstraints::pathLenConstraint_present)
                             ? bc->pathLenConstraint
                             : 0;
        }
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX509Certificate::GetDEREncoded(CVKLItem* out, CVKLTrace* trace) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::GetDEREncoded - Error initializing CVKLASN1EncDecOSS");
        return rc;
    }
    rc = m_pCertificate == nullptr ? eVKL_EncodeFailed
                                   : coder.Encode(eVKLPdu_Certificate, m_pCertificate, out, trace,
                                                  nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::GetDEREncoded - Error encoding certificate");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX509Certificate::CopyToStructure(void** out, unsigned size, CVKLTrace* trace,
                                                   CVKLHeap* heap) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::CopyToStructure - CVKLASN1Svc::Init() Error");
        return rc;
    }
    rc = coder.Copy(eVKLPdu_Certificate, m_pCertificate, out, size, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::CopyToStructure - CVKLASN1Svc::Copy() of Certificate Structure Error");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX509Certificate::CopyFromStructure(void* decodedCertificate, CVKLTrace* trace,
                                                     CVKLHeap*) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::CopyFromStructure - CVKLASN1Svc::Init() Error");
        return rc;
    }
    // One encoding decoded into this object's heap is the deep copy and its DER at once.
    CVKLItem der;
    rc = decodedCertificate == nullptr
             ? eVKL_InvalidArgument
             : coder.Encode(eVKLPdu_Certificate, decodedCertificate, &der, trace, nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::CopyFromStructure - CVKLASN1Svc::Copy() of Certificate Structure Error");
        return rc;
    }
    rc = PutDEREncoded(&der, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::CopyFromStructure - PutDEREncoded() Error");
        return rc;
    }
    return eVKL_OK;
}

std::uint16_t CVKLX509Certificate::GetVersion() const {
    if (m_pUnsigned == nullptr ||
        !(m_pUnsigned->bit_mask & TVKLUnsignedCertificate::version_present))
        return 0;
    return static_cast<std::uint16_t>(m_pUnsigned->version);
}

void* CVKLX509Certificate::GetIssuerNameStructure() const {
    return m_pUnsigned ? &m_pUnsigned->issuer : nullptr;
}

EVKLErrorCode CVKLX509Certificate::IsValid(unsigned char keyUsageMask, int skipDates,
                                           CVKLTrace* trace) {
    if (GetVersion() != 2) {
        VKLTraceError(trace, "CVKLX509Certificate::IsValid - Error in version");
        return eVKL_CertVersion;
    }
    if (!skipDates) {
        TVKLTime nowValue{};
        CVKLGeneralizedTime::SetToCurrentTime(&nowValue);
        CVKLGeneralizedTime now(&nowValue);
        if (m_NotBefore.GetStructure() == nullptr || m_NotAfter.GetStructure() == nullptr ||
            now < m_NotBefore || now > m_NotAfter) {
            VKLTraceError(trace, "CVKLX509Certificate::IsValid - Error in public key validity period");
            return eVKL_CertPublicKeyValidity;
        }
    }
    EVKLErrorCode rc = IsValidX509Extensions(keyUsageMask, skipDates, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::IsValid - Error in X509 extensions");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX509Certificate::IsValidX509Extensions(unsigned char keyUsageMask,
                                                         int skipDates, CVKLTrace* trace) {
    if ((m_uKeyUsage & keyUsageMask) == 0) {
        VKLTraceError(trace, "CVKLX509Certificate::IsValidX509Extensions - Error in key usage");
        return eVKL_CertKeyUsage;
    }
    if (skipDates || !(m_uKeyUsage & eKeyUsageDigitalSignature)) return eVKL_OK;
    TVKLTime nowValue{};
    CVKLGeneralizedTime::SetToCurrentTime(&nowValue);
    CVKLGeneralizedTime now(&nowValue);
    // Without a private key period a signing key is taken as outside it.
    if (m_PrivNotBefore.GetStructure() == nullptr || m_PrivNotAfter.GetStructure() == nullptr ||
        now < m_PrivNotBefore || now > m_PrivNotAfter) {
        VKLTraceError(trace, "CVKLX509Certificate::IsValidX509Extensions - Error in private key validity period");
        return eVKL_CertPrivateKeyValidity;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX509Certificate::GetThumb(CVKLCryptoLibrary* library, CVKLItem* out,
                                            CVKLTrace* trace) {
    if (library == nullptr || out == nullptr) return eVKL_InvalidArgument;
    CVKLASN1EncDecOSS coder;
    coder.Init(nullptr);
    CVKLItem der;
    EVKLErrorCode rc = m_pUnsigned == nullptr
                           ? eVKL_EncodeFailed
                           : coder.Encode(eVKLPdu_UnsignedCertificate, m_pUnsigned, &der, trace, nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::GetThumb - Error encoding unsigned certificate");
        return rc;
    }
    CVKLHeap heap;
    rc = library->Hash(eHashAlg_SHA1, nullptr, nullptr, nullptr, out, &der, trace, &heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::GetThumb - Error in Hash()");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX509Certificate::GetSubjectPublicKeyInfoHash(CVKLCryptoLibrary* library,
                                                               CVKLItem* out, CVKLTrace* trace) {
    if (library == nullptr || out == nullptr) {
        VKLTraceError(trace, "CVKLX509Certificate::::GetSubjectPublicKeyInfoHash() - One or more Invalid Arguments");
        return eVKL_InvalidArgument;
    }
    CVKLHeap heap;
    EVKLErrorCode rc = library->Hash(eHashAlg_SHA1, nullptr, nullptr, nullptr, out,
                                     &m_SubjectPublicKeyInfo, trace, &heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509Certificate::::GetSubjectPublicKeyInfoHash() - Error in Hash()");
        return rc;
    }
    return eVKL_OK;
}

int CVKLX509Certificate::operator==(const CVKLX509Certificate& other) const {
    return m_Issuer == other.m_Issuer && m_Serial.IsEqual(&other.m_Serial) > 0 ? 1 : 0;
}

// ------------------------------------------------------------------ SET certificate

CVKLMerchantData& CVKLMerchantData::operator=(const CVKLMerchantData& other) {
    if (this == &other) return *this;
    m_MerchantID = other.m_MerchantID;
    std::memcpy(m_szAcquirerBIN, other.m_szAcquirerBIN, sizeof m_szAcquirerBIN);
    m_uNameCount = 0;
    for (std::uint32_t i = 0; i < other.m_uNameCount && i < kMaxNames; ++i)
        *GetNames(i) = *other.m_pNames[i];
    m_uNameCount = other.m_uNameCount;
    m_uMerchantCountry = other.m_uMerchantCountry;
    m_uAuthorizationFlag = other.m_uAuthorizationFlag;
    return *this;
}

void CVKLMerchantData::Clear() {
    m_MerchantID.Init(eVKLSETStringVisible, "");
    m_szAcquirerBIN[0] = 0;
    m_uNameCount = 0;
    for (auto& names : m_pNames) names.reset();
    m_uMerchantCountry = 0;
    m_uAuthorizationFlag = 0;
}

CVKLMerchantNames* CVKLMerchantData::GetNames(std::uint32_t index) {
    if (index >= kMaxNames) return nullptr;
    if (!m_pNames[index]) m_pNames[index] = std::make_unique<CVKLMerchantNames>();
    if (index >= m_uNameCount) m_uNameCount = index + 1;
    return m_pNames[index].get();
}

CVKLSETCertificate::~CVKLSETCertificate() {
    DeleteAll<CVKLObjectID>(m_SETExtensions);
    DeleteAll<CVKLObjectID>(m_Tunneling);
}

namespace {

// A text of at most max characters, else a decode failure.
bool CopyText(char* field, std::size_t max, const TVKLOctets& o) {
    if (o.length > max) return false;
    if (o.length > 0) std::memcpy(field, o.value, o.length);
    field[o.length] = 0;
    return true;
}

bool CopyQualifier(CVKLSETQualifier& to, const TVKLSETQualifierValue& from) {
    if (from.bit_mask & TVKLSETQualifierValue::terseStatement_present)
        to.m_TerseStatement.CopyFromStructure(const_cast<TVKLStringChoice*>(&from.terseStatement),
                                              nullptr, nullptr);
    if ((from.bit_mask & TVKLSETQualifierValue::policyURL_present) &&
        !CopyText(to.m_szURL, 256, from.policyURL))
        return false;
    if ((from.bit_mask & TVKLSETQualifierValue::policyEmail_present) &&
        !CopyText(to.m_szEMail, 256, from.policyEmail))
        return false;
    return true;
}

}  // namespace

EVKLErrorCode CVKLSETCertificate::ParseExtensions(void* unsignedCertificate, CVKLTrace* trace) {
    EVKLErrorCode rc = CVKLX509Certificate::ParseExtensions(unsignedCertificate, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETCertificate::ParseExtensions - CVKLX509Certificate::ParseExtensions() Error");
        return rc;
    }
    CVKLASN1EncDecOSS coder;
    rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETCertificate::ParseExtensions - ParseExtensions::Init() Error");
        return rc;
    }
    // A new certificate: the SET parts of an earlier one go.
    m_HashedRootKey = CVKLItem();
    m_uCertType = 0;
    m_szBrandID[0] = 0;
    m_szBIN[0] = 0;
    m_Policy = CVKLSETPolicyQualifier();
    m_MerchantData.Clear();
    m_uCardCertRequired = 0;
    DeleteAll<CVKLObjectID>(m_SETExtensions);
    DeleteAll<CVKLObjectID>(m_Tunneling);

    auto* uc = static_cast<TVKLUnsignedCertificate*>(unsignedCertificate);
    if (uc == nullptr || !(uc->bit_mask & TVKLUnsignedCertificate::extensions_present))
        return eVKL_OK;
    for (TVKLExtensions* node = uc->extensions; node != nullptr; node = node->next) {
        const TVKLExtension& ext = node->value;
        void* value = nullptr;
        if (SameOid(ext.extnId, VKLASN_id_set_hashedRootKey)) {
            rc = DecodeExtension(coder, ext, eVKLPdu_HashedRootKeySyntax, &value, &m_Heap, trace,
                                 "CVKLSETCertificate::ParseExtensions - CVKLASn1Svc::Decode(HashedRootKey) Error");
            if (rc != eVKL_OK) return rc;
            rc = coder.Encode(eVKLPdu_DetachedDigest,
                              &static_cast<TVKLHashedRootKey*>(value)->rootKeyThumb,
                              &m_HashedRootKey, trace, nullptr);
            if (rc != eVKL_OK) {
                VKLTraceError(trace, "CVKLSETCertificate::ParseExtensions - CVKLASn1Svc::Encode(HashedRootKey.DD) Error");
                return rc;
            }
        } else if (SameOid(ext.extnId, VKLASN_id_set_certificateType)) {
            rc = DecodeExtension(coder, ext, eVKLPdu_CertificateTypeSyntax, &value, &m_Heap, trace,
                                 "CVKLSETCertificate::ParseExtensions - CVKLASn1Svc::Decode(CertificateType) Error");
            if (rc != eVKL_OK) return rc;
            m_uCertType = *static_cast<std::uint16_t*>(value);
        } else if (SameOid(ext.extnId, VKLASN_id_set_merchantData)) {
            const char* failure =
                "CVKLSETCertificate::ParseExtensions - CVKLASn1Svc::Decode(MerchantDataSyntax) Error";
            rc = DecodeExtension(coder, ext, eVKLPdu_MerchantDataSyntax, &value, &m_Heap, trace,
                                 failure);
            if (rc != eVKL_OK) return rc;
            auto* md = static_cast<TVKLMerchantData*>(value);
            m_MerchantData.m_MerchantID.CopyFromStructure(&md->merID, trace, nullptr);
            if (!CopyText(m_MerchantData.m_szAcquirerBIN, 7, md->merAcquirerBIN)) {
                VKLTraceError(trace, failure);
                return eVKL_DecodeFailed;
            }
            std::uint32_t n = 0;
            for (auto* mn = md->merNameSeq; mn != nullptr && n < CVKLMerchantData::kMaxNames;
                 mn = mn->next, ++n) {
                CVKLMerchantNames& names = *m_MerchantData.GetNames(n);
                const TVKLMerNames& v = mn->value;
                if ((v.bit_mask & TVKLMerNames::language_present) &&
                    !CopyText(names.m_szLanguage, 35, v.language)) {
                    VKLTraceError(trace, failure);
                    return eVKL_DecodeFailed;
                }
                names.m_Name.CopyFromStructure(const_cast<TVKLStringChoice*>(&v.name), trace, nullptr);
                names.m_City.CopyFromStructure(const_cast<TVKLStringChoice*>(&v.city), trace, nullptr);
                if (v.bit_mask & TVKLMerNames::stateProvince_present)
                    names.m_StateProvince.CopyFromStructure(const_cast<TVKLStringChoice*>(&v.stateProvince), trace, nullptr);
                if (v.bit_mask & TVKLMerNames::postalCode_present)
                    names.m_PostalCode.CopyFromStructure(const_cast<TVKLStringChoice*>(&v.postalCode), trace, nullptr);
                names.m_CountryName.CopyFromStructure(const_cast<TVKLStringChoice*>(&v.countryName), trace, nullptr);
            }
            m_MerchantData.m_uNameCount = n;
            m_MerchantData.m_uMerchantCountry = static_cast<std::uint32_t>(md->merCountry);
            // DEFAULT TRUE when the flag is not written.
            m_MerchantData.m_uAuthorizationFlag =
                (md->bit_mask & TVKLMerchantData::merAuthFlag_present) ? md->merAuthFlag : 1;
        } else if (SameOid(ext.extnId, VKLASN_id_set_cardCertRequired)) {
            rc = DecodeExtension(coder, ext, eVKLPdu_cardCertRequired_boolean, &value, &m_Heap, trace,
                                 "CVKLSETCertificate::ParseExtensions - CVKLASn1Svc::Decode(CardholderCertRequired) Error");
            if (rc != eVKL_OK) return rc;
            m_uCardCertRequired = *static_cast<unsigned char*>(value);
        } else if (SameOid(ext.extnId, VKLASN_id_set_tunneling)) {
            rc = DecodeExtension(coder, ext, eVKLPdu_TunnelingSyntax, &value, &m_Heap, trace,
                                 "CVKLSETCertificate::ParseExtensions - CVKLASN1Svc::Decode(SETTunnelling OIDs) Error");
            if (rc != eVKL_OK) return rc;
            for (auto* o = static_cast<TVKLTunneling*>(value)->tunnelAlgIDs; o != nullptr; o = o->next)
                m_Tunneling.AddLast(new CVKLObjectID(&o->value));
        } else if (SameOid(ext.extnId, VKLASN_id_set_setExtensions)) {
            rc = DecodeExtension(coder, ext, eVKLPdu_SETExtensionsSyntax, &value, &m_Heap, trace,
                                 "CVKLSETCertificate::ParseExtensions - CVKLASN1Svc::Decode(SETExtensions OIDs) Error");
            if (rc != eVKL_OK) return rc;
            for (auto* o = *static_cast<TVKLOIDList**>(value); o != nullptr; o = o->next)
                m_SETExtensions.AddLast(new CVKLObjectID(&o->value));
        } else if (SameOid(ext.extnId, VKLASN_id_ce_certificatePolicies)) {
            rc = coder.DecodeFitted(eVKLPdu_CertificatePoliciesSyntax, ext.extnValue.value,
                                    ext.extnValue.length, &value, nullptr, &m_Heap);
            if (rc != eVKL_OK) continue;  // the X.509 part has reported it already
            auto* first = *static_cast<TVKLCertificatePolicies**>(value);
            if (first == nullptr || !(first->value.bit_mask & TVKLPolicyInformation::policyQualifiers_present))
                continue;
            for (auto* q = first->value.policyQualifiers; q != nullptr; q = q->next) {
                if (!SameOid(q->value.policyQualifierId, VKLASN_id_set_setQualifier) ||
                    !(q->value.bit_mask & TVKLPolicyQualifierInfo::qualifier_present))
                    continue;
                const char* failure =
                    "CVKLSETCertificate::ParseExtensions - CVKLASN1Svc::Decode(SET Policy Qualifier) Error";
                void* qv = nullptr;
                rc = coder.DecodeFitted(eVKLPdu_SetPolicyQualifier, q->value.qualifier.encoded,
                                        q->value.qualifier.length, &qv, trace, &m_Heap);
                if (rc != eVKL_OK) {
                    VKLTraceError(trace, failure);
                    return rc;
                }
                auto* spq = static_cast<TVKLSetPolicyQualifier*>(qv);
                bool ok = CopyQualifier(m_Policy.m_Root, spq->rootQualifier);
                if (spq->bit_mask & TVKLSetPolicyQualifier::additionalPolicies_present) {
                    std::uint32_t n = 0;
                    for (auto* a = spq->additionalPolicies; a != nullptr && n < 3; a = a->next, ++n) {
                        CVKLAdditionalPolicy& to = m_Policy.m_Additional[n];
                        if (a->value.bit_mask & TVKLAdditionalPolicyValue::policyOID_present)
                            to.m_PolicyOID.Init(&a->value.policyOID);
                        if (a->value.bit_mask & TVKLAdditionalPolicyValue::policyQualifier_present)
                            ok = ok && CopyQualifier(to.m_Qualifier, a->value.policyQualifier);
                        to.m_uAddedBy = a->value.policyAddedBy;
                    }
                    m_Policy.m_uCount = n;
                }
                if (!ok) {
                    VKLTraceError(trace, failure);
                    return eVKL_DecodeFailed;
                }
                break;
            }
        }
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLSETCertificate::IsValid(unsigned short expectedTypes,
                                          unsigned char keyUsageMask, int skipDates,
                                          CVKLTrace* trace) {
    EVKLErrorCode rc = CVKLX509Certificate::IsValid(keyUsageMask, skipDates, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETCertificate::IsValid - CVKLX509Certificate::IsValid() Error");
        return rc;
    }
    rc = IsValidSETExtensions(expectedTypes, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETCertificate::IsValid - IsValidSETExtensions() Error");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLSETCertificate::IsValidSETExtensions(unsigned short expectedTypes,
                                                       CVKLTrace* trace) {
    if ((m_uCertType & expectedTypes) == 0) {
        VKLTraceError(trace, "CVKLSETCertificate::IsValidSETExtensions - Certificate Type Invalid Error");
        return eVKL_CertType;
    }
    if (!(m_uCertType & 0xE000) && (m_uKeyUsage & eKeyUsageKeyCertSign) && !m_nCA) {
        VKLTraceError(trace, "CVKLSETCertificate::IsValidSETExtensions - Basic constraints on CA certificate does not indicate CA");
        return eVKL_CertBasicConstraints;
    }
    if ((m_uCertType & 0x1C00) && m_nPathLen != 0) {
        VKLTraceError(trace, "CVKLSETCertificate::IsValidSETExtensions - Basic constraints on CA certificate does not indicate correct path length");
        return eVKL_CertBasicConstraints;
    }
    if ((m_uCertType & eRoot) && m_nPathLen < 1) return eVKL_CertBasicConstraints;
    return eVKL_OK;
}

const CVKLSETQualifier* CVKLSETCertificate::GetSETPolicy(unsigned short certType) const {
    if (certType == eRoot) return &m_Policy.m_Root;
    for (std::uint32_t i = 0; i < m_Policy.m_uCount; ++i) {
        if (m_Policy.m_Additional[i].m_uAddedBy == certType) return &m_Policy.m_Additional[i].m_Qualifier;
    }
    return nullptr;
}

const char* CVKLSETCertificate::GetBrandID(CVKLTrace* trace, CVKLHeap* heap) {
    if (IsRoot()) return nullptr;
    if (m_szBrandID[0] != 0) return m_szBrandID;
    if (m_uCertType & (eCardholder | eMerchant | eGateway | eCCA | eMCA | ePCA | eBCA)) {
        char text[CVKLX500Name::kTextSize];
        if (m_Subject.GetStructure() != nullptr &&
            CVKLX500Name::GetNameString(m_Subject.GetStructure(), text,
                                        CVKLX500Name::eModeOrganization, trace, heap) == eVKL_OK) {
            std::strncpy(m_szBrandID, text, sizeof m_szBrandID - 1);
            m_szBrandID[sizeof m_szBrandID - 1] = 0;
        }
    }
    return m_szBrandID;
}

const char* CVKLSETCertificate::GetBIN(CVKLTrace* trace, CVKLHeap* heap) {
    if (m_uCertType != eGateway && m_uCertType != eMerchant) return nullptr;
    if (m_szBIN[0] != 0) return m_szBIN;
    std::string bin;
    if (m_uCertType == eGateway) {
        char text[CVKLX500Name::kTextSize];
        if (m_Subject.GetStructure() != nullptr &&
            CVKLX500Name::GetNameString(m_Subject.GetStructure(), text,
                                        CVKLX500Name::eModeCommonName, trace, heap) == eVKL_OK) {
            bin = text;
            bin = bin.substr(0, bin.find(':'));
        }
    } else {
        bin = m_MerchantData.m_szAcquirerBIN;
    }
    std::strncpy(m_szBIN, bin.substr(0, 6).c_str(), sizeof m_szBIN - 1);
    m_szBIN[sizeof m_szBIN - 1] = 0;
    return m_szBIN;
}

EVKLErrorCode CVKLSETCertificate::GetDDPublicKey(CVKLCryptoLibrary* library, CVKLItem* out,
                                                 CVKLTrace* trace) {
    CVKLDigestedData digester(library, nullptr, eHashAlg_SHA1, nullptr);
    CVKLHeap heap;
    TVKLOID type = VKLASN_id_set_rootKeyThumb;
    EVKLErrorCode rc = digester.DetachedDigest(out, &type, &m_SubjectPublicKeyInfo, 0, trace, &heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETCertificate::GetDDPublicKey - CVKLDigestedData::DetachedDigest(PublicKey) Error");
        return rc;
    }
    return eVKL_OK;
}

unsigned short CVKLSETCertificate::DomainToCertType(unsigned char domain) {
    switch (domain) {
    case 1: return eCardholder;
    case 2: return eMerchant;
    case 4: return eGateway;
    case 8: return eCCA;
    case 16: return eMCA;
    case 32: return ePCA;
    case 64: return eBCA;
    default: return 0;
    }
}
