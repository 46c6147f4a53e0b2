#pragma once
// The process-wide access point for the certificates the application keeps: it asks the
// application's stores and turns the DER they hand back into certificate objects. Everything it
// returns belongs to the caller, who gives it back with Release, the Delete operations or the
// list deletions (which delete the elements up to the first empty one). The first Instance call
// must come before threads share the factory.
#include "svc/certificate.h"
#include "svc/revocation.h"

// Decoded lists as messages carry them: a node without value is skipped.
using TVKLCertificateList = TVKLNode<TVKLCertificate*>;
using TVKLCRLList = TVKLNode<TVKLCRL*>;
using TVKLBCIList = TVKLNode<TVKLBrandCRLIdentifier*>;

// SET thumbs: SHA-1 digests of what a party already holds.
struct TVKLDigest {
    std::uint16_t length;
    unsigned char value[20];
};
using TVKLDigests = TVKLNode<TVKLDigest>;
struct TVKLThumb {
    TVKLAlgorithmIdentifier digestAlgorithm;
    TVKLDigest digest;
};
struct TVKLThumbs {
    std::uint8_t bit_mask;
    enum : std::uint8_t {
        certThumbs_present = 0x80,
        crlThumbs_present = 0x40,
        brandCRLIdentifierThumbs_present = 0x20,
    };
    TVKLAlgorithmIdentifier digestAlgorithm;
    TVKLDigests* certThumbs;
    TVKLDigests* crlThumbs;
    TVKLDigests* brandCRLIdentifierThumbs;
};

class CVKLCertFactory : public CVKLBase {
public:
    // A walk stops after this many certificates: five levels of trust and one more.
    static constexpr int kMaxChain = 6;

    static CVKLCertFactory* Instance();
    EVKLErrorCode Destroy();
    EVKLErrorCode Init() { return eVKL_OK; }

    EVKLErrorCode Release(CVKLSETCertificate* certificate);
    EVKLErrorCode DeleteCertificate(CVKLSETCertificate** certificate);
    EVKLErrorCode DeleteCertList(CVKLOList** list);

    // A root enters the trusted-root store only when a trusted root announced its key.
    EVKLErrorCode InsertCert(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                             CVKLSETCertificate* certificate, CVKLCryptoLibrary* library,
                             CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode InsertCertChain(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                                  CVKLOList* certificates, CVKLCryptoLibrary* library,
                                  CVKLTrace* trace, CVKLHeap* heap);

    CVKLSETCertificate* FindCertByIssuerNameAndSerialNumber(CVKLCertDataStore* store,
                                                            char* issuerName,
                                                            CVKLItem* serialNumber,
                                                            CVKLTrace* trace, CVKLHeap* heap);
    // Decoded Name and INTEGER.
    CVKLSETCertificate* FindCertByIssuerNameAndSerialNumber(CVKLCertDataStore* store,
                                                            void* issuerName, void* serialNumber,
                                                            CVKLTrace* trace, CVKLHeap* heap);
    CVKLSETCertificate* FindCertBySubjectNameAndKeyUsage(CVKLCertDataStore* store,
                                                         char* subjectName,
                                                         unsigned char keyUsage,
                                                         CVKLTrace* trace, CVKLHeap* heap);
    CVKLSETCertificate* FindCertByBrandIDAndKeyUsageAndCertType(CVKLCertDataStore* store,
                                                                char* brandID,
                                                                unsigned char keyUsage,
                                                                unsigned short certType,
                                                                CVKLTrace* trace, CVKLHeap* heap);
    CVKLSETCertificate* FindCertByBrandIDAndBINAndKeyUsageAndCertType(
        CVKLCertDataStore* store, char* brandID, char* bin, unsigned char keyUsage,
        unsigned short certType, CVKLTrace* trace, CVKLHeap* heap);

    // Lists run from the certificate asked for up to a trusted one.
    CVKLOList* FindCertChainByIssuerNameAndSerialNumber(CVKLCertDataStore* certStore,
                                                        CVKLTRDataStore* trStore,
                                                        char* issuerName, CVKLItem* serialNumber,
                                                        CVKLCryptoLibrary* library,
                                                        CVKLTrace* trace, CVKLHeap* heap);
    CVKLOList* FindCertChainByIssuerNameAndSerialNumber(CVKLCertDataStore* certStore,
                                                        CVKLTRDataStore* trStore,
                                                        void* issuerName, void* serialNumber,
                                                        CVKLCryptoLibrary* library,
                                                        CVKLTrace* trace, CVKLHeap* heap);
    CVKLOList* FindCertChainBySubjectNameAndKeyUsage(CVKLCertDataStore* certStore,
                                                     CVKLTRDataStore* trStore, char* subjectName,
                                                     unsigned char keyUsage,
                                                     CVKLCryptoLibrary* library,
                                                     CVKLTrace* trace, CVKLHeap* heap);
    CVKLOList* FindCertChainBySubjectNameAndKeyUsage(CVKLCertDataStore* certStore,
                                                     CVKLTRDataStore* trStore, void* subjectName,
                                                     unsigned char keyUsage,
                                                     CVKLCryptoLibrary* library,
                                                     CVKLTrace* trace, CVKLHeap* heap);
    CVKLOList* FindCertChainByBrandIDAndKeyUsageAndCertType(
        CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, char* brandID,
        unsigned char keyUsage, unsigned short certType, CVKLCryptoLibrary* library,
        CVKLTrace* trace, CVKLHeap* heap);
    // The brand ID is the name's organization.
    CVKLOList* FindCertChainByBrandIDAndKeyUsageAndCertType(
        CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, void* brandName,
        unsigned char keyUsage, unsigned short certType, CVKLCryptoLibrary* library,
        CVKLTrace* trace, CVKLHeap* heap);
    CVKLOList* FindCertChainByBrandIDAndBINAndKeyUsageAndCertType(
        CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, char* brandID, char* bin,
        unsigned char keyUsage, unsigned short certType, CVKLCryptoLibrary* library,
        CVKLTrace* trace, CVKLHeap* heap);
    CVKLOList* FindCertChainByBrandIDAndCardholderBINAndKeyUsageAndCertType(
        CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, char* brandID, char* bin,
        unsigned char keyUsage, unsigned short certType, CVKLCryptoLibrary* library,
        CVKLTrace* trace, CVKLHeap* heap);
    // outIssuerName holds at least 257 bytes.
    EVKLErrorCode FindSigIssuerNameAndSerialNumberByEncIssuerNameAndSerialNumberAndCertType(
        CVKLCertDataStore* store, void* issuerName, void* serialNumber, unsigned short certType,
        char* outIssuerName, CVKLItem* outSerialNumber, CVKLTrace* trace, CVKLHeap* heap);

    // ---- decoded certificate lists from a message; the store stands in for what is missing.
    CVKLSETCertificate* FindCertByIssuerNameAndSerialNumber(void* decodedCertificates,
                                                            CVKLCertDataStore* store,
                                                            char* issuerName,
                                                            CVKLItem* serialNumber,
                                                            CVKLTrace* trace, CVKLHeap* heap);
    CVKLSETCertificate* FindCertByIssuerNameAndSerialNumber(void* decodedCertificates,
                                                            CVKLCertDataStore* store,
                                                            void* issuerName, void* serialNumber,
                                                            CVKLTrace* trace, CVKLHeap* heap);
    // Ends at a root; trust is the chain validation's to judge.
    CVKLOList* FindCertChainByIssuerNameAndSerialNumber(void* decodedCertificates,
                                                        CVKLCertDataStore* store,
                                                        char* issuerName, CVKLItem* serialNumber,
                                                        CVKLCryptoLibrary* library,
                                                        CVKLTrace* trace, CVKLHeap* heap);
    CVKLOList* FindCertChainByIssuerNameAndSerialNumber(void* decodedCertificates,
                                                        CVKLCertDataStore* store,
                                                        void* issuerName, void* serialNumber,
                                                        CVKLCryptoLibrary* library,
                                                        CVKLTrace* trace, CVKLHeap* heap);
    CVKLOList* FindCertChainBySubjectNameAndKeyUsage(void* decodedCertificates,
                                                     CVKLCertDataStore* store, char* subjectName,
                                                     unsigned char keyUsage,
                                                     CVKLCryptoLibrary* library,
                                                     CVKLTrace* trace, CVKLHeap* heap);
    CVKLOList* FindCertChainByBrandIDAndKeyUsageAndCertType(
        void* decodedCertificates, CVKLCertDataStore* store, CVKLTRDataStore* trStore,
        char* brandID, unsigned char keyUsage, unsigned short certType,
        CVKLCryptoLibrary* library, CVKLTrace* trace, CVKLHeap* heap);
    // The chain of the SET encryption certificate of the signer's subject.
    CVKLOList* FindEncCertChainBySigIssuerNameAndSerialNumberAndCertType(
        void* decodedCertificates, CVKLCertDataStore* store, void* issuerName,
        void* serialNumber, CVKLCryptoLibrary* library, CVKLTrace* trace, CVKLHeap* heap);
    CVKLSETCertificate* FindCertByThumb(void* decodedCertificates, void* thumb,
                                        CVKLCryptoLibrary* library, CVKLTrace* trace,
                                        CVKLHeap* heap);
    CVKLSETCertificate* FindCertByDigest(void* decodedCertificates, void* digest,
                                         CVKLCryptoLibrary* library, CVKLTrace* trace,
                                         CVKLHeap* heap);

    // ---- thumbs. Nodes come from heap, each new one at the head of its list.
    EVKLErrorCode GetCEThumbs(void* thumbs, CVKLCertDataStore* certStore,
                              CVKLCRLDataStore* crlStore, CVKLBCIDataStore* bciStore,
                              CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode GetCEThumbsIncRootByBrandID(void* thumbs, char* brandID,
                                              CVKLCertDataStore* certStore,
                                              CVKLCRLDataStore* crlStore,
                                              CVKLBCIDataStore* bciStore, CVKLTrace* trace,
                                              CVKLHeap* heap);
    // Removes and deletes the certificates whose thumbs are among the digests.
    EVKLErrorCode FilterCertsByThumbs(CVKLOList* certificates, void* digests,
                                      CVKLCryptoLibrary* library, CVKLTrace* trace,
                                      CVKLHeap* heap);
    // 0 when every thumb of a is in b, kind by kind; else 1.
    EVKLErrorCode CompareThumbs(void* a, void* b, CVKLTrace* trace);

    // ---- chain validation by the SET hierarchy of trust. The chain runs from the certificate
    // to validate up to its root; a next-generation root announced by a trusted root is
    // recorded in both stores once the whole chain validates.
    EVKLErrorCode ValidateCertChain(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                                    CVKLCRLDataStore* crlStore, CVKLBCIDataStore* bciStore,
                                    CVKLOList* chain, unsigned short expectedType,
                                    unsigned char keyUsage, int skipDates, int skipTrustCheck,
                                    CVKLCryptoLibrary* library, CVKLEntropySource* source,
                                    CVKLTrace* trace, CVKLHeap* heap);
    // The rest of the chain comes from the stores.
    EVKLErrorCode ValidateCertChain(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                                    CVKLCRLDataStore* crlStore, CVKLBCIDataStore* bciStore,
                                    CVKLSETCertificate* certificate, unsigned short expectedType,
                                    unsigned char keyUsage, int skipDates, int skipTrustCheck,
                                    CVKLCryptoLibrary* library, CVKLEntropySource* source,
                                    CVKLTrace* trace, CVKLHeap* heap);
    // 0 not revoked (also for a brand without BCI), 208 revoked, 4 a listed CRL missing.
    EVKLErrorCode ValidateCertNotInCRL(CVKLCRLDataStore* crlStore, CVKLBCIDataStore* bciStore,
                                       CVKLSETCertificate* certificate, CVKLTrace* trace,
                                       CVKLHeap* heap);

    // ---- revocation lists and brand CRL identifiers
    EVKLErrorCode InsertCRL(CVKLCRLDataStore* store, CVKLCryptoLibrary* library, CVKLX509CRL* crl,
                            char* tag, CVKLTrace* trace, CVKLHeap* heap);
    // Decoded Name and CRLNumber.
    CVKLX509CRL* FindCRLByIssuerNameAndCRLNumber(CVKLCRLDataStore* store, void* issuerName,
                                                 void* crlNumber, CVKLTrace* trace,
                                                 CVKLHeap* heap);
    // The CRLs of the identifiers in order, up to the first one not found.
    CVKLOList* FindCRLsByBCI(CVKLCRLDataStore* store, CVKLSETBCI* bci, CVKLTrace* trace,
                             CVKLHeap* heap);
    // A message's decoded CRLs first, then the store; null unless every CRL is found.
    CVKLOList* FindCRLsByBCI(void* decodedCRLs, CVKLCRLDataStore* store, CVKLSETBCI* bci,
                             CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode DeleteCRLList(CVKLOList** list);
    EVKLErrorCode ValidateCRL(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                              CVKLCRLDataStore* crlStore, CVKLBCIDataStore* bciStore,
                              CVKLX509CRL* crl, void* decodedCertificates, int skipDates,
                              int skipTrustCheck, CVKLCryptoLibrary* library,
                              CVKLEntropySource* source, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode InsertBCI(CVKLBCIDataStore* store, CVKLCryptoLibrary* library, CVKLSETBCI* bci,
                            CVKLTrace* trace, CVKLHeap* heap);
    CVKLSETBCI* FindBCIByBrandID(CVKLBCIDataStore* store, char* brandID, CVKLTrace* trace,
                                 CVKLHeap* heap);
    // The first decoded BCI of the brand, ignoring case; the store is not asked.
    CVKLSETBCI* FindBCIByBrandID(void* decodedBCIs, char* brandID, CVKLTrace* trace,
                                 CVKLHeap* heap);
    EVKLErrorCode ValidateBCI(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                              CVKLCRLDataStore* crlStore, CVKLBCIDataStore* bciStore,
                              CVKLSETBCI* bci, CVKLOList* unused, void* decodedCertificates,
                              int skipDates, int skipTrustCheck, CVKLCryptoLibrary* library,
                              CVKLEntropySource* source, CVKLTrace* trace, CVKLHeap* heap);

    CVKLOList* ConvertCertsStructureListToObjectList(void* decodedCertificates, CVKLTrace* trace,
                                                     CVKLHeap* heap);

    VKL_CLASS_ALLOCATION

private:
    CVKLCertFactory() = default;
    // The rest of a chain from an authority key identifier, appended to list; 0 or 1.
    int WalkStoreChain(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, char* issuerName,
                       CVKLItem* serialNumber, CVKLCryptoLibrary* library, CVKLOList* list,
                       CVKLTrace* trace, CVKLHeap* heap);
    CVKLOList* ChainFromFirst(CVKLSETCertificate* first, CVKLCertDataStore* certStore,
                              CVKLTRDataStore* trStore, CVKLCryptoLibrary* library,
                              const char* restError, CVKLTrace* trace, CVKLHeap* heap);
    CVKLSETCertificate* FindInList(void* decodedCertificates, char* issuerName,
                                   CVKLItem* serialNumber, CVKLTrace* trace, CVKLHeap* heap);
    CVKLOList* ListChainFromFirst(CVKLSETCertificate* first, void* decodedCertificates,
                                  CVKLCertDataStore* store, const char* restError,
                                  CVKLCryptoLibrary* library, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode ValidateCertChainPair(CVKLSETCertificate* subject, CVKLSETCertificate* issuer,
                                        CVKLCryptoLibrary* library, CVKLEntropySource* source,
                                        CVKLTrace* trace, CVKLHeap* heap);
    static EVKLErrorCode GetTrustHierarchyCertTypes(unsigned short expectedType,
                                                    unsigned short* types);
    // The next-generation root check of the last certificate of a chain.
    EVKLErrorCode CheckTrust(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                             CVKLSETCertificate* last, CVKLSETCertificate* nextRoot,
                             int* recordNextRoot, CVKLCryptoLibrary* library, CVKLTrace* trace);
    // The signer's chain from an authority key identifier, validated, and the signature over
    // the signed part of der; the texts name the operation's steps.
    struct SignerTexts {
        const char* chainMissing;
        const char* chainInvalid;
        const char* keyMissing;
        const char* signatureBad;
    };
    EVKLErrorCode ValidateSigned(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                                 CVKLCRLDataStore* crlStore, CVKLBCIDataStore* bciStore,
                                 const CVKLX500Name* akiIssuer, const CVKLItem* akiSerial,
                                 const CVKLItem* der, const CVKLItem* signature,
                                 unsigned short expectedType, void* decodedCertificates,
                                 int skipDates, int skipTrustCheck, CVKLCryptoLibrary* library,
                                 CVKLEntropySource* source, const SignerTexts& texts,
                                 CVKLTrace* trace, CVKLHeap* heap);
    int ThumbPresentInDigests(CVKLItem* thumb, void* digests);
    static CVKLCertFactory* m_pInstance;
};
