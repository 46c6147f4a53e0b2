#pragma once
// PKCS #7 signed data as SET uses it: version 2, one digest algorithm, signer infos whose
// authenticated attributes are the content type and the message digest, SHA-1 with RSA. The
// operations fill and read a decoded SignedData; encoding it is the caller's business. Nodes and
// values the building operations add come from the caller's heap, which the caller discards.
#include "asn1/set_module.h"
#include "frame/crypto_library.h"
#include "svc/cert_factory.h"

class CVKLSignedData : public CVKLBase {
public:
    enum : unsigned { eFlagEmptyIssuer = 0x1000000 };

    CVKLSignedData() = default;
    CVKLSignedData(CVKLCryptoLibrary* library, CVKLEntropySource* source, EVKLHashAlg hashAlg,
                   EVKLSignAlg signAlg, EProtocolName)
        : m_eHashAlg(hashAlg), m_eSignAlg(signAlg), m_pLibrary(library), m_pSource(source) {}
    CVKLSignedData(const CVKLSignedData&) = delete;
    CVKLSignedData& operator=(const CVKLSignedData&) = delete;

    // rsaEncryption with NULL parameters; 102 for any other algorithm.
    static EVKLErrorCode SetAlgorithmInfo(void* algorithmIdentifier, EVKLSignAlg alg,
                                          CVKLTrace* trace, CVKLHeap* heap);
    static EVKLErrorCode SetAlgorithmParms(void* algorithmIdentifier, EVKLSignAlg* outAlg,
                                           TVKLSignParms* outParms, CVKLTrace* trace,
                                           CVKLHeap* heap);

    // Detached content; the certificate and CRL objects must outlive the structure.
    EVKLErrorCode InitSignOnly(void* signedData, void* contentType, CVKLItem* content,
                               CVKLOList* certificates, CVKLOList* crls, unsigned flags,
                               CVKLTrace* trace, CVKLHeap* heap);
    // The content carried: it must already be one DER value.
    EVKLErrorCode InitSign(void* signedData, void* contentType, CVKLItem* content,
                           CVKLOList* certificates, CVKLOList* crls, unsigned flags,
                           CVKLTrace* trace, CVKLHeap* heap);
    // 1019 on any failure; the new signer info goes to the head of the list.
    EVKLErrorCode AddSigner(void* signedData, CVKLX509Certificate* signer, CVKLKey* privateKey,
                            unsigned unused, unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    // Judges the signer info at the head against the caller's content: 204 without the
    // signer's chain, else 1020 on any failure.
    EVKLErrorCode VerifyOnly(void* signedData, unsigned short signerType, void* contentType,
                             CVKLItem* content, CVKLCertDataStore* certStore,
                             CVKLCRLDataStore* crlStore, CVKLTRDataStore* trStore,
                             CVKLBCIDataStore* bciStore, CVKLCertFactory* factory,
                             unsigned unused, CVKLTrace* trace, CVKLHeap* heap);
    // As VerifyOnly with the content taken out of the structure into content.
    EVKLErrorCode Verify(void* signedData, unsigned short signerType, void* contentType,
                         CVKLItem* content, CVKLCertDataStore* certStore,
                         CVKLCRLDataStore* crlStore, CVKLTRDataStore* trStore,
                         CVKLBCIDataStore* bciStore, CVKLCertFactory* factory, unsigned unused,
                         CVKLTrace* trace, CVKLHeap* heap);

    VKL_CLASS_ALLOCATION

private:
    EVKLErrorCode Check(const char* op, bool takeContent, void* signedData,
                        unsigned short signerType, void* contentType, CVKLItem* content,
                        CVKLCertDataStore* certStore, CVKLCRLDataStore* crlStore,
                        CVKLTRDataStore* trStore, CVKLBCIDataStore* bciStore,
                        CVKLCertFactory* factory, CVKLTrace* trace, CVKLHeap* heap);

    EVKLHashAlg m_eHashAlg = eHashAlg_SHA1;
    EVKLSignAlg m_eSignAlg = eSignAlg_SHA1WithRSAEncryption;
    CVKLCryptoLibrary* m_pLibrary = nullptr;
    CVKLEntropySource* m_pSource = nullptr;
    CVKLItem m_Content;
};
