#pragma once
// SET encryption on a PKCS #7 EnvelopedData with one recipient: E (Envelop), EX and EXH (extra
// data in the key block, the content linked to p), EncX (t with a signature over {t, p}).
// CVKLOAEP lays out the 103 data bytes of a 1024-bit SET OAEP block; the crypto library pads
// and encrypts it. Structures built live in the caller's heap; the flags arguments are unused.
#include "asn1/set_module.h"
#include "frame/crypto_library.h"
#include "svc/certificate.h"

// The block-content type travels as the caller gives it; values outside 1..5 are written as 0.
enum EOAEP_BC_Type : std::int32_t {
    eOAEP_BC_0 = 0,
    eOAEP_BC_1 = 1,
    eOAEP_BC_2 = 2,
    eOAEP_BC_3 = 3,
    eOAEP_BC_4 = 4,
    eOAEP_BC_5 = 5,
};

class CVKLOAEP : public CVKLBase {
public:
    static constexpr unsigned kBlockBytes = 103;
    enum : unsigned { eFlagHash = 2, eFlagExtra = 4 };

    // 1 when key, hash and extra do not fit or are missing.
    EVKLErrorCode OAEP(CVKLItem* out, EOAEP_BC_Type bc, CVKLItem* key, CVKLItem* hash,
                       CVKLItem* extra, unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    // 1 for a block of another length, or a hash or extra data said present with nowhere to go.
    EVKLErrorCode DeOAEP(CVKLItem* block, EOAEP_BC_Type bc, CVKLItem* outKey, CVKLItem* outHash,
                         CVKLItem* outExtra, unsigned flags, CVKLTrace* trace, CVKLHeap* heap);

    VKL_CLASS_ALLOCATION
};

class CVKLEnvelopedData : public CVKLBase {
public:
    CVKLEnvelopedData() = default;
    CVKLEnvelopedData(CVKLCryptoLibrary* library, CVKLEntropySource* source,
                      EVKLEncryptAlg contentAlg, EVKLEncryptAlg keyAlg, EVKLHashAlg hashAlg,
                      EVKLSignAlg signAlg)
        : m_eContentAlg(contentAlg), m_eKeyAlg(keyAlg), m_eHashAlg(hashAlg), m_eSignAlg(signAlg),
          m_pLibrary(library), m_pSource(source) {}
    CVKLEnvelopedData(const CVKLEnvelopedData&) = delete;
    CVKLEnvelopedData& operator=(const CVKLEnvelopedData&) = delete;

    // 0 DES-CBC with the vector of parms, 2 rsaOAEPEncryptionSET; else 102.
    static EVKLErrorCode SetAlgorithmInfo(void* algorithmIdentifier, EVKLEncryptAlg alg,
                                          TVKLEncryptParms* parms, CVKLTrace* trace,
                                          CVKLHeap* heap);
    static EVKLErrorCode SetAlgorithmParms(void* algorithmIdentifier, EVKLEncryptAlg* outAlg,
                                           TVKLEncryptParms* outParms, CVKLTrace* trace,
                                           CVKLHeap* heap);

    EVKLErrorCode Envelop(void* env, void* contentType, CVKLX509Certificate* recipient,
                          CVKLItem* t, unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    // outT keeps the content's PKCS #5 padding.
    EVKLErrorCode DeEnvelop(void* env, void* contentType, CVKLKey* privateKey, CVKLItem* outT,
                            unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode EX(void* env, void* contentType, void* linkContentType,
                     CVKLX509Certificate* recipient, CVKLItem* t, CVKLItem* p, CVKLItem* extra,
                     EOAEP_BC_Type bc, unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode DeEX(void* env, void* contentType, void* linkContentType, CVKLKey* privateKey,
                       CVKLItem* outT, CVKLItem* p, CVKLItem* outExtra, EOAEP_BC_Type bc,
                       unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode EXH(void* env, void* contentType, void* linkContentType,
                      CVKLX509Certificate* recipient, CVKLItem* t, CVKLItem* p, CVKLItem* extra,
                      EOAEP_BC_Type bc, unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode DeEXH(void* env, void* contentType, void* linkContentType, CVKLKey* privateKey,
                        CVKLItem* outT, CVKLItem* p, CVKLItem* outExtra, EOAEP_BC_Type bc,
                        unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode EncX(void* env, void* soContentType, void* contentType,
                       CVKLX509Certificate* recipient, CVKLKey* signerKey,
                       CVKLX509Certificate* signerCertificate, CVKLOList* certificates,
                       CVKLOList* crls, CVKLItem* t, CVKLItem* p, CVKLItem* extra,
                       EOAEP_BC_Type bc, unsigned soFlags, unsigned signerFlags, unsigned flags,
                       CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode EncXWithRawSig(void* env, void* soContentType, void* contentType,
                                 CVKLX509Certificate* recipient, CVKLKey* signerKey,
                                 CVKLKey* rawSignatureKey, CVKLX509Certificate* signerCertificate,
                                 CVKLOList* certificates, CVKLOList* crls, CVKLItem* t,
                                 CVKLItem* p, CVKLItem* extra, EOAEP_BC_Type bc,
                                 unsigned soFlags, unsigned signerFlags, unsigned flags,
                                 CVKLTrace* trace, CVKLHeap* heap);
    // The signed part is left to the caller: GetSignedData over ContentTBEncS {t, p}.
    EVKLErrorCode DeEncX(void* env, void* soContentType, void* contentType,
                         unsigned short certificateType, CVKLCertDataStore* certStore,
                         CVKLCRLDataStore* crlStore, CVKLTRDataStore* trStore,
                         CVKLKey* privateKey, CVKLItem* outT, CVKLItem* p, CVKLItem* outExtra,
                         EOAEP_BC_Type bc, unsigned flags1, unsigned flags2, CVKLTrace* trace,
                         CVKLHeap* heap);
    // The SignedData of the last DeEncX, in this object's heap; null before.
    void* GetSignedData() const { return m_pSignedData; }
    // Kept for the caller; signed extra encryption always signs with SHA-1 and RSA.
    EVKLSignAlg GetSignAlg() const { return m_eSignAlg; }

    VKL_CLASS_ALLOCATION

    // The steps' failure texts of one operation.
    struct Texts;

private:
    EVKLErrorCode Seal(TVKLEnvelopedData* env, void* contentType, CVKLX509Certificate* recipient,
                       CVKLItem* content, EOAEP_BC_Type bc, CVKLItem* hashed, CVKLItem* extra,
                       unsigned oaepFlags, const Texts& texts, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode Open(TVKLEnvelopedData* env, CVKLKey* privateKey, CVKLItem* outContent,
                       CVKLItem* outHash, CVKLItem* outExtra, const Texts& texts,
                       CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode SignedExtra(const char* op, void* env, void* soContentType, void* contentType,
                              CVKLX509Certificate* recipient, CVKLKey* signerKey,
                              CVKLKey* rawSignatureKey, CVKLX509Certificate* signerCertificate,
                              CVKLOList* certificates, CVKLOList* crls, CVKLItem* t, CVKLItem* p,
                              CVKLItem* extra, EOAEP_BC_Type bc, unsigned soFlags,
                              unsigned signerFlags, const Texts& texts, CVKLTrace* trace,
                              CVKLHeap* heap);

    CVKLHeap m_Heap{4000};
    EVKLEncryptAlg m_eContentAlg = eEncrAlg_DES_CBC_IV8;
    EVKLEncryptAlg m_eKeyAlg = eEncrAlg_PKCS_RSAPublicSET;
    EVKLHashAlg m_eHashAlg = eHashAlg_SHA1;
    EVKLSignAlg m_eSignAlg = eSignAlg_SHA1WithRSAEncryption;
    CVKLCryptoLibrary* m_pLibrary = nullptr;
    CVKLEntropySource* m_pSource = nullptr;
    void* m_pSignedData = nullptr;
};
