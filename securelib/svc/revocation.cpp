#include "svc/revocation.h"

#include <algorithm>
#include <cstring>

namespace {

bool SameOid(const TVKLOID& a, const TVKLOID& b) {
    return a.count == b.count && std::memcmp(a.value, b.value, a.count * sizeof(a.value[0])) == 0;
}

void SetItem(CVKLItem& item, const TVKLOctets& o) {
    static const unsigned char none = 0;
    item.Init(o.value ? o.value : &none, o.length);
}

CVKLItem ItemOf(unsigned char* der, unsigned length) {
    static const unsigned char none = 0;
    return CVKLItem(der ? der : &none, der ? length : 0);
}

// The issuer name and serial number of an authority key identifier; both stay empty when the
// identifier carries only a key identifier.
EVKLErrorCode ReadAuthKeyID(CVKLASN1EncDecOSS& coder, const TVKLExtension& ext, CVKLHeap* heap,
                            CVKLX500Name* issuer, CVKLItem* serial, const char* decodeError,
                            const char* issuerError, CVKLTrace* trace) {
    void* value = nullptr;
    EVKLErrorCode rc = coder.DecodeFitted(eVKLPdu_AuthorityKeyIdentifier, ext.extnValue.value,
                                          ext.extnValue.length, &value, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, decodeError);
        return rc;
    }
    auto* aki = static_cast<TVKLAuthorityKeyIdentifier*>(value);
    if (aki->bit_mask & TVKLAuthorityKeyIdentifier::authorityCertSerialNumber_present)
        SetItem(*serial, aki->authorityCertSerialNumber);
    if ((aki->bit_mask & TVKLAuthorityKeyIdentifier::authorityCertIssuer_present) &&
        aki->authorityCertIssuer != nullptr &&
        aki->authorityCertIssuer->value.choice == eVKLGeneralName_directoryName) {
        rc = issuer->Init(&aki->authorityCertIssuer->value.u.directoryName, trace);
        if (rc != eVKL_OK) {
            VKLTraceError(trace, issuerError);
            return rc;
        }
    }
    return eVKL_OK;
}

bool Within(const CVKLGeneralizedTime& from, const CVKLGeneralizedTime& to) {
    if (from.GetStructure() == nullptr || to.GetStructure() == nullptr) return false;
    TVKLTime nowValue{};
    CVKLGeneralizedTime::SetToCurrentTime(&nowValue);
    CVKLGeneralizedTime now(&nowValue);
    return !(now < from) && !(now > to);
}

EVKLErrorCode Thumb(CVKLCryptoLibrary* library, CVKLItem* der, CVKLItem* out, CVKLTrace* trace,
                    const char* hashError) {
    CVKLHeap heap;
    EVKLErrorCode rc = library->Hash(eHashAlg_SHA1, nullptr, nullptr, nullptr, out, der, trace,
                                     &heap);
    if (rc != eVKL_OK) VKLTraceError(trace, hashError);
    return rc;
}

}  // namespace

// ---- CVKLX509CRL

EVKLErrorCode CVKLX509CRL::PutDEREncoded(unsigned char* der, unsigned length, CVKLTrace* trace) {
    CVKLItem item = ItemOf(der, length);
    return PutDEREncoded(&item, trace);
}

EVKLErrorCode CVKLX509CRL::PutDEREncoded(CVKLItem* der, CVKLTrace* trace) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::PutDEREncoded - Error initializing CVKLASN1EncDecOSS");
        return rc;
    }
    void* value = nullptr;
    rc = der == nullptr ? eVKL_InvalidArgument
                        : coder.DecodeFitted(eVKLPdu_CRL, der->GetBuffer(), der->GetLength(),
                                             &value, trace, &m_Heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::PutDEREncoded - Error decoding CRL");
        return rc;
    }
    // Nothing read from an earlier CRL stays.
    m_AuthKeyIssuer.Clear();
    m_AuthKeySerial = CVKLItem();
    m_CRLNumber = CVKLItem();
    m_NextUpdate.Clear();

    m_pCRL = static_cast<TVKLCRL*>(value);
    m_Der.Init(der);
    m_Signature.Init(m_pCRL->signature.value, m_pCRL->signature.length / 8);
    m_pUnsigned = &m_pCRL->toBeSigned;
    rc = m_Issuer.Init(&m_pUnsigned->issuer, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::PutDEREncoded - Error extracting issuer name");
        return rc;
    }
    rc = m_ThisUpdate.Init(&m_pUnsigned->thisUpdate);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::PutDEREncoded - Error extracting this update");
        return rc;
    }
    if (m_pUnsigned->bit_mask & TVKLUnsignedCertificateRevocationList::nextUpdate_present) {
        rc = m_NextUpdate.Init(&m_pUnsigned->nextUpdate);
        if (rc != eVKL_OK) {
            VKLTraceError(trace, "CVKLX509CRL::PutDEREncoded - Error extracting next update");
            return rc;
        }
    }
    rc = ParseExtensions(m_pUnsigned, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::PutDEREncoded - Error parsing extensions");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX509CRL::ParseExtensions(void* unsignedCRL, CVKLTrace* trace) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::ParseExtensions - Error initializing CVKLASN1EncDecOSS");
        return rc;
    }
    auto* u = static_cast<TVKLUnsignedCertificateRevocationList*>(unsignedCRL);
    if (u == nullptr ||
        !(u->bit_mask & TVKLUnsignedCertificateRevocationList::crlExtensions_present))
        return eVKL_OK;
    for (TVKLExtensions* node = u->crlExtensions; node != nullptr; node = node->next) {
        const TVKLExtension& ext = node->value;
        if (SameOid(ext.extnId, VKLASN_id_ce_authorityKeyIdentifier)) {
            rc = ReadAuthKeyID(coder, ext, &m_Heap, &m_AuthKeyIssuer, &m_AuthKeySerial,
                               "CVKLX509CRL::ParseExtensions - Error decoding AuthKeyId",
                               "CVKLX509CRL::ParseExtensions - Error retrieving AuthKeyId issuer name",
                               trace);
            if (rc != eVKL_OK) return rc;
        } else if (SameOid(ext.extnId, VKLASN_id_ce_cRLNumber)) {
            void* value = nullptr;
            rc = coder.DecodeFitted(eVKLPdu_CRLNumber, ext.extnValue.value, ext.extnValue.length,
                                    &value, trace, &m_Heap);
            if (rc != eVKL_OK) {
                VKLTraceError(trace, "CVKLX509CRL::ParseExtensions - Error decoding CRL number");
                return rc;
            }
            SetItem(m_CRLNumber, *static_cast<TVKLOctets*>(value));
        }
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX509CRL::GetDEREncoded(CVKLItem* out, CVKLTrace* trace) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::GetDEREncoded - Error initializing CVKLASN1EncDecOSS");
        return rc;
    }
    rc = m_pCRL == nullptr ? eVKL_EncodeFailed
                           : coder.Encode(eVKLPdu_CRL, m_pCRL, out, trace, nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::GetDEREncoded - Error encoding CRL");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX509CRL::CopyToStructure(void** out, unsigned size, CVKLTrace* trace,
                                           CVKLHeap* heap) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::CopyToStructure - CVKLASN1Svc::Init() Error");
        return rc;
    }
    rc = coder.Copy(eVKLPdu_CRL, m_pCRL, out, size, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::CopyToStructure - CVKLASN1Svc::Copy(CRL Structure) Error");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX509CRL::CopyFromStructure(void* decoded, CVKLTrace* trace, CVKLHeap*) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::CopyFromStructure - CVKLASN1Svc::Init() Error");
        return rc;
    }
    CVKLItem der;
    rc = decoded == nullptr ? eVKL_InvalidArgument
                            : coder.Encode(eVKLPdu_CRL, decoded, &der, trace, nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::CopyFromStructure - CVKLASN1Svc::Encode(CRL Structure) Error");
        return rc;
    }
    rc = PutDEREncoded(&der, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::CopyFromStructure - CVKLASN1Svc::Decode(CRL Structure) Error");
        return rc;
    }
    return eVKL_OK;
}

std::uint16_t CVKLX509CRL::GetVersion() const {
    if (m_pUnsigned == nullptr ||
        !(m_pUnsigned->bit_mask & TVKLUnsignedCertificateRevocationList::version_present))
        return 0;
    return static_cast<std::uint16_t>(m_pUnsigned->version);
}

EVKLErrorCode CVKLX509CRL::IsValid(int skipDates, CVKLTrace* trace) {
    if (GetVersion() != 1) {
        VKLTraceError(trace, "CVKLX509CRL::IsValid - Error in version");
        return eVKL_CheckFailed;
    }
    // A CRL without next update has no end to its period and is taken as outside it.
    if (!skipDates && !Within(m_ThisUpdate, m_NextUpdate)) {
        VKLTraceError(trace, "CVKLX509CRL::IsValid - Error in  validity period");
        return eVKL_CheckFailed;
    }
    return eVKL_OK;
}

unsigned CVKLX509CRL::IsPresent(const CVKLX500Name* issuer, const CVKLItem* serialNumber) const {
    if (m_pUnsigned == nullptr || issuer == nullptr || serialNumber == nullptr) return 0;
    if (std::strcmp(static_cast<char*>(*issuer), static_cast<char*>(m_Issuer)) != 0) return 0;
    if (!(m_pUnsigned->bit_mask &
          TVKLUnsignedCertificateRevocationList::revokedCertificates_present))
        return 0;
    for (auto* node = m_pUnsigned->revokedCertificates; node != nullptr; node = node->next) {
        const TVKLOctets& serial = node->value.userCertificate;
        if (serial.length == serialNumber->GetLength() &&
            (serial.length == 0 ||
             std::memcmp(serial.value, serialNumber->GetBuffer(), serial.length) == 0))
            return 1;
    }
    return 0;
}

EVKLErrorCode CVKLX509CRL::GetThumb(CVKLCryptoLibrary* library, CVKLItem* out,
                                    CVKLTrace* trace) {
    if (library == nullptr || out == nullptr) return eVKL_InvalidArgument;
    CVKLItem der;
    EVKLErrorCode rc = GetDEREncoded(&der, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX509CRL::GetThumb - Error in GetDEREncoded()");
        return rc;
    }
    return Thumb(library, &der, out, trace, "CVKLX509CRL::GetThumb - Error in Hash()");
}

// ---- CVKLSETBCI

EVKLErrorCode CVKLSETBCI::PutDEREncoded(unsigned char* der, unsigned length, CVKLTrace* trace) {
    CVKLItem item = ItemOf(der, length);
    return PutDEREncoded(&item, trace);
}

EVKLErrorCode CVKLSETBCI::PutDEREncoded(CVKLItem* der, CVKLTrace* trace) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::PutDEREncoded - Error initializing CVKLASN1EncDecOSS");
        return rc;
    }
    void* value = nullptr;
    rc = der == nullptr ? eVKL_InvalidArgument
                        : coder.DecodeFitted(eVKLPdu_BrandCRLIdentifier, der->GetBuffer(),
                                             der->GetLength(), &value, trace, &m_Heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::PutDEREncoded - Error decoding BCI");
        return rc;
    }
    m_AuthKeyIssuer.Clear();
    m_AuthKeySerial = CVKLItem();
    m_szBrandID[0] = 0;

    m_pBCI = static_cast<TVKLBrandCRLIdentifier*>(value);
    m_Der.Init(der);
    m_Signature.Init(m_pBCI->signature.value, m_pBCI->signature.length / 8);
    m_pUnsigned = &m_pBCI->toBeSigned;
    SetItem(m_SeqNumber, m_pUnsigned->sequenceNum);
    rc = m_BrandID.CopyFromStructure(&m_pUnsigned->brandID, trace, &m_Heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::PutDEREncoded - Error extracting BrandID");
        return rc;
    }
    rc = m_NotBefore.Init(&m_pUnsigned->notBefore);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::PutDEREncoded - Error extracting validity period not before");
        return rc;
    }
    rc = m_NotAfter.Init(&m_pUnsigned->notAfter);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::PutDEREncoded - Error extracting validity period not after");
        return rc;
    }
    rc = ParseExtensions(m_pUnsigned, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::PutDEREncoded - Error in parsing extensions");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLSETBCI::ParseExtensions(void* unsignedBCI, CVKLTrace* trace) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::ParseExtensions - Error initializing CVKLASN1EncDecOSS");
        return rc;
    }
    auto* u = static_cast<TVKLUnsignedBrandCRLIdentifier*>(unsignedBCI);
    if (u == nullptr || !(u->bit_mask & TVKLUnsignedBrandCRLIdentifier::extensions_present))
        return eVKL_OK;
    for (TVKLExtensions* node = u->extensions; node != nullptr; node = node->next) {
        if (!SameOid(node->value.extnId, VKLASN_id_ce_authorityKeyIdentifier)) continue;
        rc = ReadAuthKeyID(coder, node->value, &m_Heap, &m_AuthKeyIssuer, &m_AuthKeySerial,
                           "CVKLSETBCI::ParseExtensions - Error decoding AuthKeyId",
                           "CVKLSETBCI::ParseExtensions - Error extracting AuthKeyId IssuerName",
                           trace);
        if (rc != eVKL_OK) return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLSETBCI::GetDEREncoded(CVKLItem* out, CVKLTrace* trace) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::GetDEREncoded - Error initializing CVKLASN1EncDecOSS");
        return rc;
    }
    rc = m_pBCI == nullptr ? eVKL_EncodeFailed
                           : coder.Encode(eVKLPdu_BrandCRLIdentifier, m_pBCI, out, trace, nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::GetDEREncoded - Error encoding BCI");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLSETBCI::CopyToStructure(void** out, unsigned size, CVKLTrace* trace,
                                          CVKLHeap* heap) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::CopyToStructure - CVKLASN1Svc::Init() Error");
        return rc;
    }
    rc = coder.Copy(eVKLPdu_BrandCRLIdentifier, m_pBCI, out, size, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::CopyToStructure - CVKLASN1Svc::Copy(BCI Structure) Error");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLSETBCI::CopyFromStructure(void* decoded, CVKLTrace* trace, CVKLHeap*) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::CopyFromStructure - CVKLASN1Svc::Init() Error");
        return rc;
    }
    CVKLItem der;
    rc = decoded == nullptr ? eVKL_InvalidArgument
                            : coder.Encode(eVKLPdu_BrandCRLIdentifier, decoded, &der, trace, nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::CopyFromStructure - CVKLASN1Svc::Encode(BCI Structure) Error");
        return rc;
    }
    rc = PutDEREncoded(&der, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::CopyFromStructure - CVKLASN1Svc::Decode(BCI Structure) Error");
        return rc;
    }
    return eVKL_OK;
}

std::uint16_t CVKLSETBCI::GetVersion() const {
    return m_pUnsigned == nullptr ? 0xffff : static_cast<std::uint16_t>(m_pUnsigned->version);
}

EVKLErrorCode CVKLSETBCI::IsValid(int skipDates, CVKLTrace* trace) {
    if (m_pUnsigned == nullptr || GetVersion() != 0) {
        VKLTraceError(trace, "CVKLSETBCI::IsValid - Error in version");
        return eVKL_CheckFailed;
    }
    if (!skipDates && !Within(m_NotBefore, m_NotAfter)) {
        VKLTraceError(trace, "CVKLSETBCI::IsValid - Error in  validity period");
        return eVKL_CheckFailed;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLSETBCI::GetThumb(CVKLCryptoLibrary* library, CVKLItem* out,
                                   CVKLTrace* trace) {
    if (library == nullptr || out == nullptr) return eVKL_InvalidArgument;
    CVKLItem der;
    EVKLErrorCode rc = GetDEREncoded(&der, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLSETBCI::GetThumb - Error in encoding BCI");
        return rc;
    }
    return Thumb(library, &der, out, trace, "CVKLSETBCI::GetThumb - Error in Hash()");
}

TVKLCRLIdentifierSeq* CVKLSETBCI::GetCRLIdentifierSeq() const {
    if (m_pUnsigned == nullptr ||
        !(m_pUnsigned->bit_mask & TVKLUnsignedBrandCRLIdentifier::crlIdentifierSeq_present))
        return nullptr;
    return m_pUnsigned->crlIdentifierSeq;
}

const char* CVKLSETBCI::GetBrandID() {
    if (m_szBrandID[0] == 0 && m_pUnsigned != nullptr) {
        const char* text = static_cast<char*>(m_BrandID);
        if (text != nullptr) {
            std::size_t n = std::min<std::size_t>(std::strlen(text), sizeof(m_szBrandID) - 1);
            std::memcpy(m_szBrandID, text, n);
            m_szBrandID[n] = 0;
        }
    }
    return m_szBrandID;
}
