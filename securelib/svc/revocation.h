#pragma once
// X.509 version 2 revocation lists and SET brand CRL identifiers: decoded, re-encoded, checked
// against the clock and thumbprinted. Their signatures are the certificate factory's to check.
#include "asn1/asn1_coder.h"
#include "frame/crypto_library.h"
#include "svc/generalized_time.h"
#include "svc/x500_name.h"

class CVKLX509CRL : public CVKLBase {
public:
    CVKLX509CRL() = default;
    CVKLX509CRL(const CVKLX509CRL&) = delete;
    CVKLX509CRL& operator=(const CVKLX509CRL&) = delete;
    ~CVKLX509CRL() override = default;

    EVKLErrorCode PutDEREncoded(CVKLItem* der, CVKLTrace* trace);
    EVKLErrorCode PutDEREncoded(unsigned char* der, unsigned length, CVKLTrace* trace);
    EVKLErrorCode GetDEREncoded(CVKLItem* out, CVKLTrace* trace);
    EVKLErrorCode ParseExtensions(void* unsignedCRL, CVKLTrace* trace);
    EVKLErrorCode CopyToStructure(void** out, unsigned size, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode CopyFromStructure(void* decodedCRL, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode SetStructure(void* decodedCRL, CVKLTrace* trace, CVKLHeap* heap) {
        return CopyFromStructure(decodedCRL, trace, heap);
    }

    // 1 for a version other than 2 or, unless skipDates, outside this and next update.
    EVKLErrorCode IsValid(int skipDates, CVKLTrace* trace);
    // 1 when the CRL is the issuer's (exact text) and lists the serial number.
    unsigned IsPresent(const CVKLX500Name* issuer, const CVKLItem* serialNumber) const;
    // SHA-1 of the whole signed CRL: a new signature gives a new thumb.
    EVKLErrorCode GetThumb(CVKLCryptoLibrary* library, CVKLItem* out, CVKLTrace* trace);

    // The encoded version number: 1 for a version 2 CRL, 0 when absent.
    std::uint16_t GetVersion() const;
    void* GetStructure() const { return m_pCRL; }
    const CVKLItem* GetDER() const { return &m_Der; }
    const CVKLItem* GetSignature() const { return &m_Signature; }
    const CVKLX500Name* GetIssuerName() const { return &m_Issuer; }
    const CVKLGeneralizedTime* GetThisUpdate() const { return &m_ThisUpdate; }
    const CVKLGeneralizedTime* GetNextUpdate() const { return &m_NextUpdate; }
    const CVKLX500Name* GetAuthKeyIDIssuerName() const { return &m_AuthKeyIssuer; }
    const CVKLItem* GetAuthKeyIDSerialNumber() const { return &m_AuthKeySerial; }
    const CVKLItem* GetCRLNumber() const { return &m_CRLNumber; }

    VKL_CLASS_ALLOCATION

private:
    CVKLHeap m_Heap{4000};
    TVKLCRL* m_pCRL = nullptr;
    TVKLUnsignedCertificateRevocationList* m_pUnsigned = nullptr;
    CVKLItem m_Der;
    CVKLItem m_Signature;
    CVKLX500Name m_Issuer;
    CVKLGeneralizedTime m_ThisUpdate;
    CVKLGeneralizedTime m_NextUpdate;
    CVKLX500Name m_AuthKeyIssuer;
    CVKLItem m_AuthKeySerial;
    CVKLItem m_CRLNumber;
};

class CVKLSETBCI : public CVKLBase {
public:
    CVKLSETBCI() = default;
    CVKLSETBCI(const CVKLSETBCI&) = delete;
    CVKLSETBCI& operator=(const CVKLSETBCI&) = delete;
    ~CVKLSETBCI() override = default;

    EVKLErrorCode PutDEREncoded(CVKLItem* der, CVKLTrace* trace);
    EVKLErrorCode PutDEREncoded(unsigned char* der, unsigned length, CVKLTrace* trace);
    EVKLErrorCode GetDEREncoded(CVKLItem* out, CVKLTrace* trace);
    EVKLErrorCode ParseExtensions(void* unsignedBCI, CVKLTrace* trace);
    EVKLErrorCode CopyToStructure(void** out, unsigned size, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode CopyFromStructure(void* decodedBCI, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode SetStructure(void* decodedBCI, CVKLTrace* trace, CVKLHeap* heap) {
        return CopyFromStructure(decodedBCI, trace, heap);
    }

    // 1 for a version other than 0 or, unless skipDates, outside its validity.
    EVKLErrorCode IsValid(int skipDates, CVKLTrace* trace);
    EVKLErrorCode GetThumb(CVKLCryptoLibrary* library, CVKLItem* out, CVKLTrace* trace);

    std::uint16_t GetVersion() const;
    void* GetStructure() const { return m_pBCI; }
    const CVKLItem* GetDER() const { return &m_Der; }
    const CVKLItem* GetSignature() const { return &m_Signature; }
    const CVKLItem* GetSeqNumber() const { return &m_SeqNumber; }
    const CVKLGeneralizedTime* GetNotBefore() const { return &m_NotBefore; }
    const CVKLGeneralizedTime* GetNotAfter() const { return &m_NotAfter; }
    // The decoded list of CRL identifiers, null when there is none.
    TVKLCRLIdentifierSeq* GetCRLIdentifierSeq() const;
    const CVKLX500Name* GetAuthKeyIDIssuerName() const { return &m_AuthKeyIssuer; }
    const CVKLItem* GetAuthKeyIDSerialNumber() const { return &m_AuthKeySerial; }
    const char* GetBrandID();

    VKL_CLASS_ALLOCATION

private:
    CVKLHeap m_Heap{4000};
    TVKLBrandCRLIdentifier* m_pBCI = nullptr;
    TVKLUnsignedBrandCRLIdentifier* m_pUnsigned = nullptr;
    CVKLItem m_Der;
    CVKLItem m_Signature;
    CVKLItem m_SeqNumber;
    CVKLSETString m_BrandID;
    char m_szBrandID[41] = {};
    CVKLGeneralizedTime m_NotBefore;
    CVKLGeneralizedTime m_NotAfter;
    CVKLX500Name m_AuthKeyIssuer;
    CVKLItem m_AuthKeySerial;
};
