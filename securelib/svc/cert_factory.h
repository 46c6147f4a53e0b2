#pragma once
// The process-wide access point for the certificates the application keeps: it asks the
// application's stores and turns the DER they hand back into certificate objects. Everything it
// returns belongs to the caller, who gives it back with Release, the Delete operations or the
// list deletions (which delete the elements up to the first empty one). The first Instance call
// must come before threads share the factory.
#include "svc/certificate.h"

// Decoded lists as messages carry them: a node without value is skipped.
using TVKLCertificateList = TVKLNode<TVKLCertificate*>;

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
    static CVKLCertFactory* m_pInstance;
};
