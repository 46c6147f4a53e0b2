#pragma once
// X.509 version 3 certificates and the SET certificate profile on top: the parts the crypto
// services need, extracted from the DER, the X.509 and SET validity rules, the thumbprint.
#include <memory>

#include "asn1/asn1_coder.h"
#include "frame/crypto_library.h"
#include "svc/generalized_time.h"
#include "svc/object_id.h"
#include "svc/x500_name.h"

class CVKLPolicyQualifierInfo {
public:
    CVKLObjectID m_QualifierID;
    CVKLItem m_Qualifier;
    VKL_CLASS_ALLOCATION
};

class CVKLPolicyInformation {
public:
    CVKLPolicyInformation() = default;
    CVKLPolicyInformation(const CVKLPolicyInformation&) = delete;
    CVKLPolicyInformation& operator=(const CVKLPolicyInformation&) = delete;
    ~CVKLPolicyInformation();
    CVKLObjectID m_PolicyID;
    CVKLOList m_Qualifiers;  // of CVKLPolicyQualifierInfo, owned
    VKL_CLASS_ALLOCATION
};

class CVKLX509Certificate : public CVKLBase {
public:
    enum : unsigned char {
        eKeyUsageDigitalSignature = 0x80,
        eKeyUsageKeyEncipherment = 0x20,
        eKeyUsageKeyCertSign = 0x04,
        eKeyUsageCRLSign = 0x02,
    };

    CVKLX509Certificate() = default;
    CVKLX509Certificate(const CVKLX509Certificate&) = delete;
    CVKLX509Certificate& operator=(const CVKLX509Certificate&) = delete;
    ~CVKLX509Certificate() override;

    virtual EVKLErrorCode PutDEREncoded(unsigned char* der, unsigned length, CVKLTrace* trace);
    virtual EVKLErrorCode PutDEREncoded(CVKLItem* der, CVKLTrace* trace);
    virtual EVKLErrorCode ParseExtensions(void* unsignedCertificate, CVKLTrace* trace);
    virtual int GetModulusSize() const { return 1024; }

    EVKLErrorCode GetDEREncoded(CVKLItem* out, CVKLTrace* trace);
    EVKLErrorCode CopyToStructure(void** out, unsigned size, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode CopyFromStructure(void* decodedCertificate, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode SetStructure(void* decodedCertificate, CVKLTrace* trace, CVKLHeap* heap) {
        return CopyFromStructure(decodedCertificate, trace, heap);
    }
    // 212 not version 3, 213 outside the public key period (the platform clock), then the
    // extension rules.
    EVKLErrorCode IsValid(unsigned char keyUsageMask, int skipDates, CVKLTrace* trace);
    // 214 no common key usage bit; 215 a digitalSignature key outside, or without, its
    // private key period.
    EVKLErrorCode IsValidX509Extensions(unsigned char keyUsageMask, int skipDates,
                                        CVKLTrace* trace);
    // SHA-1 of the DER of the unsigned certificate.
    EVKLErrorCode GetThumb(CVKLCryptoLibrary* library, CVKLItem* out, CVKLTrace* trace);
    EVKLErrorCode GetSubjectPublicKeyInfoHash(CVKLCryptoLibrary* library, CVKLItem* out,
                                              CVKLTrace* trace);
    // Same issuer text and serial number.
    int operator==(const CVKLX509Certificate& other) const;

    std::uint16_t GetVersion() const;
    void* GetStructure() const { return m_pCertificate; }
    const CVKLItem* GetSignature() const { return &m_Signature; }
    // The DER the certificate was decoded from.
    const CVKLItem* GetDER() const { return &m_Der; }
    const CVKLItem* GetSerialNumber() const { return &m_Serial; }
    const CVKLX500Name* GetIssuerName() const { return &m_Issuer; }
    void* GetIssuerNameStructure() const;
    const CVKLX500Name* GetSubjectName() const { return &m_Subject; }
    const CVKLGeneralizedTime* GetPublicKeyValidityNotBefore() const { return &m_NotBefore; }
    const CVKLGeneralizedTime* GetPublicKeyValidityNotAfter() const { return &m_NotAfter; }
    const CVKLItem* GetSubjectPublicKeyInfo() const { return &m_SubjectPublicKeyInfo; }
    unsigned char GetKeyUsage() const { return m_uKeyUsage; }
    const CVKLX500Name* GetAuthKeyIDIssuerName() const { return &m_AuthKeyIssuer; }
    const CVKLItem* GetAuthKeyIDSerialNumber() const { return &m_AuthKeySerial; }
    const CVKLGeneralizedTime* GetPrivateKeyValidityNotBefore() const { return &m_PrivNotBefore; }
    const CVKLGeneralizedTime* GetPrivateKeyValidityNotAfter() const { return &m_PrivNotAfter; }
    CVKLOList* GetPolicies() { return &m_Policies; }
    int IsBasicConstraintsCA() const { return m_nCA; }
    int GetBasicConstraintsPathLen() const { return m_nPathLen; }

    VKL_CLASS_ALLOCATION

protected:
    CVKLHeap m_Heap{4000};
    TVKLCertificate* m_pCertificate = nullptr;
    TVKLUnsignedCertificate* m_pUnsigned = nullptr;
    CVKLItem m_Der;
    CVKLItem m_Signature;
    CVKLItem m_Serial;
    CVKLX500Name m_Issuer;
    CVKLX500Name m_Subject;
    CVKLGeneralizedTime m_NotBefore;
    CVKLGeneralizedTime m_NotAfter;
    CVKLItem m_SubjectPublicKeyInfo;
    CVKLX500Name m_AuthKeyIssuer;
    CVKLItem m_AuthKeySerial;
    unsigned char m_uKeyUsage = 0;
    CVKLGeneralizedTime m_PrivNotBefore;
    CVKLGeneralizedTime m_PrivNotAfter;
    CVKLOList m_Policies;  // of CVKLPolicyInformation, owned
    int m_nCA = 0;
    int m_nPathLen = 0;
};

// ---- the SET profile's extension values

class CVKLMerchantNames {
public:
    CVKLMerchantNames& operator=(const CVKLMerchantNames& other) = default;
    char m_szLanguage[36] = {};
    CVKLSETString m_Name, m_City, m_StateProvince, m_PostalCode, m_CountryName;
};

// The name entries are made as the merchant data holds them, up to 32.
class CVKLMerchantData {
public:
    static constexpr std::uint32_t kMaxNames = 32;
    CVKLMerchantData() = default;
    CVKLMerchantData(const CVKLMerchantData& other) { *this = other; }
    CVKLMerchantData& operator=(const CVKLMerchantData& other);
    void Clear();
    // Entry index, made when first asked for; null past the last entry slot.
    CVKLMerchantNames* GetNames(std::uint32_t index);
    const CVKLMerchantNames* GetNames(std::uint32_t index) const {
        return index < m_uNameCount ? m_pNames[index].get() : nullptr;
    }

    CVKLSETString m_MerchantID;
    char m_szAcquirerBIN[8] = {};
    std::uint32_t m_uNameCount = 0;
    std::uint32_t m_uMerchantCountry = 0;
    std::uint32_t m_uAuthorizationFlag = 0;

private:
    std::unique_ptr<CVKLMerchantNames> m_pNames[kMaxNames];
};

class CVKLSETQualifier {
public:
    CVKLSETQualifier() {
        CVKLItem none;
        m_TerseStatement.Init(eVKLSETStringVisible, &none);
    }
    int IsTerseStatementPresent() const { return m_TerseStatement.IsEmpty() ? 0 : 1; }
    const CVKLSETString* GetTerseStatement() const { return &m_TerseStatement; }
    int IsURLPresent() const { return m_szURL[0] != 0; }
    const char* GetURL() const { return m_szURL; }
    int IsEMailPresent() const { return m_szEMail[0] != 0; }
    const char* GetEMail() const { return m_szEMail; }

    CVKLSETString m_TerseStatement;
    char m_szURL[257] = {};
    char m_szEMail[257] = {};
};

class CVKLAdditionalPolicy {
public:
    const CVKLObjectID* GetPolicyOID() const { return &m_PolicyOID; }
    const CVKLSETQualifier* GetPolicyQualifier() const { return &m_Qualifier; }
    std::uint16_t GetPolicyAdderCertificateType() const { return m_uAddedBy; }

    CVKLObjectID m_PolicyOID;
    CVKLSETQualifier m_Qualifier;
    std::uint16_t m_uAddedBy = 0;
};

class CVKLSETPolicyQualifier {
public:
    const CVKLSETQualifier* GetRootQualifier() const { return &m_Root; }
    int IsAdditionalPoliciesPresent() const { return m_uCount != 0; }
    std::uint32_t GetAdditionalPoliciesCount() const { return m_uCount; }
    const CVKLAdditionalPolicy* GetAdditionalPolicy(unsigned index) const {
        return index < m_uCount ? &m_Additional[index] : nullptr;
    }

    CVKLSETQualifier m_Root;
    std::uint32_t m_uCount = 0;
    CVKLAdditionalPolicy m_Additional[3];
};

class CVKLSETCertificate : public CVKLX509Certificate {
public:
    enum : std::uint16_t {
        eCardholder = 0x8000,
        eMerchant = 0x4000,
        eGateway = 0x2000,
        eCCA = 0x1000,
        eMCA = 0x0800,
        ePCA = 0x0400,
        eGCA = 0x0200,
        eBCA = 0x0100,
        eRoot = 0x0080,
    };

    CVKLSETCertificate() = default;
    ~CVKLSETCertificate() override;

    EVKLErrorCode ParseExtensions(void* unsignedCertificate, CVKLTrace* trace) override;
    int GetModulusSize() const override { return IsRoot() ? 2048 : 1024; }

    using CVKLX509Certificate::IsValid;
    EVKLErrorCode IsValid(unsigned short expectedTypes, unsigned char keyUsageMask,
                          int skipDates, CVKLTrace* trace);
    // 217 not of an expected type; 216 the CA basic constraints broken.
    EVKLErrorCode IsValidSETExtensions(unsigned short expectedTypes, CVKLTrace* trace);
    const CVKLSETQualifier* GetSETPolicy(unsigned short certType) const;
    // Null for a root; "" for a GCA or a subject without organization.
    const char* GetBrandID(CVKLTrace* trace, CVKLHeap* heap);
    // Gateways and merchants only, else null.
    const char* GetBIN(CVKLTrace* trace, CVKLHeap* heap);
    int IsRoot() const { return (m_uCertType & eRoot) ? 1 : 0; }
    EVKLErrorCode GetDDPublicKey(CVKLCryptoLibrary* library, CVKLItem* out, CVKLTrace* trace);
    const CVKLItem* GetDDNextPublicKey() const { return IsRoot() ? &m_HashedRootKey : nullptr; }
    unsigned short GetCertificateType() const { return m_uCertType; }
    CVKLMerchantData* GetMerchantData() const { return const_cast<CVKLMerchantData*>(&m_MerchantData); }
    unsigned IsCardholderCertificateRequired() const { return m_uCardCertRequired; }
    CVKLOList* GetSETExtensions() const { return const_cast<CVKLOList*>(&m_SETExtensions); }
    CVKLOList* GetTunnelingAIDs() const { return const_cast<CVKLOList*>(&m_Tunneling); }
    static unsigned short DomainToCertType(unsigned char domain);

private:
    CVKLItem m_HashedRootKey;
    std::uint16_t m_uCertType = 0;
    char m_szBrandID[41] = {};
    char m_szBIN[7] = {};
    CVKLSETPolicyQualifier m_Policy;
    CVKLMerchantData m_MerchantData;
    std::uint32_t m_uCardCertRequired = 0;
    CVKLOList m_SETExtensions;  // of CVKLObjectID, owned
    CVKLOList m_Tunneling;      // of CVKLObjectID, owned
};
