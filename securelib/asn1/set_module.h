#pragma once
// The compiled SET module: its PDU numbers, the structures its values decode into and the
// exported value definitions. Optional fields are marked present in the structure's first word,
// the field named first in a structure's enum being the highest bit.
#include <cstdint>

#include "asn1/der_types.h"

namespace vklasn {
struct Type;
}

// The 244 PDUs of the module, numbered from 1 in its order.
constexpr int kVKLPduCount = 244;
enum EVKLPdu : int {
    eVKLPdu_MessageWrapper = 1,
    eVKLPdu_MessageHeader = 2,
    eVKLPdu_PANData = 16,
    eVKLPdu_TransIDs = 19,
    eVKLPdu_PInitRes = 42,
    eVKLPdu_PInitResData = 43,
    eVKLPdu_PReq = 44,
    eVKLPdu_PIDualSigned = 45,
    eVKLPdu_PI_TBS = 49,
    eVKLPdu_PIData = 53,
    eVKLPdu_PIHead = 54,
    eVKLPdu_OIData = 55,
    eVKLPdu_HODInput = 57,
    eVKLPdu_AuthReqData = 68,
    eVKLPdu_PResData = 62,
    eVKLPdu_InqReqData = 65,
    eVKLPdu_ErrorTBS = 6,
    eVKLPdu_AuthResData = 73,
    eVKLPdu_AuthReq_sequence = 203,
    eVKLPdu_AuthRes_sequence = 208,
    eVKLPdu_CapReqData = 93,
    eVKLPdu_CapRes = 95,
    eVKLPdu_CapResData = 97,
    eVKLPdu_BatchAdminReq = 127,
    eVKLPdu_BatchAdminReqData = 129,
    eVKLPdu_BatchAdminRes = 130,
    eVKLPdu_BatchAdminResData = 132,
    eVKLPdu_CapReq_sequence = 217,
    eVKLPdu_BrandCRLIdentifier = 7,
    eVKLPdu_UnsignedBrandCRLIdentifier = 8,
    eVKLPdu_UCSubjectPublicKeyInfo = 147,
    eVKLPdu_UnsignedCertificate = 148,
    eVKLPdu_Certificate = 149,
    eVKLPdu_AuthorityKeyIdentifier = 150,
    eVKLPdu_KeyUsage = 151,
    eVKLPdu_PrivateKeyUsagePeriod = 152,
    eVKLPdu_CertificatePoliciesSyntax = 153,
    eVKLPdu_SetPolicyQualifier = 154,
    eVKLPdu_AdditionalPolicy = 155,
    eVKLPdu_GeneralNames = 156,
    eVKLPdu_BasicConstraintsSyntax = 157,
    eVKLPdu_CRLNumber = 158,
    eVKLPdu_HashedRootKeySyntax = 159,
    eVKLPdu_CertificateTypeSyntax = 160,
    eVKLPdu_MerchantDataSyntax = 161,
    eVKLPdu_TunnelingSyntax = 162,
    eVKLPdu_SETExtensionsSyntax = 163,
    eVKLPdu_OID = 164,
    eVKLPdu_UnsignedCertificateRevocationList = 165,
    eVKLPdu_CRL = 166,
    eVKLPdu_ContentType = 167,
    eVKLPdu_SignedData = 170,
    eVKLPdu_AuthenticatedAttributes = 171,
    eVKLPdu_DigestEncryptionAlgorithmIdentifier = 168,
    eVKLPdu_OctetString = 169,
    eVKLPdu_MessageDigest = 172,
    eVKLPdu_EncryptedData = 173,
    eVKLPdu_EnvelopedData = 175,
    eVKLPdu_ContentEncryptionAlgorithmIdentifier = 174,
    eVKLPdu_CBC8Parameter = 176,
    eVKLPdu_KeyEncryptionAlgorithmIdentifier = 177,
    eVKLPdu_DigestAlgorithmIdentifier = 178,
    eVKLPdu_DigestedData = 179,
    eVKLPdu_LinkedData = 180,
    eVKLPdu_DetachedDigest = 181,
    eVKLPdu_HMACPanData = 182,
    eVKLPdu_ContentTBEncX = 183,
    eVKLPdu_ContentTBEncS = 184,
    eVKLPdu_Name = 185,
    eVKLPdu_TSETString = 186,
    eVKLPdu_countryName_PrintableString = 191,
    eVKLPdu_organizationName_choice = 192,
    eVKLPdu_organizationalUnitName_choice = 193,
    eVKLPdu_commonName_choice = 194,
    eVKLPdu_cardCertRequired_boolean = 196,
    eVKLPdu_RootKeyThumb_sequence = 244,
};

// The descriptor of a PDU, or null outside 1..244.
const vklasn::Type* VKLPduType(int pdu);
// The module's name of a PDU, or null outside 1..244.
const char* VKLPduName(int pdu);

// ---- structures

struct TVKLAlgorithmIdentifier {
    std::uint32_t bit_mask;
    enum : std::uint32_t { parameters_present = 0x80000000u };
    TVKLOID algorithm;
    TVKLOpenType parameters;
};

// A SET string or a directory string: the choice says which string type holds the bytes.
struct TVKLStringChoice {
    std::uint16_t choice;
    TVKLOctets value;
};
enum : std::uint16_t { eVKLSETString_visible = 1, eVKLSETString_bmp = 2 };
enum : std::uint16_t {
    eVKLDirString_teletex = 1,
    eVKLDirString_printable = 2,
    eVKLDirString_universal = 3,
    eVKLDirString_utf8 = 4,
    eVKLDirString_bmp = 5,
};

struct TVKLAttributeTypeAndValue {
    std::uint32_t bit_mask;
    TVKLOID type;
    TVKLOpenType value;
};
using TVKLRDN = TVKLNode<TVKLAttributeTypeAndValue>;  // SET OF
using TVKLRDNSequence = TVKLNode<TVKLRDN*>;
struct TVKLName {
    std::uint16_t choice;  // 1: rdnSequence
    TVKLRDNSequence* rdnSequence;
};

struct TVKLValidity {
    std::uint32_t bit_mask;
    TVKLTime notBefore;
    TVKLTime notAfter;
};
struct TVKLSubjectPublicKeyInfo {
    std::uint32_t bit_mask;
    TVKLAlgorithmIdentifier algorithm;
    TVKLBits subjectPublicKey;
};
struct TVKLExtension {
    std::uint32_t bit_mask;
    enum : std::uint32_t { critical_present = 0x80000000u };
    TVKLOID extnId;
    unsigned char critical;
    TVKLOctets extnValue;
};
using TVKLExtensions = TVKLNode<TVKLExtension>;
struct TVKLUnsignedCertificate {
    std::uint32_t bit_mask;
    enum : std::uint32_t {
        version_present = 0x80000000u,
        issuerUniqueID_present = 0x40000000u,
        subjectUniqueID_present = 0x20000000u,
        extensions_present = 0x10000000u,
    };
    std::int32_t version;
    TVKLOctets serialNumber;
    TVKLAlgorithmIdentifier signature;
    TVKLName issuer;
    TVKLValidity validity;
    TVKLName subject;
    TVKLSubjectPublicKeyInfo subjectPublicKeyInfo;
    TVKLBits issuerUniqueID;
    TVKLBits subjectUniqueID;
    TVKLExtensions* extensions;
};
struct TVKLCertificate {
    std::uint32_t bit_mask;
    TVKLUnsignedCertificate toBeSigned;
    TVKLAlgorithmIdentifier algorithm;
    TVKLBits signature;
};

struct TVKLGeneralName {
    std::uint16_t choice;
    union {
        TVKLOctets rfc822Name;  // 1
        TVKLOctets dNSName;     // 2
        TVKLName directoryName; // 3
        TVKLOctets uniformResourceIdentifier;  // 4
        TVKLOctets iPAddress;   // 5
        TVKLOID registeredID;   // 6
    } u;
};
enum : std::uint16_t {
    eVKLGeneralName_rfc822 = 1,
    eVKLGeneralName_dNS = 2,
    eVKLGeneralName_directoryName = 3,
    eVKLGeneralName_uri = 4,
    eVKLGeneralName_iPAddress = 5,
    eVKLGeneralName_registeredID = 6,
};
using TVKLGeneralNames = TVKLNode<TVKLGeneralName>;
struct TVKLAuthorityKeyIdentifier {
    std::uint32_t bit_mask;
    enum : std::uint32_t {
        keyIdentifier_present = 0x80000000u,
        authorityCertIssuer_present = 0x40000000u,
        authorityCertSerialNumber_present = 0x20000000u,
    };
    TVKLOctets keyIdentifier;
    TVKLGeneralNames* authorityCertIssuer;
    TVKLOctets authorityCertSerialNumber;
};
struct TVKLPrivateKeyUsagePeriod {
    std::uint32_t bit_mask;
    enum : std::uint32_t { notBefore_present = 0x80000000u, notAfter_present = 0x40000000u };
    TVKLTime notBefore;
    TVKLTime notAfter;
};
struct TVKLBasicConstraints {
    std::uint32_t bit_mask;
    enum : std::uint32_t { cA_present = 0x80000000u, pathLenConstraint_present = 0x40000000u };
    unsigned char cA;
    std::int32_t pathLenConstraint;
};
struct TVKLPolicyQualifierInfo {
    std::uint32_t bit_mask;
    enum : std::uint32_t { qualifier_present = 0x80000000u };
    TVKLOID policyQualifierId;
    TVKLOpenType qualifier;
};
struct TVKLPolicyInformation {
    std::uint32_t bit_mask;
    enum : std::uint32_t { policyQualifiers_present = 0x80000000u };
    TVKLOID policyIdentifier;
    TVKLNode<TVKLPolicyQualifierInfo>* policyQualifiers;
};
using TVKLCertificatePolicies = TVKLNode<TVKLPolicyInformation>;
struct TVKLSETQualifierValue {
    std::uint32_t bit_mask;
    enum : std::uint32_t {
        terseStatement_present = 0x80000000u,
        policyURL_present = 0x40000000u,
        policyEmail_present = 0x20000000u,
    };
    TVKLStringChoice terseStatement;
    TVKLOctets policyURL;
    TVKLOctets policyEmail;
};
struct TVKLAdditionalPolicyValue {
    std::uint32_t bit_mask;
    enum : std::uint32_t { policyOID_present = 0x80000000u, policyQualifier_present = 0x40000000u };
    TVKLOID policyOID;
    TVKLSETQualifierValue policyQualifier;
    std::uint16_t policyAddedBy;
};
struct TVKLSetPolicyQualifier {
    std::uint32_t bit_mask;
    enum : std::uint32_t { additionalPolicies_present = 0x80000000u };
    TVKLSETQualifierValue rootQualifier;
    TVKLNode<TVKLAdditionalPolicyValue>* additionalPolicies;
};
struct TVKLMerNames {
    std::uint32_t bit_mask;
    enum : std::uint32_t {
        language_present = 0x80000000u,
        stateProvince_present = 0x40000000u,
        postalCode_present = 0x20000000u,
    };
    TVKLOctets language;
    TVKLStringChoice name;
    TVKLStringChoice city;
    TVKLStringChoice stateProvince;
    TVKLStringChoice postalCode;
    TVKLStringChoice countryName;
};
struct TVKLMerchantData {
    std::uint32_t bit_mask;
    enum : std::uint32_t { merAuthFlag_present = 0x80000000u };
    TVKLStringChoice merID;
    TVKLOctets merAcquirerBIN;
    TVKLNode<TVKLMerNames>* merNameSeq;
    std::int32_t merCountry;
    unsigned char merAuthFlag;
};
struct TVKLTunneling {
    std::uint32_t bit_mask;
    enum : std::uint32_t { tunneling_present = 0x80000000u };
    unsigned char tunneling;
    TVKLNode<TVKLOID>* tunnelAlgIDs;
};
using TVKLOIDList = TVKLNode<TVKLOID>;

// Revocation lists and the brand CRL identifiers that say which are current.
struct TVKLRevokedCertificate {
    std::uint32_t bit_mask;
    enum : std::uint32_t { crlEntryExtensions_present = 0x80000000u };
    TVKLOctets userCertificate;
    TVKLTime revocationDate;
    TVKLExtensions* crlEntryExtensions;
};
using TVKLRevokedCertificates = TVKLNode<TVKLRevokedCertificate>;
struct TVKLUnsignedCertificateRevocationList {
    std::uint32_t bit_mask;
    enum : std::uint32_t {
        version_present = 0x80000000u,
        nextUpdate_present = 0x40000000u,
        revokedCertificates_present = 0x20000000u,
        crlExtensions_present = 0x10000000u,
    };
    std::int32_t version;
    TVKLAlgorithmIdentifier signature;
    TVKLName issuer;
    TVKLTime thisUpdate;
    TVKLTime nextUpdate;
    TVKLRevokedCertificates* revokedCertificates;
    TVKLExtensions* crlExtensions;
};
struct TVKLCRL {
    std::uint32_t bit_mask;
    TVKLUnsignedCertificateRevocationList toBeSigned;
    TVKLAlgorithmIdentifier algorithm;
    TVKLBits signature;
};
struct TVKLCRLIdentifier {
    std::uint32_t bit_mask;
    TVKLName issuerName;
    TVKLOctets crlNumber;
};
using TVKLCRLIdentifierSeq = TVKLNode<TVKLCRLIdentifier>;
struct TVKLUnsignedBrandCRLIdentifier {
    std::uint32_t bit_mask;
    enum : std::uint32_t {
        crlIdentifierSeq_present = 0x80000000u,
        extensions_present = 0x40000000u,
    };
    std::int32_t version;
    TVKLOctets sequenceNum;
    TVKLStringChoice brandID;
    TVKLTime notBefore;
    TVKLTime notAfter;
    TVKLCRLIdentifierSeq* crlIdentifierSeq;
    TVKLExtensions* extensions;
};
struct TVKLBrandCRLIdentifier {
    std::uint32_t bit_mask;
    TVKLUnsignedBrandCRLIdentifier toBeSigned;
    TVKLAlgorithmIdentifier algorithm;
    TVKLBits signature;
};

struct TVKLContentInfo {
    std::uint32_t bit_mask;
    enum : std::uint32_t { content_present = 0x80000000u };
    TVKLOID contentType;
    TVKLOpenType content;
};
// PKCS #7 signed data as SET uses it. Certificates and CRLs refer to decoded values kept
// elsewhere; an attribute carries one value.
struct TVKLIssuerAndSerialNumber {
    std::uint32_t bit_mask;
    TVKLName issuer;
    TVKLOctets serialNumber;
};
struct TVKLAttributeValues {
    std::uint32_t bit_mask;
    TVKLOpenType value;
};
struct TVKLAttribute {
    std::uint32_t bit_mask;
    TVKLOID type;
    TVKLAttributeValues values;
};
using TVKLAttributes = TVKLNode<TVKLAttribute>;
struct TVKLSignerInfo {
    std::uint32_t bit_mask;
    enum : std::uint32_t {
        authenticatedAttributes_present = 0x80000000u,
        unauthenticatedAttributes_present = 0x40000000u,
    };
    std::int32_t version;
    TVKLIssuerAndSerialNumber issuerAndSerialNumber;
    TVKLAlgorithmIdentifier digestAlgorithm;
    TVKLAttributes* authenticatedAttributes;
    TVKLAlgorithmIdentifier digestEncryptionAlgorithm;
    TVKLOctets encryptedDigest;
    TVKLAttributes* unauthenticatedAttributes;
};
using TVKLSignerInfos = TVKLNode<TVKLSignerInfo>;
using TVKLDigestAlgorithms = TVKLNode<TVKLAlgorithmIdentifier>;
struct TVKLSignedData {
    std::uint32_t bit_mask;
    enum : std::uint32_t {
        certificates_present = 0x80000000u,
        crls_present = 0x40000000u,
    };
    std::int32_t version;
    TVKLDigestAlgorithms* digestAlgorithms;
    TVKLContentInfo contentInfo;
    TVKLNode<TVKLCertificate*>* certificates;
    TVKLNode<TVKLCRL*>* crls;
    TVKLSignerInfos* signerInfos;
};

struct TVKLDigestedData {
    std::uint32_t bit_mask;
    std::int32_t version;
    TVKLAlgorithmIdentifier digestAlgorithm;
    TVKLContentInfo contentInfo;
    TVKLOctets digest;
};
struct TVKLHashedRootKey {
    std::uint32_t bit_mask;
    TVKLDigestedData rootKeyThumb;
};
struct TVKLEncryptedContentInfo {
    std::uint32_t bit_mask;
    enum : std::uint32_t { encryptedContent_present = 0x80000000u };
    TVKLOID contentType;
    TVKLAlgorithmIdentifier contentEncryptionAlgorithm;
    TVKLOctets encryptedContent;
};
struct TVKLEncryptedData {
    std::uint32_t bit_mask;
    std::int32_t version;
    TVKLEncryptedContentInfo encryptedContentInfo;
};
struct TVKLRecipientInfo {
    std::uint32_t bit_mask;
    std::int32_t version;
    TVKLIssuerAndSerialNumber issuerAndSerialNumber;
    TVKLAlgorithmIdentifier keyEncryptionAlgorithm;
    TVKLOctets encryptedKey;
};
using TVKLRecipientInfos = TVKLNode<TVKLRecipientInfo>;
struct TVKLEnvelopedData {
    std::uint32_t bit_mask;
    std::int32_t version;
    TVKLRecipientInfos* recipientInfos;
    TVKLEncryptedContentInfo encryptedContentInfo;
};
// The content of signed extra encryption {t, SO} and the part SO signs {t, p}; t and p are
// DER values.
struct TVKLContentTBEncX {
    std::uint32_t bit_mask;
    TVKLOpenType t;
    TVKLSignedData so;
};
struct TVKLContentTBEncS {
    std::uint32_t bit_mask;
    TVKLOpenType t;
    TVKLOpenType p;
};
// What a cardholder's unique identifier is the HMAC of: the account number (1 to 19 digits), its
// expiry (six digits, YYYYMM) and the 20-byte secret that keeps the account number unguessable.
struct TVKLHMACPanData {
    std::uint32_t bit_mask;
    TVKLOctets pan;
    TVKLOctets cardExpiry;
    TVKLOctets panSecret;
};
struct TVKLLinkedData {
    std::uint32_t bit_mask;
    TVKLOpenType t1;
    TVKLDigestedData t2;
};

// The SET message wrapper: its header names the transaction; the message is the CHOICE's
// tagged value ([n] EXPLICIT body) kept encoded, n the message's choice number.
struct TVKLMessageIDs {
    std::uint32_t bit_mask;
    enum : std::uint32_t {
        lid_C_present = 0x80000000u,
        lid_M_present = 0x40000000u,
        xid_present = 0x20000000u,
    };
    TVKLOctets lid_C;
    TVKLOctets lid_M;
    TVKLOctets xid;
};
struct TVKLMessageHeader {
    std::uint32_t bit_mask;
    enum : std::uint32_t {
        revision_present = 0x80000000u,
        messageIDs_present = 0x40000000u,
        rrpid_present = 0x20000000u,
    };
    std::int32_t version;
    std::int32_t revision;  // DEFAULT 0: left out when 0
    TVKLTime date;
    TVKLMessageIDs messageIDs;
    TVKLOctets rrpid;
    TVKLOctets swIdent;
};
struct TVKLMessageWrapper {
    std::uint32_t bit_mask;
    enum : std::uint32_t { mwExtensions_present = 0x80000000u };
    TVKLMessageHeader messageHeader;
    TVKLOpenType message;
    TVKLNode<TVKLOpenType>* mwExtensions;
};

// The body of a purchase-initiation request (message choice 0); it is no PDU of its own.
struct TVKLPInitReq {
    std::uint32_t bit_mask;
    enum : std::uint32_t {
        localID_M_present = 0x80000000u,
        thumbs_present = 0x40000000u,
        piRRTags_present = 0x20000000u,
    };
    TVKLOctets rrpid;
    TVKLOctets language;
    TVKLOctets localID_C;
    TVKLOctets localID_M;
    TVKLOctets chall_C;
    TVKLStringChoice brandID;
    TVKLOctets bin;
    TVKLOpenType thumbs;
    TVKLOpenType piRRTags;
};
// The transaction's identifiers as every purchase message carries them.
struct TVKLTransIDs {
    std::uint32_t bit_mask;
    enum : std::uint32_t { localID_M_present = 0x80000000u, paySysID_present = 0x40000000u };
    TVKLOctets localID_C;
    TVKLOctets localID_M;
    TVKLOctets xID;
    TVKLTime pReqDate;
    TVKLOctets paySysID;
    TVKLOctets language;
};
// What the merchant signs in a PInitRes. The thumbs are kept encoded.
struct TVKLPInitResData {
    std::uint32_t bit_mask;
    enum : std::uint32_t { brandCRLIdSeq_present = 0x80000000u, thumbs_present = 0x40000000u };
    TVKLTransIDs transIDs;
    TVKLOctets rrpid;
    TVKLOctets chall_C;
    TVKLOctets chall_M;
    TVKLOpenType brandCRLIdSeq;
    TVKLOpenType peThumb;
    TVKLOpenType thumbs;
};

// A currency (ISO 4217 number), an amount in units of 10^amtExp10 of it.
struct TVKLCurrencyAmount {
    std::int32_t currency;
    std::int32_t amount;
    std::int32_t amtExp10;
};
// The card as only the gateway reads it: the account number (1 to 19 digits), its expiry (six
// digits, YYYYMM), the secret of the cardholder's certificate and a nonce that keeps the
// enveloped account number unguessable.
struct TVKLPANData {
    std::uint32_t bit_mask;
    TVKLOctets pan;
    TVKLOctets cardExpiry;
    TVKLOctets panSecret;
    TVKLOctets exNonce;
};
// What the gateway reads of the payment instruction's head: the amount the cardholder agreed to.
struct TVKLPIHead {
    std::uint32_t bit_mask;
    TVKLCurrencyAmount purchAmt;
};
// The payment instruction the cardholder envelopes for the gateway.
struct TVKLPIData {
    std::uint32_t bit_mask;
    TVKLPIHead piHead;
    TVKLPANData panData;
};
// What the order description's digest covers: the description, the amount and the cardholder's
// salt.
struct TVKLHODInput {
    std::uint32_t bit_mask;
    TVKLOctets od;
    TVKLCurrencyAmount purchAmt;
    TVKLOctets odSalt;
};
// The order information the cardholder sends the merchant; the HOD is the DigestedData of the
// HODInput, kept encoded.
struct TVKLOIData {
    std::uint32_t bit_mask;
    enum : std::uint32_t { chall_M_present = 0x80000000u };
    TVKLTransIDs transIDs;
    TVKLOctets rrpid;
    TVKLOctets chall_C;
    TVKLOpenType hod;
    TVKLOctets odSalt;
    TVKLOctets chall_M;
    TVKLStringChoice brandID;
    TVKLOctets bin;
};
// What the cardholder's dual signature covers: the DigestedData of the payment instruction and
// of the order information, kept encoded.
struct TVKLPI_TBS {
    std::uint32_t bit_mask;
    TVKLOpenType hPIData;
    TVKLOpenType hOIData;
};
// The payment instruction as the merchant forwards it: the cardholder's signature over the
// PI-TBS and the instruction enveloped for the gateway, both kept encoded.
struct TVKLPIDualSigned {
    std::uint32_t bit_mask;
    TVKLOpenType piSignature;
    TVKLOpenType exPIData;
};
// The order information linked to the payment instruction's digest, both kept encoded.
struct TVKLOIDualSigned {
    std::uint32_t bit_mask;
    TVKLOpenType oiData;
    TVKLOpenType hPIData;
};
// The body of a PReq (message choice 2).
struct TVKLPReqDualSigned {
    std::uint32_t bit_mask;
    TVKLPIDualSigned piDualSigned;
    TVKLOIDualSigned oiDualSigned;
};
// What the merchant signs for the gateway in an AuthReq.
struct TVKLAuthReqData {
    std::uint32_t bit_mask;
    TVKLOctets authRRPID;
    TVKLTransIDs transIDs;
    TVKLCurrencyAmount authReqAmt;
    TVKLOpenType hPIData;
};
// The body of an AuthReq (message choice 6): the merchant's signed AuthReqData enveloped for the
// gateway, and the payment instruction forwarded as it came.
struct TVKLAuthReq {
    std::uint32_t bit_mask;
    TVKLOpenType authReqTBE;
    TVKLOpenType pi;
};

// What the gateway signs for the merchant in an AuthRes: the outcome (0 approved) of the
// authorization the merchant asked under authRRPID, the amount authorized and the issuer's
// approval code.
struct TVKLAuthResData {
    std::uint32_t bit_mask;
    enum : std::uint32_t { approvalCode_present = 0x80000000u };
    TVKLOctets authRRPID;
    TVKLTransIDs transIDs;
    std::int32_t authCode;
    TVKLCurrencyAmount authAmt;
    TVKLOctets approvalCode;
};
// The body of an AuthRes (message choice 7): the gateway's signed AuthResData enveloped for the
// merchant's key-exchange certificate.
struct TVKLAuthRes {
    std::uint32_t bit_mask;
    TVKLOpenType authResTBE;
};
// What the merchant signs for the cardholder in a PRes: the transaction, the PReq answered and
// its completion (0 authorized).
struct TVKLPResData {
    std::uint32_t bit_mask;
    TVKLTransIDs transIDs;
    TVKLOctets rrpid;
    TVKLOctets chall_C;
    std::int32_t completionCode;
};

// A cardholder's inquiry into a purchase: the transaction, the inquiry's own RRPID and a fresh
// challenge the merchant's signed answer (a PResData, message choice 5) returns.
struct TVKLInqReqData {
    std::uint32_t bit_mask;
    TVKLTransIDs transIDs;
    TVKLOctets rrpid;
    TVKLOctets chall_C2;
};

// An Error message (choice 999), unsigned: what went wrong, a nonce, the OID of the part at
// fault when known, and the header of the message refused, kept encoded.
struct TVKLErrorTBS {
    std::uint32_t bit_mask;
    enum : std::uint32_t { errorOID_present = 0x80000000u };
    std::int32_t errorCode;
    TVKLOctets errorNonce;
    TVKLOID errorOID;
    TVKLOpenType errorMsg;
};

// What the merchant signs for the gateway to capture an authorization: the capture's own RRPID,
// the transaction, the authorization captured, the amount, and the merchant's batch when it
// names one.
struct TVKLCapReqData {
    std::uint32_t bit_mask;
    enum : std::uint32_t { batchID_present = 0x80000000u };
    TVKLOctets capRRPID;
    TVKLTransIDs transIDs;
    TVKLOctets authRRPID;
    TVKLCurrencyAmount capReqAmt;
    TVKLOctets merchantID;
    TVKLOctets terminalID;
    std::int32_t batchID;
};
// What the gateway signs for the merchant in a CapRes: the outcome (0 captured), the amount
// captured and the gateway's own batch number.
struct TVKLCapResData {
    std::uint32_t bit_mask;
    enum : std::uint32_t { batchID_present = 0x80000000u };
    TVKLOctets capRRPID;
    TVKLTransIDs transIDs;
    TVKLOctets authRRPID;
    std::int32_t capCode;
    TVKLCurrencyAmount capAmt;
    std::int32_t batchID;
};
// What the merchant signs for the gateway to open (1) or close (2) a batch of one brand.
struct TVKLBatchAdminReqData {
    std::uint32_t bit_mask;
    TVKLOctets batchAdminRRPID;
    std::int32_t batchOperation;
    std::int32_t batchID;
    TVKLStringChoice brandID;
    TVKLOctets bin;
    TVKLOctets merchantID;
    TVKLOctets terminalID;
};
// The gateway's answer to a batch request: 0, or why the batch was not opened or closed.
struct TVKLBatchAdminResData {
    std::uint32_t bit_mask;
    TVKLOctets batchAdminRRPID;
    std::int32_t batchID;
    std::int32_t errorCode;
};
// The body of a CapReq, CapRes, BatchAdminReq or BatchAdminRes (message choices 10, 11, 20, 21):
// the sender's signed data enveloped for the peer.
struct TVKLSealedBody {
    std::uint32_t bit_mask;
    TVKLOpenType tbe;
};

// ---- certificate management messages (message choices 18, 19 and 22 to 29)

// A field of a registration form: its name and the value the requester typed.
struct TVKLRegField {
    std::uint32_t bit_mask;
    TVKLOctets fieldName;
    TVKLOctets fieldValue;
};
using TVKLRegFieldSeq = TVKLNode<TVKLRegField>;

struct TVKLCardCInitReq {
    std::uint32_t bit_mask;
    TVKLOctets rrpid;
    TVKLOctets lid_EE;
    TVKLOctets chall_EE;
    TVKLStringChoice brandID;
};
struct TVKLCardCInitResTBS {
    std::uint32_t bit_mask;
    TVKLOctets rrpid;
    TVKLOctets lid_EE;
    TVKLOctets chall_EE;
    TVKLOctets lid_CA;
};
// A merchant's or an acquirer's first request: the certificates it asks for (1 signature,
// 2 key exchange, 3 both), its identity (merchant ID or business ID) and its BIN.
struct TVKLMeAqCInitReq {
    std::uint32_t bit_mask;
    TVKLOctets rrpid;
    TVKLOctets lid_EE;
    TVKLOctets chall_EE;
    std::int32_t entityType;  // 2 merchant, 3 acquirer
    std::int32_t requestType;
    TVKLOctets idData;
    TVKLOctets bin;
    TVKLStringChoice brandID;
    TVKLOctets language;
};
// Me-AqCInitResTBS and RegFormResTBS: the CA's answer with the form to fill in.
struct TVKLRegFormResTBS {
    std::uint32_t bit_mask;
    TVKLOctets rrpid;
    TVKLOctets lid_EE;
    TVKLOctets chall_EE;
    TVKLOctets lid_CA;
    TVKLOctets chall_CA;
    std::int32_t requestType;
    std::int32_t regFormID;
    TVKLRegFieldSeq* regFields;
};
struct TVKLRegFormReqData {
    std::uint32_t bit_mask;
    TVKLOctets rrpid;
    TVKLOctets lid_EE;
    TVKLOctets chall_EE2;
    TVKLOctets lid_CA;
    std::int32_t requestType;
    TVKLOctets language;
};
struct TVKLCertReqData {
    std::uint32_t bit_mask;
    enum : std::uint32_t { publicKeyE_present = 0x80000000u };
    TVKLOctets certRRPID;
    TVKLOctets lid_EE;
    TVKLOctets chall_EE3;
    TVKLOctets lid_CA;
    TVKLOctets chall_CA;
    std::int32_t requestType;
    TVKLTime requestDate;
    TVKLOctets idData;
    TVKLStringChoice brandID;
    std::int32_t regFormID;
    TVKLRegFieldSeq* regForm;
    TVKLOpenType publicKeyS;  // SubjectPublicKeyInfo
    TVKLOpenType publicKeyE;  // [0]
};
// The request signed by the new signature key, which has no certificate yet.
struct TVKLCertReq {
    std::uint32_t bit_mask;
    TVKLOpenType certReqData;
    TVKLOctets signature;
};
struct TVKLCertResData {
    std::uint32_t bit_mask;
    enum : std::uint32_t { caMsg_present = 0x80000000u };
    TVKLOctets certRRPID;
    TVKLOctets lid_EE;
    TVKLOctets chall_EE3;
    TVKLOctets lid_CA;
    std::int32_t certStatus;
    TVKLOctets caMsg;  // [0]
};
struct TVKLPCertReqData {
    std::uint32_t bit_mask;
    TVKLOctets pCertRRPID;
    TVKLOctets lid_M;
    TVKLOctets chall_M;
    TVKLOctets merchantID;
    TVKLStringChoice brandID;
};
struct TVKLPCertResTBS {
    std::uint32_t bit_mask;
    TVKLOctets pCertRRPID;
    TVKLOctets lid_M;
    TVKLOctets chall_M;
    std::int32_t pcertCode;
};
enum : int {
    eVKLPdu_CardCInitResTBS = 23,
    eVKLPdu_MeAqCInitResTBS = 25,
    eVKLPdu_RegFormReqData = 27,
    eVKLPdu_RegFormResTBS = 30,
    eVKLPdu_CertReqData = 34,
    eVKLPdu_CertResData = 38,
    eVKLPdu_PCertReqData = 122,
    eVKLPdu_PCertResTBS = 124,
};

// The descriptor of a message body by its choice number in the wrapper, or null for one this
// build does not carry.
const vklasn::Type* VKLMessageBodyType(int choice);

// ---- value definitions

extern const int VKLASN_ub_BrandID;
extern const int VKLASN_ub_MerchantID;
extern const int VKLASN_ub_URL;
extern const int VKLASN_ub_terseStatement;
extern const int VKLASN_ub_emailAddress;
extern const int VKLASN_ub_acquirerBIN;

extern const TVKLOID VKLASN_id_ce_subjectKeyIdentifier, VKLASN_id_ce_keyUsage,
    VKLASN_id_ce_privateKeyUsagePeriod, VKLASN_id_ce_subjectAltName, VKLASN_id_ce_issuerAltName,
    VKLASN_id_ce_basicConstraints, VKLASN_id_ce_cRLNumber, VKLASN_id_ce_certificatePolicies,
    VKLASN_id_ce_authorityKeyIdentifier;
extern const TVKLOID VKLASN_id_set, VKLASN_id_set_contentType, VKLASN_id_set_msgExt,
    VKLASN_id_set_field, VKLASN_id_set_attribute, VKLASN_id_set_algorithm, VKLASN_id_set_policy,
    VKLASN_id_set_module, VKLASN_id_set_certExt, VKLASN_id_set_brand, VKLASN_id_set_vendor,
    VKLASN_id_set_national;
// The SET content types of signed and enveloped message parts.
extern const TVKLOID VKLASN_id_set_content_PInitResData, VKLASN_id_set_content_OIData,
    VKLASN_id_set_content_PIData, VKLASN_id_set_content_HODInput, VKLASN_id_set_content_PI_TBS,
    VKLASN_id_set_content_AuthReqTBS, VKLASN_id_set_content_AuthResTBS,
    VKLASN_id_set_content_PResData, VKLASN_id_set_content_CapReqTBS,
    VKLASN_id_set_content_CapResData, VKLASN_id_set_content_BatchAdminReqData,
    VKLASN_id_set_content_BatchAdminResData, VKLASN_id_set_content_PCertReqData,
    VKLASN_id_set_content_PCertResTBS, VKLASN_id_set_content_CardCInitResTBS,
    VKLASN_id_set_content_MeAqCInitResTBS, VKLASN_id_set_content_RegFormResTBS,
    VKLASN_id_set_content_CertReqData, VKLASN_id_set_content_CertResData;
extern const TVKLOID VKLASN_id_set_hashedRootKey, VKLASN_id_set_certificateType,
    VKLASN_id_set_merchantData, VKLASN_id_set_cardCertRequired, VKLASN_id_set_tunneling,
    VKLASN_id_set_setExtensions, VKLASN_id_set_setQualifier;
extern const TVKLOID VKLASN_id_set_attribute_cert, VKLASN_id_set_rootKeyThumb,
    VKLASN_id_set_additionalPolicy;
extern const TVKLOID VKLASN_pkcs_1, VKLASN_id_rsaEncryption, VKLASN_rsaOAEPEncryptionSET,
    VKLASN_id_sha1, VKLASN_id_desCBC, VKLASN_id_desCDMF;
extern const TVKLOID VKLASN_pkcs_7, VKLASN_data, VKLASN_signedData, VKLASN_envelopedData,
    VKLASN_digestedData, VKLASN_encryptedData;
extern const TVKLOID VKLASN_contentType, VKLASN_messageDigest;
extern const TVKLOID VKLASN_id_at_commonName, VKLASN_id_at_countryName,
    VKLASN_id_at_organizationName, VKLASN_id_at_organizationalUnitName;
