// The descriptor table of the SET module: one descriptor per type drives the DER engine for
// every PDU. Types that no crypto service carries in this build are Absent: encoding them
// answers 6 and decoding 7.
#include "asn1/set_module.h"

#include <cstddef>

#include "asn1/der_engine.h"

using vklasn::Field;
using vklasn::Kind;
using vklasn::Tag;
using vklasn::Type;

namespace {

constexpr int kSequence = 16;
constexpr int kSet = 17;

#define FIELD(S, m, T, bit) Field{#m, static_cast<std::uint32_t>(offsetof(S, m)), &T, bit, Tag{}}
#define IMPLICIT(S, m, T, bit, n) \
    Field{#m, static_cast<std::uint32_t>(offsetof(S, m)), &T, bit, Tag{2, n, false}}
#define EXPLICIT(S, m, T, bit, n) \
    Field{#m, static_cast<std::uint32_t>(offsetof(S, m)), &T, bit, Tag{2, n, true}}
#define COUNT(a) static_cast<std::uint32_t>(sizeof(a) / sizeof(a[0]))
#define SEQUENCE(name, S, fields) \
    Type{name, Kind::Sequence, kSequence, sizeof(S), fields, COUNT(fields)}
#define LIST(name, Elem, T, isSet, lo, hi)                                                  \
    Type{name, Kind::List, (isSet) ? kSet : kSequence, sizeof(void*), nullptr, 0, &T,        \
         static_cast<std::uint32_t>(offsetof(TVKLNode<Elem>, value)), isSet, lo, hi}

const Type tInt{"INTEGER", Kind::Int, 2, sizeof(std::int32_t)};
const Type tBigInt{"INTEGER", Kind::BigInt, 2, sizeof(TVKLOctets)};
const Type tBool{"BOOLEAN", Kind::Bool, 1, 1};
const Type tOctets{"OCTET STRING", Kind::Octets, 4, sizeof(TVKLOctets)};
const Type tCBC8{"CBC8Parameter", Kind::Octets, 4, sizeof(TVKLOctets), nullptr, 0, nullptr, 0,
                 false, 8, 8};
const Type tBits{"BIT STRING", Kind::Bits, 3, sizeof(TVKLBits)};
const Type tBits16{"BIT STRING", Kind::BitsAs16, 3, sizeof(std::uint16_t)};
const Type tOid{"OBJECT IDENTIFIER", Kind::Oid, 6, sizeof(TVKLOID)};
const Type tTime{"Time", Kind::Time, 23, sizeof(TVKLTime)};
const Type tGenTime{"GeneralizedTime", Kind::Time, 24, sizeof(TVKLTime)};
const Type tAny{"ANY", Kind::Open, -1, sizeof(TVKLOpenType)};
const Type tVisible{"VisibleString", Kind::Octets, 26, sizeof(TVKLOctets)};
const Type tBMP{"BMPString", Kind::Octets, 30, sizeof(TVKLOctets)};
const Type tIA5{"IA5String", Kind::Octets, 22, sizeof(TVKLOctets)};
const Type tPrintable{"PrintableString", Kind::Octets, 19, sizeof(TVKLOctets)};
const Type tNumeric{"NumericString", Kind::Octets, 18, sizeof(TVKLOctets)};
const Type tTeletex{"TeletexString", Kind::Octets, 20, sizeof(TVKLOctets)};
const Type tUniversal{"UniversalString", Kind::Octets, 28, sizeof(TVKLOctets)};
const Type tUTF8{"UTF8String", Kind::Octets, 12, sizeof(TVKLOctets)};

const Field fSETString[] = {FIELD(TVKLStringChoice, value, tVisible, 0),
                            FIELD(TVKLStringChoice, value, tBMP, 0)};
const Type tSETString{"SETString", Kind::Choice, -1, sizeof(TVKLStringChoice), fSETString,
                      COUNT(fSETString)};
const Field fDirString[] = {
    FIELD(TVKLStringChoice, value, tTeletex, 0), FIELD(TVKLStringChoice, value, tPrintable, 0),
    FIELD(TVKLStringChoice, value, tUniversal, 0), FIELD(TVKLStringChoice, value, tUTF8, 0),
    FIELD(TVKLStringChoice, value, tBMP, 0)};
const Type tDirString{"DirectoryString", Kind::Choice, -1, sizeof(TVKLStringChoice), fDirString,
                      COUNT(fDirString)};

const Field fAlgId[] = {
    FIELD(TVKLAlgorithmIdentifier, algorithm, tOid, 0),
    FIELD(TVKLAlgorithmIdentifier, parameters, tAny,
          TVKLAlgorithmIdentifier::parameters_present)};
const Type tAlgId = SEQUENCE("AlgorithmIdentifier", TVKLAlgorithmIdentifier, fAlgId);

// Names.
const Field fATV[] = {FIELD(TVKLAttributeTypeAndValue, type, tOid, 0),
                      FIELD(TVKLAttributeTypeAndValue, value, tAny, 0)};
const Type tATV = SEQUENCE("AttributeTypeAndValue", TVKLAttributeTypeAndValue, fATV);
const Type tRDN = LIST("RelativeDistinguishedName", TVKLAttributeTypeAndValue, tATV, true, 1,
                       0xffffffffu);
const Type tRDNSeq = LIST("RDNSequence", TVKLRDN*, tRDN, false, 0, 0);
const Field fName[] = {FIELD(TVKLName, rdnSequence, tRDNSeq, 0)};
const Type tName{"Name", Kind::Choice, -1, sizeof(TVKLName), fName, COUNT(fName)};

// Certificates.
const Field fValidity[] = {FIELD(TVKLValidity, notBefore, tTime, 0),
                           FIELD(TVKLValidity, notAfter, tTime, 0)};
const Type tValidity = SEQUENCE("Validity", TVKLValidity, fValidity);
const Field fSPKI[] = {FIELD(TVKLSubjectPublicKeyInfo, algorithm, tAlgId, 0),
                       FIELD(TVKLSubjectPublicKeyInfo, subjectPublicKey, tBits, 0)};
const Type tSPKI = SEQUENCE("SubjectPublicKeyInfo", TVKLSubjectPublicKeyInfo, fSPKI);
const Field fExtension[] = {
    FIELD(TVKLExtension, extnId, tOid, 0),
    FIELD(TVKLExtension, critical, tBool, TVKLExtension::critical_present),
    FIELD(TVKLExtension, extnValue, tOctets, 0)};
const Type tExtension = SEQUENCE("Extension", TVKLExtension, fExtension);
const Type tExtensions = LIST("Extensions", TVKLExtension, tExtension, false, 1, 0xffffffffu);
using UC = TVKLUnsignedCertificate;
const Field fUC[] = {
    EXPLICIT(UC, version, tInt, UC::version_present, 0),
    FIELD(UC, serialNumber, tBigInt, 0),
    FIELD(UC, signature, tAlgId, 0),
    FIELD(UC, issuer, tName, 0),
    FIELD(UC, validity, tValidity, 0),
    FIELD(UC, subject, tName, 0),
    FIELD(UC, subjectPublicKeyInfo, tSPKI, 0),
    IMPLICIT(UC, issuerUniqueID, tBits, UC::issuerUniqueID_present, 1),
    IMPLICIT(UC, subjectUniqueID, tBits, UC::subjectUniqueID_present, 2),
    EXPLICIT(UC, extensions, tExtensions, UC::extensions_present, 3)};
const Type tUC = SEQUENCE("UnsignedCertificate", UC, fUC);
const Field fCert[] = {FIELD(TVKLCertificate, toBeSigned, tUC, 0),
                       FIELD(TVKLCertificate, algorithm, tAlgId, 0),
                       FIELD(TVKLCertificate, signature, tBits, 0)};
const Type tCert = SEQUENCE("Certificate", TVKLCertificate, fCert);

// Revocation.
using RC = TVKLRevokedCertificate;
const Field fRC[] = {FIELD(RC, userCertificate, tBigInt, 0), FIELD(RC, revocationDate, tTime, 0),
                     FIELD(RC, crlEntryExtensions, tExtensions, RC::crlEntryExtensions_present)};
const Type tRC = SEQUENCE("RevokedCertificate", RC, fRC);
const Type tRCs = LIST("RevokedCertificates", RC, tRC, false, 0, 0);
using UCRL = TVKLUnsignedCertificateRevocationList;
const Field fUCRL[] = {
    FIELD(UCRL, version, tInt, UCRL::version_present),
    FIELD(UCRL, signature, tAlgId, 0),
    FIELD(UCRL, issuer, tName, 0),
    FIELD(UCRL, thisUpdate, tTime, 0),
    FIELD(UCRL, nextUpdate, tTime, UCRL::nextUpdate_present),
    FIELD(UCRL, revokedCertificates, tRCs, UCRL::revokedCertificates_present),
    EXPLICIT(UCRL, crlExtensions, tExtensions, UCRL::crlExtensions_present, 0)};
const Type tUCRL = SEQUENCE("UnsignedCertificateRevocationList", UCRL, fUCRL);
const Field fCRL[] = {FIELD(TVKLCRL, toBeSigned, tUCRL, 0), FIELD(TVKLCRL, algorithm, tAlgId, 0),
                      FIELD(TVKLCRL, signature, tBits, 0)};
const Type tCRL = SEQUENCE("CRL", TVKLCRL, fCRL);
const Type tCRLNumberField{"CRLNumber", Kind::BigInt, 2, sizeof(TVKLOctets)};
using CRLID = TVKLCRLIdentifier;
const Field fCRLID[] = {FIELD(CRLID, issuerName, tName, 0),
                        FIELD(CRLID, crlNumber, tCRLNumberField, 0)};
const Type tCRLID = SEQUENCE("CRLIdentifier", CRLID, fCRLID);
const Type tCRLIDs = LIST("CRLIdentifierSeq", CRLID, tCRLID, false, 1, 0xffffffffu);
using UBCI = TVKLUnsignedBrandCRLIdentifier;
const Field fUBCI[] = {
    FIELD(UBCI, version, tInt, 0),
    FIELD(UBCI, sequenceNum, tBigInt, 0),
    FIELD(UBCI, brandID, tSETString, 0),
    FIELD(UBCI, notBefore, tGenTime, 0),
    FIELD(UBCI, notAfter, tGenTime, 0),
    IMPLICIT(UBCI, crlIdentifierSeq, tCRLIDs, UBCI::crlIdentifierSeq_present, 0),
    IMPLICIT(UBCI, extensions, tExtensions, UBCI::extensions_present, 1)};
const Type tUBCI = SEQUENCE("UnsignedBrandCRLIdentifier", UBCI, fUBCI);
const Field fBCI[] = {FIELD(TVKLBrandCRLIdentifier, toBeSigned, tUBCI, 0),
                      FIELD(TVKLBrandCRLIdentifier, algorithm, tAlgId, 0),
                      FIELD(TVKLBrandCRLIdentifier, signature, tBits, 0)};
const Type tBCI = SEQUENCE("BrandCRLIdentifier", TVKLBrandCRLIdentifier, fBCI);

// Certificate extension values.
const Field fGeneralName[] = {
    IMPLICIT(TVKLGeneralName, u, tIA5, 0, 1), IMPLICIT(TVKLGeneralName, u, tIA5, 0, 2),
    EXPLICIT(TVKLGeneralName, u, tName, 0, 4), IMPLICIT(TVKLGeneralName, u, tIA5, 0, 6),
    IMPLICIT(TVKLGeneralName, u, tOctets, 0, 7), IMPLICIT(TVKLGeneralName, u, tOid, 0, 8)};
const Type tGeneralName{"GeneralName", Kind::Choice, -1, sizeof(TVKLGeneralName), fGeneralName,
                        COUNT(fGeneralName)};
const Type tGeneralNames = LIST("GeneralNames", TVKLGeneralName, tGeneralName, false, 1,
                                0xffffffffu);
using AKI = TVKLAuthorityKeyIdentifier;
const Field fAKI[] = {
    IMPLICIT(AKI, keyIdentifier, tOctets, AKI::keyIdentifier_present, 0),
    IMPLICIT(AKI, authorityCertIssuer, tGeneralNames, AKI::authorityCertIssuer_present, 1),
    IMPLICIT(AKI, authorityCertSerialNumber, tBigInt, AKI::authorityCertSerialNumber_present, 2)};
const Type tAKI = SEQUENCE("AuthorityKeyIdentifier", AKI, fAKI);
using PKUP = TVKLPrivateKeyUsagePeriod;
const Field fPKUP[] = {IMPLICIT(PKUP, notBefore, tGenTime, PKUP::notBefore_present, 0),
                       IMPLICIT(PKUP, notAfter, tGenTime, PKUP::notAfter_present, 1)};
const Type tPKUP = SEQUENCE("PrivateKeyUsagePeriod", PKUP, fPKUP);
using BC = TVKLBasicConstraints;
const Field fBC[] = {FIELD(BC, cA, tBool, BC::cA_present),
                     FIELD(BC, pathLenConstraint, tInt, BC::pathLenConstraint_present)};
const Type tBC = SEQUENCE("BasicConstraintsSyntax", BC, fBC);
using PQI = TVKLPolicyQualifierInfo;
const Field fPQI[] = {FIELD(PQI, policyQualifierId, tOid, 0),
                      FIELD(PQI, qualifier, tAny, PQI::qualifier_present)};
const Type tPQI = SEQUENCE("PolicyQualifierInfo", PQI, fPQI);
const Type tPQIs = LIST("PolicyQualifiers", PQI, tPQI, false, 1, 0xffffffffu);
using PI = TVKLPolicyInformation;
const Field fPI[] = {FIELD(PI, policyIdentifier, tOid, 0),
                     FIELD(PI, policyQualifiers, tPQIs, PI::policyQualifiers_present)};
const Type tPI = SEQUENCE("PolicyInformation", PI, fPI);
const Type tPolicies = LIST("CertificatePoliciesSyntax", PI, tPI, false, 1, 0xffffffffu);
using SQ = TVKLSETQualifierValue;
const Field fSQ[] = {EXPLICIT(SQ, terseStatement, tSETString, SQ::terseStatement_present, 0),
                     IMPLICIT(SQ, policyURL, tIA5, SQ::policyURL_present, 1),
                     IMPLICIT(SQ, policyEmail, tIA5, SQ::policyEmail_present, 2)};
const Type tSQ = SEQUENCE("PolicyQualifier", SQ, fSQ);
using AP = TVKLAdditionalPolicyValue;
const Field fAP[] = {FIELD(AP, policyOID, tOid, AP::policyOID_present),
                     FIELD(AP, policyQualifier, tSQ, AP::policyQualifier_present),
                     FIELD(AP, policyAddedBy, tBits16, 0)};
const Type tAP = SEQUENCE("AdditionalPolicy", AP, fAP);
const Type tAPs = LIST("AdditionalPolicies", AP, tAP, false, 1, 3);
using SPQ = TVKLSetPolicyQualifier;
const Field fSPQ[] = {FIELD(SPQ, rootQualifier, tSQ, 0),
                      FIELD(SPQ, additionalPolicies, tAPs, SPQ::additionalPolicies_present)};
const Type tSPQ = SEQUENCE("SetPolicyQualifier", SPQ, fSPQ);
using MN = TVKLMerNames;
const Field fMN[] = {IMPLICIT(MN, language, tVisible, MN::language_present, 0),
                     EXPLICIT(MN, name, tSETString, 0, 1),
                     EXPLICIT(MN, city, tSETString, 0, 2),
                     EXPLICIT(MN, stateProvince, tSETString, MN::stateProvince_present, 3),
                     EXPLICIT(MN, postalCode, tSETString, MN::postalCode_present, 4),
                     EXPLICIT(MN, countryName, tSETString, 0, 5)};
const Type tMN = SEQUENCE("MerNames", MN, fMN);
const Type tMNs = LIST("MerNameSeq", MN, tMN, false, 1, 32);
using MD = TVKLMerchantData;
const Field fMD[] = {FIELD(MD, merID, tSETString, 0), FIELD(MD, merAcquirerBIN, tNumeric, 0),
                     FIELD(MD, merNameSeq, tMNs, 0), FIELD(MD, merCountry, tInt, 0),
                     FIELD(MD, merAuthFlag, tBool, MD::merAuthFlag_present)};
const Type tMD = SEQUENCE("MerchantDataSyntax", MD, fMD);
const Type tOIDs = LIST("SETExtensionsSyntax", TVKLOID, tOid, false, 1, 0xffffffffu);
const Type tAlgOIDs = LIST("TunnelAlgIDs", TVKLOID, tOid, false, 1, 0xffffffffu);
using TUN = TVKLTunneling;
const Field fTUN[] = {FIELD(TUN, tunneling, tBool, TUN::tunneling_present),
                      FIELD(TUN, tunnelAlgIDs, tAlgOIDs, 0)};
const Type tTUN = SEQUENCE("TunnelingSyntax", TUN, fTUN);

// Content wrappers.
using CI = TVKLContentInfo;
const Field fCI[] = {FIELD(CI, contentType, tOid, 0),
                     EXPLICIT(CI, content, tAny, CI::content_present, 0)};
const Type tCI = SEQUENCE("ContentInfo", CI, fCI);
using DD = TVKLDigestedData;
const Field fDD[] = {FIELD(DD, version, tInt, 0), FIELD(DD, digestAlgorithm, tAlgId, 0),
                     FIELD(DD, contentInfo, tCI, 0), FIELD(DD, digest, tOctets, 0)};
const Type tDD = SEQUENCE("DigestedData", DD, fDD);
const Type tDetached = SEQUENCE("DetachedDigest", DD, fDD);
const Field fHRK[] = {FIELD(TVKLHashedRootKey, rootKeyThumb, tDetached, 0)};
const Type tHRK = SEQUENCE("HashedRootKeySyntax", TVKLHashedRootKey, fHRK);
const Type tRKT = SEQUENCE("RootKeyThumb-sequence", TVKLHashedRootKey, fHRK);
using ECI = TVKLEncryptedContentInfo;
const Field fECI[] = {
    FIELD(ECI, contentType, tOid, 0), FIELD(ECI, contentEncryptionAlgorithm, tAlgId, 0),
    IMPLICIT(ECI, encryptedContent, tOctets, ECI::encryptedContent_present, 0)};
const Type tECI = SEQUENCE("EncryptedContentInfo", ECI, fECI);
const Field fED[] = {FIELD(TVKLEncryptedData, version, tInt, 0),
                     FIELD(TVKLEncryptedData, encryptedContentInfo, tECI, 0)};
const Type tED = SEQUENCE("EncryptedData", TVKLEncryptedData, fED);
const Field fLD[] = {FIELD(TVKLLinkedData, t1, tAny, 0), FIELD(TVKLLinkedData, t2, tDetached, 0)};
const Type tLD = SEQUENCE("LinkedData", TVKLLinkedData, fLD);
const Type tPAN{"PAN", Kind::Octets, 18, sizeof(TVKLOctets), nullptr, 0, nullptr, 0, false, 1, 19};
const Type tCardExpiry{"CardExpiry", Kind::Octets, 18, sizeof(TVKLOctets), nullptr, 0, nullptr, 0,
                       false, 6, 6};
const Type tSecret{"Secret", Kind::Octets, 4, sizeof(TVKLOctets), nullptr, 0, nullptr, 0, false,
                   20, 20};
const Field fHPD[] = {FIELD(TVKLHMACPanData, pan, tPAN, 0),
                      FIELD(TVKLHMACPanData, cardExpiry, tCardExpiry, 0),
                      FIELD(TVKLHMACPanData, panSecret, tSecret, 0)};
const Type tHPD = SEQUENCE("HMACPanData", TVKLHMACPanData, fHPD);

// Signed data.
const Type tCertRef{"Certificate", Kind::Ref, -1, sizeof(void*), nullptr, 0, &tCert};
const Type tCRLRef{"CRL", Kind::Ref, -1, sizeof(void*), nullptr, 0, &tCRL};
const Type tCertSet = LIST("ExtendedCertificatesAndCertificates", TVKLCertificate*, tCertRef, true,
                           0, 0);
const Type tCRLSet = LIST("CertificateRevocationLists", TVKLCRL*, tCRLRef, true, 0, 0);
const Type tDigestAlgs = LIST("DigestAlgorithmIdentifiers", TVKLAlgorithmIdentifier, tAlgId, true,
                              0, 0);
using ISN = TVKLIssuerAndSerialNumber;
const Field fISN[] = {FIELD(ISN, issuer, tName, 0), FIELD(ISN, serialNumber, tBigInt, 0)};
const Type tISN = SEQUENCE("IssuerAndSerialNumber", ISN, fISN);
const Field fAttrValues[] = {FIELD(TVKLAttributeValues, value, tAny, 0)};
const Type tAttrValues{"AttributeValues", Kind::Sequence, kSet, sizeof(TVKLAttributeValues),
                       fAttrValues, COUNT(fAttrValues)};
const Field fAttr[] = {FIELD(TVKLAttribute, type, tOid, 0),
                       FIELD(TVKLAttribute, values, tAttrValues, 0)};
const Type tAttr = SEQUENCE("Attribute", TVKLAttribute, fAttr);
const Type tAttrs = LIST("Attributes", TVKLAttribute, tAttr, true, 1, 0xffffffffu);
using SI = TVKLSignerInfo;
const Field fSI[] = {
    FIELD(SI, version, tInt, 0),
    FIELD(SI, issuerAndSerialNumber, tISN, 0),
    FIELD(SI, digestAlgorithm, tAlgId, 0),
    IMPLICIT(SI, authenticatedAttributes, tAttrs, SI::authenticatedAttributes_present, 0),
    FIELD(SI, digestEncryptionAlgorithm, tAlgId, 0),
    FIELD(SI, encryptedDigest, tOctets, 0),
    IMPLICIT(SI, unauthenticatedAttributes, tAttrs, SI::unauthenticatedAttributes_present, 1)};
const Type tSI = SEQUENCE("SignerInfo", SI, fSI);
const Type tSIs = LIST("SignerInfos", SI, tSI, true, 0, 0);
using SD = TVKLSignedData;
const Field fSD[] = {
    FIELD(SD, version, tInt, 0),
    FIELD(SD, digestAlgorithms, tDigestAlgs, 0),
    FIELD(SD, contentInfo, tCI, 0),
    IMPLICIT(SD, certificates, tCertSet, SD::certificates_present, 0),
    IMPLICIT(SD, crls, tCRLSet, SD::crls_present, 1),
    FIELD(SD, signerInfos, tSIs, 0)};
const Type tSD = SEQUENCE("SignedData", SD, fSD);

// Enveloped data and SET wrapping.
using RI = TVKLRecipientInfo;
const Field fRI[] = {FIELD(RI, version, tInt, 0), FIELD(RI, issuerAndSerialNumber, tISN, 0),
                     FIELD(RI, keyEncryptionAlgorithm, tAlgId, 0),
                     FIELD(RI, encryptedKey, tOctets, 0)};
const Type tRI = SEQUENCE("RecipientInfo", RI, fRI);
const Type tRIs = LIST("RecipientInfos", RI, tRI, true, 1, 0xffffffffu);
using ENV = TVKLEnvelopedData;
const Field fENV[] = {FIELD(ENV, version, tInt, 0), FIELD(ENV, recipientInfos, tRIs, 0),
                      FIELD(ENV, encryptedContentInfo, tECI, 0)};
const Type tENV = SEQUENCE("EnvelopedData", ENV, fENV);
const Field fTBEncX[] = {FIELD(TVKLContentTBEncX, t, tAny, 0),
                         FIELD(TVKLContentTBEncX, so, tSD, 0)};
const Type tTBEncX = SEQUENCE("ContentTBEncX", TVKLContentTBEncX, fTBEncX);
const Field fTBEncS[] = {FIELD(TVKLContentTBEncS, t, tAny, 0),
                         FIELD(TVKLContentTBEncS, p, tAny, 0)};
const Type tTBEncS = SEQUENCE("ContentTBEncS", TVKLContentTBEncS, fTBEncS);

// The message wrapper.
using MIDS = TVKLMessageIDs;
const Type tLocalID{"LocalID", Kind::Octets, 4, sizeof(TVKLOctets), nullptr, 0, nullptr, 0, false,
                    1, 20};
const Type tID20{"XID", Kind::Octets, 4, sizeof(TVKLOctets), nullptr, 0, nullptr, 0, false, 20,
                 20};
const Type tSWIdent{"SWIdent", Kind::Octets, 26, sizeof(TVKLOctets), nullptr, 0, nullptr, 0, false,
                    1, 256};
const Field fMIDS[] = {IMPLICIT(MIDS, lid_C, tLocalID, MIDS::lid_C_present, 0),
                       IMPLICIT(MIDS, lid_M, tLocalID, MIDS::lid_M_present, 1),
                       IMPLICIT(MIDS, xid, tID20, MIDS::xid_present, 2)};
const Type tMIDS = SEQUENCE("MessageIDs", MIDS, fMIDS);
using MH = TVKLMessageHeader;
const Field fMH[] = {FIELD(MH, version, tInt, 0),
                     FIELD(MH, revision, tInt, MH::revision_present),
                     FIELD(MH, date, tGenTime, 0),
                     IMPLICIT(MH, messageIDs, tMIDS, MH::messageIDs_present, 0),
                     IMPLICIT(MH, rrpid, tID20, MH::rrpid_present, 1),
                     FIELD(MH, swIdent, tSWIdent, 0)};
const Type tMH = SEQUENCE("MessageHeader", MH, fMH);
const Type tMsgExtensions = LIST("MsgExtensions", TVKLOpenType, tAny, false, 1, 0xffffffffu);
using MW = TVKLMessageWrapper;
const Field fMW[] = {FIELD(MW, messageHeader, tMH, 0), EXPLICIT(MW, message, tAny, 0, 0),
                     IMPLICIT(MW, mwExtensions, tMsgExtensions, MW::mwExtensions_present, 1)};
const Type tMW = SEQUENCE("MessageWrapper", MW, fMW);

using PIR = TVKLPInitReq;
const Type tLanguage{"Language", Kind::Octets, 26, sizeof(TVKLOctets), nullptr, 0, nullptr, 0,
                     false, 1, 35};
const Type tChallenge{"Challenge", Kind::Octets, 4, sizeof(TVKLOctets), nullptr, 0, nullptr, 0,
                      false, 20, 20};
const Type tBIN{"BIN", Kind::Octets, 18, sizeof(TVKLOctets), nullptr, 0, nullptr, 0, false, 6, 6};
const Field fPIR[] = {FIELD(PIR, rrpid, tID20, 0),
                      FIELD(PIR, language, tLanguage, 0),
                      FIELD(PIR, localID_C, tLocalID, 0),
                      IMPLICIT(PIR, localID_M, tLocalID, PIR::localID_M_present, 0),
                      FIELD(PIR, chall_C, tChallenge, 0),
                      FIELD(PIR, brandID, tSETString, 0),
                      FIELD(PIR, bin, tBIN, 0),
                      EXPLICIT(PIR, thumbs, tAny, PIR::thumbs_present, 1),
                      EXPLICIT(PIR, piRRTags, tAny, PIR::piRRTags_present, 2)};
const Type tPIR = SEQUENCE("PInitReq", PIR, fPIR);

using TIDS = TVKLTransIDs;
const Type tPaySysID{"PaySysID", Kind::Octets, 26, sizeof(TVKLOctets), nullptr, 0, nullptr, 0,
                     false, 1, 64};
const Field fTIDS[] = {FIELD(TIDS, localID_C, tLocalID, 0),
                       IMPLICIT(TIDS, localID_M, tLocalID, TIDS::localID_M_present, 0),
                       FIELD(TIDS, xID, tID20, 0),
                       FIELD(TIDS, pReqDate, tGenTime, 0),
                       IMPLICIT(TIDS, paySysID, tPaySysID, TIDS::paySysID_present, 1),
                       FIELD(TIDS, language, tLanguage, 0)};
const Type tTIDS = SEQUENCE("TransIDs", TIDS, fTIDS);
using PIRD = TVKLPInitResData;
const Field fPIRD[] = {FIELD(PIRD, transIDs, tTIDS, 0),
                       FIELD(PIRD, rrpid, tID20, 0),
                       FIELD(PIRD, chall_C, tChallenge, 0),
                       FIELD(PIRD, chall_M, tChallenge, 0),
                       EXPLICIT(PIRD, brandCRLIdSeq, tAny, PIRD::brandCRLIdSeq_present, 0),
                       EXPLICIT(PIRD, peThumb, tAny, 0, 1),
                       EXPLICIT(PIRD, thumbs, tAny, PIRD::thumbs_present, 2)};
const Type tPIRD = SEQUENCE("PInitResData", PIRD, fPIRD);

using CA = TVKLCurrencyAmount;
const Field fCA[] = {FIELD(CA, currency, tInt, 0), FIELD(CA, amount, tInt, 0),
                     FIELD(CA, amtExp10, tInt, 0)};
const Type tCA = SEQUENCE("CurrencyAmount", CA, fCA);
const Type tNonce{"Nonce", Kind::Octets, 4, sizeof(TVKLOctets), nullptr, 0, nullptr, 0, false, 20,
                  20};
const Field fPAND[] = {FIELD(TVKLPANData, pan, tPAN, 0),
                       FIELD(TVKLPANData, cardExpiry, tCardExpiry, 0),
                       FIELD(TVKLPANData, panSecret, tSecret, 0),
                       FIELD(TVKLPANData, exNonce, tNonce, 0)};
const Type tPAND = SEQUENCE("PANData", TVKLPANData, fPAND);
const Field fPIH[] = {FIELD(TVKLPIHead, purchAmt, tCA, 0)};
const Type tPIH = SEQUENCE("PIHead", TVKLPIHead, fPIH);
const Field fPID[] = {FIELD(TVKLPIData, piHead, tPIH, 0), FIELD(TVKLPIData, panData, tPAND, 0)};
const Type tPID = SEQUENCE("PIData", TVKLPIData, fPID);
using HODI = TVKLHODInput;
const Field fHODI[] = {FIELD(HODI, od, tOctets, 0), FIELD(HODI, purchAmt, tCA, 0),
                       FIELD(HODI, odSalt, tNonce, 0)};
const Type tHODI = SEQUENCE("HODInput", HODI, fHODI);
using OID_ = TVKLOIData;
const Field fOID_[] = {FIELD(OID_, transIDs, tTIDS, 0),
                       FIELD(OID_, rrpid, tID20, 0),
                       FIELD(OID_, chall_C, tChallenge, 0),
                       FIELD(OID_, hod, tAny, 0),
                       FIELD(OID_, odSalt, tNonce, 0),
                       FIELD(OID_, chall_M, tChallenge, OID_::chall_M_present),
                       FIELD(OID_, brandID, tSETString, 0),
                       FIELD(OID_, bin, tBIN, 0)};
const Type tOID_ = SEQUENCE("OIData", OID_, fOID_);
const Field fPITBS[] = {FIELD(TVKLPI_TBS, hPIData, tAny, 0), FIELD(TVKLPI_TBS, hOIData, tAny, 0)};
const Type tPITBS = SEQUENCE("PI-TBS", TVKLPI_TBS, fPITBS);
const Field fPIDS[] = {FIELD(TVKLPIDualSigned, piSignature, tAny, 0),
                       FIELD(TVKLPIDualSigned, exPIData, tAny, 0)};
const Type tPIDS = SEQUENCE("PIDualSigned", TVKLPIDualSigned, fPIDS);
const Field fOIDS[] = {FIELD(TVKLOIDualSigned, oiData, tAny, 0),
                       FIELD(TVKLOIDualSigned, hPIData, tAny, 0)};
const Type tOIDS = SEQUENCE("OIDualSigned", TVKLOIDualSigned, fOIDS);
const Field fPReq[] = {FIELD(TVKLPReqDualSigned, piDualSigned, tPIDS, 0),
                       FIELD(TVKLPReqDualSigned, oiDualSigned, tOIDS, 0)};
const Type tPReq = SEQUENCE("PReqDualSigned", TVKLPReqDualSigned, fPReq);
using ARD = TVKLAuthReqData;
const Field fARD[] = {FIELD(ARD, authRRPID, tID20, 0), FIELD(ARD, transIDs, tTIDS, 0),
                      FIELD(ARD, authReqAmt, tCA, 0), FIELD(ARD, hPIData, tAny, 0)};
const Type tARD = SEQUENCE("AuthReqData", ARD, fARD);
const Field fAR[] = {FIELD(TVKLAuthReq, authReqTBE, tAny, 0), FIELD(TVKLAuthReq, pi, tAny, 0)};
const Type tAR = SEQUENCE("AuthReq", TVKLAuthReq, fAR);
using ARSD = TVKLAuthResData;
const Field fARSD[] = {FIELD(ARSD, authRRPID, tID20, 0), FIELD(ARSD, transIDs, tTIDS, 0),
                       FIELD(ARSD, authCode, tInt, 0), FIELD(ARSD, authAmt, tCA, 0),
                       IMPLICIT(ARSD, approvalCode, tVisible, ARSD::approvalCode_present, 0)};
const Type tARSD = SEQUENCE("AuthResData", ARSD, fARSD);
const Field fARS[] = {FIELD(TVKLAuthRes, authResTBE, tAny, 0)};
const Type tARS = SEQUENCE("AuthRes", TVKLAuthRes, fARS);
using PRD = TVKLPResData;
const Field fPRD[] = {FIELD(PRD, transIDs, tTIDS, 0), FIELD(PRD, rrpid, tID20, 0),
                      FIELD(PRD, chall_C, tChallenge, 0), FIELD(PRD, completionCode, tInt, 0)};
const Type tPRD = SEQUENCE("PResData", PRD, fPRD);
const Field fIRD[] = {FIELD(TVKLInqReqData, transIDs, tTIDS, 0),
                      FIELD(TVKLInqReqData, rrpid, tID20, 0),
                      FIELD(TVKLInqReqData, chall_C2, tChallenge, 0)};
const Type tIRD = SEQUENCE("InqReqData", TVKLInqReqData, fIRD);
using ETBS = TVKLErrorTBS;
const Field fETBS[] = {FIELD(ETBS, errorCode, tInt, 0), FIELD(ETBS, errorNonce, tNonce, 0),
                       IMPLICIT(ETBS, errorOID, tOid, ETBS::errorOID_present, 0),
                       EXPLICIT(ETBS, errorMsg, tAny, 0, 2)};
const Type tETBS = SEQUENCE("ErrorTBS", ETBS, fETBS);
using CRQD = TVKLCapReqData;
const Field fCRQD[] = {FIELD(CRQD, capRRPID, tID20, 0),     FIELD(CRQD, transIDs, tTIDS, 0),
                       FIELD(CRQD, authRRPID, tID20, 0),    FIELD(CRQD, capReqAmt, tCA, 0),
                       FIELD(CRQD, merchantID, tVisible, 0), FIELD(CRQD, terminalID, tVisible, 0),
                       IMPLICIT(CRQD, batchID, tInt, CRQD::batchID_present, 0)};
const Type tCRQD = SEQUENCE("CapReqData", CRQD, fCRQD);
using CRSD = TVKLCapResData;
const Field fCRSD[] = {FIELD(CRSD, capRRPID, tID20, 0),  FIELD(CRSD, transIDs, tTIDS, 0),
                       FIELD(CRSD, authRRPID, tID20, 0), FIELD(CRSD, capCode, tInt, 0),
                       FIELD(CRSD, capAmt, tCA, 0),
                       IMPLICIT(CRSD, batchID, tInt, CRSD::batchID_present, 0)};
const Type tCRSD = SEQUENCE("CapResData", CRSD, fCRSD);
using BARQ = TVKLBatchAdminReqData;
const Field fBARQ[] = {FIELD(BARQ, batchAdminRRPID, tID20, 0), FIELD(BARQ, batchOperation, tInt, 0),
                       FIELD(BARQ, batchID, tInt, 0),          FIELD(BARQ, brandID, tSETString, 0),
                       FIELD(BARQ, bin, tBIN, 0),              FIELD(BARQ, merchantID, tVisible, 0),
                       FIELD(BARQ, terminalID, tVisible, 0)};
const Type tBARQ = SEQUENCE("BatchAdminReqData", BARQ, fBARQ);
using BARS = TVKLBatchAdminResData;
const Field fBARS[] = {FIELD(BARS, batchAdminRRPID, tID20, 0), FIELD(BARS, batchID, tInt, 0),
                       FIELD(BARS, errorCode, tInt, 0)};
const Type tBARS = SEQUENCE("BatchAdminResData", BARS, fBARS);
const Field fSealed[] = {FIELD(TVKLSealedBody, tbe, tAny, 0)};
const Type tCapReq = SEQUENCE("CapReq", TVKLSealedBody, fSealed);
const Type tCapRes = SEQUENCE("CapRes", TVKLSealedBody, fSealed);
const Type tBAReq = SEQUENCE("BatchAdminReq", TVKLSealedBody, fSealed);
const Type tBARes = SEQUENCE("BatchAdminRes", TVKLSealedBody, fSealed);

// Certificate management.
const Field fRegField[] = {FIELD(TVKLRegField, fieldName, tVisible, 0),
                           FIELD(TVKLRegField, fieldValue, tVisible, 0)};
const Type tRegField = SEQUENCE("RegField", TVKLRegField, fRegField);
const Type tRegFields = LIST("RegFieldSeq", TVKLRegField, tRegField, false, 0, 64);
using CCIR = TVKLCardCInitReq;
const Field fCCIR[] = {FIELD(CCIR, rrpid, tID20, 0), FIELD(CCIR, lid_EE, tLocalID, 0),
                       FIELD(CCIR, chall_EE, tChallenge, 0), FIELD(CCIR, brandID, tSETString, 0)};
const Type tCCIR = SEQUENCE("CardCInitReq", CCIR, fCCIR);
using CCIT = TVKLCardCInitResTBS;
const Field fCCIT[] = {FIELD(CCIT, rrpid, tID20, 0), FIELD(CCIT, lid_EE, tLocalID, 0),
                       FIELD(CCIT, chall_EE, tChallenge, 0), FIELD(CCIT, lid_CA, tLocalID, 0)};
const Type tCCIT = SEQUENCE("CardCInitResTBS", CCIT, fCCIT);
using MACR = TVKLMeAqCInitReq;
const Field fMACR[] = {FIELD(MACR, rrpid, tID20, 0),        FIELD(MACR, lid_EE, tLocalID, 0),
                       FIELD(MACR, chall_EE, tChallenge, 0), FIELD(MACR, entityType, tInt, 0),
                       FIELD(MACR, requestType, tInt, 0),
                       FIELD(MACR, idData, tVisible, 0),     FIELD(MACR, bin, tVisible, 0),
                       FIELD(MACR, brandID, tSETString, 0),  FIELD(MACR, language, tLanguage, 0)};
const Type tMACR = SEQUENCE("Me-AqCInitReq", MACR, fMACR);
using RFRT = TVKLRegFormResTBS;
const Field fRFRT[] = {FIELD(RFRT, rrpid, tID20, 0),         FIELD(RFRT, lid_EE, tLocalID, 0),
                       FIELD(RFRT, chall_EE, tChallenge, 0), FIELD(RFRT, lid_CA, tLocalID, 0),
                       FIELD(RFRT, chall_CA, tChallenge, 0), FIELD(RFRT, requestType, tInt, 0),
                       FIELD(RFRT, regFormID, tInt, 0),      FIELD(RFRT, regFields, tRegFields, 0)};
const Type tRFRT = SEQUENCE("RegFormResTBS", RFRT, fRFRT);
using RFRD = TVKLRegFormReqData;
const Field fRFRD[] = {FIELD(RFRD, rrpid, tID20, 0),          FIELD(RFRD, lid_EE, tLocalID, 0),
                       FIELD(RFRD, chall_EE2, tChallenge, 0), FIELD(RFRD, lid_CA, tLocalID, 0),
                       FIELD(RFRD, requestType, tInt, 0),     FIELD(RFRD, language, tLanguage, 0)};
const Type tRFRD = SEQUENCE("RegFormReqData", RFRD, fRFRD);
using CRD = TVKLCertReqData;
const Field fCRD[] = {FIELD(CRD, certRRPID, tID20, 0),
                      FIELD(CRD, lid_EE, tLocalID, 0),
                      FIELD(CRD, chall_EE3, tChallenge, 0),
                      FIELD(CRD, lid_CA, tLocalID, 0),
                      FIELD(CRD, chall_CA, tChallenge, 0),
                      FIELD(CRD, requestType, tInt, 0),
                      FIELD(CRD, requestDate, tGenTime, 0),
                      FIELD(CRD, idData, tVisible, 0),
                      FIELD(CRD, brandID, tSETString, 0),
                      FIELD(CRD, regFormID, tInt, 0),
                      FIELD(CRD, regForm, tRegFields, 0),
                      FIELD(CRD, publicKeyS, tAny, 0),
                      EXPLICIT(CRD, publicKeyE, tAny, CRD::publicKeyE_present, 0)};
const Type tCRD = SEQUENCE("CertReqData", CRD, fCRD);
const Field fCertReq[] = {FIELD(TVKLCertReq, certReqData, tAny, 0),
                          FIELD(TVKLCertReq, signature, tOctets, 0)};
const Type tCertReq = SEQUENCE("CertReq", TVKLCertReq, fCertReq);
using CRSD2 = TVKLCertResData;
const Field fCRSD2[] = {FIELD(CRSD2, certRRPID, tID20, 0),     FIELD(CRSD2, lid_EE, tLocalID, 0),
                        FIELD(CRSD2, chall_EE3, tChallenge, 0), FIELD(CRSD2, lid_CA, tLocalID, 0),
                        FIELD(CRSD2, certStatus, tInt, 0),
                        IMPLICIT(CRSD2, caMsg, tVisible, CRSD2::caMsg_present, 0)};
const Type tCRSD2 = SEQUENCE("CertResData", CRSD2, fCRSD2);
using PCRD = TVKLPCertReqData;
const Field fPCRD[] = {FIELD(PCRD, pCertRRPID, tID20, 0), FIELD(PCRD, lid_M, tLocalID, 0),
                       FIELD(PCRD, chall_M, tChallenge, 0), FIELD(PCRD, merchantID, tVisible, 0),
                       FIELD(PCRD, brandID, tSETString, 0)};
const Type tPCRD = SEQUENCE("PCertReqData", PCRD, fPCRD);
using PCRT = TVKLPCertResTBS;
const Field fPCRT[] = {FIELD(PCRT, pCertRRPID, tID20, 0), FIELD(PCRT, lid_M, tLocalID, 0),
                       FIELD(PCRT, chall_M, tChallenge, 0), FIELD(PCRT, pcertCode, tInt, 0)};
const Type tPCRT = SEQUENCE("PCertResTBS", PCRT, fPCRT);

const char* const kNames[kVKLPduCount + 1] = {
    nullptr, "MessageWrapper", "MessageHeader", "Message", "TMsgExtensions", "SignedError",
    "ErrorTBS", "BrandCRLIdentifier", "UnsignedBrandCRLIdentifier", "CRLNotification",
    "CRLNotificationTBS", "CRLNotificationRes", "CRLNotificationResTBS", "BCIDistribution",
    "BCIDistributionTBS", "BackKeyData", "PANData", "PANToken", "Secret", "TransIDs", "XID",
    "AcctInfo", "CardCInitRes", "CardCInitResTBS", "Me-AqCInitRes", "Me-AqCInitResTBS",
    "RegFormReq", "RegFormReqTBE", "PANOnly", "RegFormRes", "RegFormResTBS", "CertReqTBE",
    "CertReqTBEX", "CertReqTBS", "CertReqData", "CRDPublicKeyS", "CRDPublicKeyE", "CertResTBE",
    "CertResData", "CAKey", "CertInqReq", "CertInqReqTBS", "PInitRes", "PInitResData", "PReq",
    "PIDualSigned", "PIDualSignedTBE", "PI-OILink", "PISignature", "PI-TBS", "HPIData",
    "HOIData", "PI", "PIData", "PIHead", "OIData", "HOD", "HODInput", "PIDataUnsigned",
    "PIUnsigned", "PIUnsignedTBE", "PRes", "PResData", "InqReqSigned", "InqReqData", "InqRes",
    "AuthReqTBE", "AuthReqTBS", "AuthReqData", "AuthResTBE", "AuthResTBEX", "AuthResTBS",
    "AuthResTBSX", "AuthResData", "AuthResBaggage", "AcqBackKey", "AcqCardMsg",
    "AcqCardCodeMsgTBE", "AcqCardCodeMsg", "AuthRevReqTBE", "AuthRevReqTBS", "AuthRevReqData",
    "AuthRevReqBaggage", "AuthRevRRTags", "AuthRevResTBE", "AuthRevResTBEB", "AuthRevResTBS",
    "AuthRevResBaggage", "AuthRevResData", "CapReqTBE", "CapReqTBEX", "CapReqTBS",
    "CapReqTBSX", "CapReqData", "CapRRTags", "CapRes", "CapResTBE", "CapResData",
    "CapRevOrCredReqData", "CapRevReqTBE", "CapRevReqTBEX", "CapRevReqTBS", "CapRevReqTBSX",
    "CapRevData", "CapRevRes", "CapRevResTBE", "CapRevResData", "CredReqTBE", "CredReqTBEX",
    "CredReqTBS", "CredReqTBSX", "CredReqData", "CredRes", "CredResTBE", "CredResData",
    "CredRevReqTBE", "CredRevReqTBEX", "CredRevReqTBS", "CredRevReqTBSX", "CredRevReqData",
    "CredRevRes", "CredRevResTBE", "CredRevResData", "PCertReq", "PCertReqData", "PCertRes",
    "PCertResTBS", "BatchAdminReq", "BatchAdminReqTBE", "BatchAdminReqData", "BatchAdminRes",
    "BatchAdminResTBE", "BatchAdminResData", "AuthToken", "AuthTokenTBE", "AuthTokenTBS",
    "AuthTokenData", "CapToken", "CapTokenTBE", "CapTokenTBEX", "CapTokenTBS", "CapTokenData",
    "CapTokenSeq", "RRTags", "InstallRecurData", "IRExtensions", "TokenOpaqueOS",
    "UCSubjectPublicKeyInfo", "UnsignedCertificate", "Certificate", "AuthorityKeyIdentifier",
    "KeyUsage", "PrivateKeyUsagePeriod", "CertificatePoliciesSyntax", "SetPolicyQualifier",
    "AdditionalPolicy", "GeneralNames", "BasicConstraintsSyntax", "CRLNumber",
    "HashedRootKeySyntax", "CertificateTypeSyntax", "MerchantDataSyntax", "TunnelingSyntax",
    "SETExtensionsSyntax", "OID", "UnsignedCertificateRevocationList", "CRL", "ContentType",
    "DigestEncryptionAlgorithmIdentifier", "OctetString", "SignedData",
    "AuthenticatedAttributes", "MessageDigest", "EncryptedData",
    "ContentEncryptionAlgorithmIdentifier", "EnvelopedData", "CBC8Parameter",
    "KeyEncryptionAlgorithmIdentifier", "DigestAlgorithmIdentifier", "DigestedData",
    "LinkedData", "DetachedDigest", "HMACPanData", "ContentTBEncX", "ContentTBEncS", "Name",
    "TSETString", "CertificationRequest", "CertificationRequestInfo", "DigestAlgorithms-null",
    "sha1-with-rsa-signature-null", "countryName-PrintableString", "organizationName-choice",
    "organizationalUnitName-choice", "commonName-choice", "KeyEncryptionAlgorithms-null",
    "cardCertRequired-boolean", "DigestEncryptionAlgorithms-null", "PIDualSigned-sequence",
    "PIUnsigned-sequence", "AcqCardMsg-SignedData", "AuthToken-sequence", "AuthToken-sequence",
    "AuthReq-sequence", "AuthReq-SignedData", "CapToken-sequence", "CapToken-sequence",
    "CapToken-SignedData", "AuthRes-sequence", "AuthRes-SignedData", "AuthRes-sequence",
    "AuthRes-sequence", "AuthRevReq-sequence", "AuthRevReq-SignedData", "AuthRevRes-sequence",
    "AuthRevRes-SignedData", "AuthRevRes-SignedData", "CapReq-sequence", "CapReq-SignedData",
    "CapReq-sequence", "CapReq-sequence", "CapRes-SignedData", "CapRevReq-sequence",
    "CapRevReq-SignedData", "CapRevReq-sequence", "CapRevReq-sequence", "CapRevRes-SignedData",
    "CredReq-sequence", "CredReq-SignedData", "CredReq-sequence", "CredReq-sequence",
    "CredRes-SignedData", "CredRevReq-sequence", "CredRevReq-SignedData", "CredRevReq-sequence",
    "CredRevReq-sequence", "CredRevRes-SignedData", "BatchAdminReq-SignedData",
    "BatchAdminRes-SignedData", "RegFormReq-sequence", "CertReq-sequence", "CertReq-sequence",
    "CertReq-SignedData", "CertRes-SignedData", "RootKeyThumb-sequence"};

// The PDUs this build carries, by number; the rest are Absent.
struct Carried {
    int pdu;
    const Type* type;
};
const Type tUCSPKI = SEQUENCE("UCSubjectPublicKeyInfo", TVKLSubjectPublicKeyInfo, fSPKI);
const Type tKeyUsage{"KeyUsage", Kind::BitsAs16, 3, sizeof(std::uint16_t)};
const Type tCertType{"CertificateTypeSyntax", Kind::BitsAs16, 3, sizeof(std::uint16_t)};
const Type tCRLNumber{"CRLNumber", Kind::BigInt, 2, sizeof(TVKLOctets)};
const Type tOidPdu{"OID", Kind::Oid, 6, sizeof(TVKLOID)};
const Type tOctetPdu{"OctetString", Kind::Octets, 4, sizeof(TVKLOctets)};
const Type tCountry{"countryName-PrintableString", Kind::Octets, 19, sizeof(TVKLOctets)};
const Type tCardCert{"cardCertRequired-boolean", Kind::Bool, 1, 1};
const Type tAPPdu = SEQUENCE("AdditionalPolicy", AP, fAP);
const Carried kCarried[] = {
    {1, &tMW},         {2, &tMH},         {19, &tTIDS},        {42, &tSD},
    {43, &tPIRD},      {44, &tPReq},       {45, &tPIDS},        {49, &tPITBS},
    {16, &tPAND},      {53, &tPID},        {54, &tPIH},
    {55, &tOID_},      {57, &tHODI},       {68, &tARD},         {203, &tAR},
    {62, &tPRD},       {65, &tIRD},        {6, &tETBS},         {73, &tARSD},       {208, &tARS},
    {93, &tCRQD},      {95, &tCapRes},     {97, &tCRSD},        {127, &tBAReq},
    {129, &tBARQ},     {130, &tBARes},     {132, &tBARS},       {217, &tCapReq},
    {7, &tBCI},        {8, &tUBCI},        {165, &tUCRL},       {166, &tCRL},
    {170, &tSD},       {171, &tAttrs},     {175, &tENV},        {183, &tTBEncX},
    {184, &tTBEncS},
    {147, &tUCSPKI},   {148, &tUC},        {149, &tCert},       {150, &tAKI},
    {151, &tKeyUsage}, {152, &tPKUP},      {153, &tPolicies},   {154, &tSPQ},
    {155, &tAPPdu},    {156, &tGeneralNames}, {157, &tBC},      {158, &tCRLNumber},
    {159, &tHRK},      {160, &tCertType},  {161, &tMD},         {162, &tTUN},
    {163, &tOIDs},     {164, &tOidPdu},    {167, &tOid},        {168, &tAlgId},
    {169, &tOctetPdu}, {172, &tOctets},    {173, &tED},         {174, &tAlgId},
    {176, &tCBC8},     {177, &tAlgId},     {178, &tAlgId},      {179, &tDD},
    {180, &tLD},       {181, &tDetached},  {182, &tHPD},  {185, &tName},       {186, &tSETString},
    {191, &tCountry},  {192, &tDirString}, {193, &tDirString},  {194, &tDirString},
    {196, &tCardCert}, {244, &tRKT},
    {23, &tCCIT},      {25, &tRFRT},       {27, &tRFRD},        {30, &tRFRT},
    {34, &tCRD},       {38, &tCRSD2},      {122, &tPCRD},       {124, &tPCRT},
};

struct Table {
    Type absent[kVKLPduCount + 1];
    const Type* byPdu[kVKLPduCount + 1];
    Table() {
        for (int i = 1; i <= kVKLPduCount; ++i) {
            absent[i] = Type{kNames[i], Kind::Absent, -1, 0};
            byPdu[i] = &absent[i];
        }
        for (const auto& c : kCarried) byPdu[c.pdu] = c.type;
    }
};

const Table& TheTable() {
    static const Table table;
    return table;
}

}  // namespace

const Type* VKLPduType(int pdu) {
    if (pdu < 1 || pdu > kVKLPduCount) return nullptr;
    return TheTable().byPdu[pdu];
}

const Type* VKLMessageBodyType(int choice) {
    switch (choice) {
        case 0:
            return &tPIR;
        case 1:
            return &tSD;  // PInitRes: the merchant's signed PInitResData
        case 2:
            return &tPReq;
        case 3:
            return &tSD;  // PRes: the merchant's signed PResData
        case 4:
            return &tIRD;
        case 5:
            return &tSD;  // InqRes: the merchant's signed PResData
        case 6:
            return &tAR;
        case 7:
            return &tARS;
        case 10:
            return &tCapReq;
        case 11:
            return &tCapRes;
        case 18:  // PCertReq: the merchant's signed PCertReqData
        case 19:  // PCertRes: the gateway's signed PCertResTBS
        case 23:  // CardCInitRes, Me-AqCInitRes, RegFormRes, CertRes: the CA's signed data
        case 25:
        case 27:
        case 29:
            return &tSD;
        case 22:
            return &tCCIR;
        case 24:
            return &tMACR;
        case 26:
            return &tRFRD;
        case 28:
            return &tCertReq;
        case 20:
            return &tBAReq;
        case 21:
            return &tBARes;
        case 999:
            return &tETBS;
        default:
            return nullptr;
    }
}

const char* VKLPduName(int pdu) {
    if (pdu < 1 || pdu > kVKLPduCount) return nullptr;
    return kNames[pdu];
}

// ---- value definitions

const int VKLASN_ub_BrandID = 40;
const int VKLASN_ub_MerchantID = 30;
const int VKLASN_ub_URL = 512;
const int VKLASN_ub_terseStatement = 2048;
const int VKLASN_ub_emailAddress = 128;
const int VKLASN_ub_acquirerBIN = 6;

#define OID(name, ...)                                                 \
    const TVKLOID name = [] {                                          \
        TVKLOID o{};                                                   \
        const std::uint32_t arcs[] = {__VA_ARGS__};                    \
        for (std::uint32_t a : arcs) o.value[o.count++] = a;           \
        return o;                                                      \
    }()

OID(VKLASN_id_ce_subjectKeyIdentifier, 2, 5, 29, 14);
OID(VKLASN_id_ce_keyUsage, 2, 5, 29, 15);
OID(VKLASN_id_ce_privateKeyUsagePeriod, 2, 5, 29, 16);
OID(VKLASN_id_ce_subjectAltName, 2, 5, 29, 17);
OID(VKLASN_id_ce_issuerAltName, 2, 5, 29, 18);
OID(VKLASN_id_ce_basicConstraints, 2, 5, 29, 19);
OID(VKLASN_id_ce_cRLNumber, 2, 5, 29, 20);
OID(VKLASN_id_ce_certificatePolicies, 2, 5, 29, 32);
OID(VKLASN_id_ce_authorityKeyIdentifier, 2, 5, 29, 35);
OID(VKLASN_id_set, 2, 23, 42);
OID(VKLASN_id_set_contentType, 2, 23, 42, 0);
OID(VKLASN_id_set_msgExt, 2, 23, 42, 1);
OID(VKLASN_id_set_field, 2, 23, 42, 2);
OID(VKLASN_id_set_attribute, 2, 23, 42, 3);
OID(VKLASN_id_set_algorithm, 2, 23, 42, 4);
OID(VKLASN_id_set_policy, 2, 23, 42, 5);
OID(VKLASN_id_set_module, 2, 23, 42, 6);
OID(VKLASN_id_set_certExt, 2, 23, 42, 7);
OID(VKLASN_id_set_brand, 2, 23, 42, 8);
OID(VKLASN_id_set_vendor, 2, 23, 42, 9);
OID(VKLASN_id_set_national, 2, 23, 42, 10);
OID(VKLASN_id_set_content_PInitResData, 2, 23, 42, 0, 12);
OID(VKLASN_id_set_content_OIData, 2, 23, 42, 0, 3);
OID(VKLASN_id_set_content_PIData, 2, 23, 42, 0, 5);
OID(VKLASN_id_set_content_HODInput, 2, 23, 42, 0, 7);
OID(VKLASN_id_set_content_PI_TBS, 2, 23, 42, 0, 13);
OID(VKLASN_id_set_content_AuthReqTBS, 2, 23, 42, 0, 16);
OID(VKLASN_id_set_content_AuthResTBS, 2, 23, 42, 0, 17);
OID(VKLASN_id_set_content_PResData, 2, 23, 42, 0, 14);
OID(VKLASN_id_set_content_CapReqTBS, 2, 23, 42, 0, 26);
OID(VKLASN_id_set_content_CapResData, 2, 23, 42, 0, 28);
OID(VKLASN_id_set_content_BatchAdminReqData, 2, 23, 42, 0, 43);
OID(VKLASN_id_set_content_BatchAdminResData, 2, 23, 42, 0, 44);
OID(VKLASN_id_set_content_PCertReqData, 2, 23, 42, 0, 40);
OID(VKLASN_id_set_content_PCertResTBS, 2, 23, 42, 0, 41);
OID(VKLASN_id_set_content_CardCInitResTBS, 2, 23, 42, 0, 45);
OID(VKLASN_id_set_content_MeAqCInitResTBS, 2, 23, 42, 0, 46);
OID(VKLASN_id_set_content_RegFormResTBS, 2, 23, 42, 0, 47);
OID(VKLASN_id_set_content_CertReqData, 2, 23, 42, 0, 48);
OID(VKLASN_id_set_content_CertResData, 2, 23, 42, 0, 50);
OID(VKLASN_id_set_hashedRootKey, 2, 23, 42, 7, 0);
OID(VKLASN_id_set_certificateType, 2, 23, 42, 7, 1);
OID(VKLASN_id_set_merchantData, 2, 23, 42, 7, 2);
OID(VKLASN_id_set_cardCertRequired, 2, 23, 42, 7, 3);
OID(VKLASN_id_set_tunneling, 2, 23, 42, 7, 4);
OID(VKLASN_id_set_setExtensions, 2, 23, 42, 7, 5);
OID(VKLASN_id_set_setQualifier, 2, 23, 42, 7, 6);
OID(VKLASN_id_set_attribute_cert, 2, 23, 42, 3, 0);
OID(VKLASN_id_set_rootKeyThumb, 2, 23, 42, 3, 0, 0);
OID(VKLASN_id_set_additionalPolicy, 2, 23, 42, 3, 0, 1);
OID(VKLASN_pkcs_1, 1, 2, 840, 113549, 1, 1);
OID(VKLASN_id_rsaEncryption, 1, 2, 840, 113549, 1, 1, 1);
OID(VKLASN_rsaOAEPEncryptionSET, 1, 2, 840, 113549, 1, 1, 6);
OID(VKLASN_id_sha1, 1, 3, 14, 3, 2, 26);
OID(VKLASN_id_desCBC, 1, 3, 14, 3, 2, 7);
OID(VKLASN_id_desCDMF, 1, 2, 840, 113549, 3, 10);
OID(VKLASN_pkcs_7, 1, 2, 840, 113549, 1, 7);
OID(VKLASN_data, 1, 2, 840, 113549, 1, 7, 1);
OID(VKLASN_signedData, 1, 2, 840, 113549, 1, 7, 2);
OID(VKLASN_envelopedData, 1, 2, 840, 113549, 1, 7, 3);
OID(VKLASN_digestedData, 1, 2, 840, 113549, 1, 7, 5);
OID(VKLASN_encryptedData, 1, 2, 840, 113549, 1, 7, 6);
OID(VKLASN_contentType, 1, 2, 840, 113549, 1, 9, 3);
OID(VKLASN_messageDigest, 1, 2, 840, 113549, 1, 9, 4);
OID(VKLASN_id_at_commonName, 2, 5, 4, 3);
OID(VKLASN_id_at_countryName, 2, 5, 4, 6);
OID(VKLASN_id_at_organizationName, 2, 5, 4, 10);
OID(VKLASN_id_at_organizationalUnitName, 2, 5, 4, 11);
