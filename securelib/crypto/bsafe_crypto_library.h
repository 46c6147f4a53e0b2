#pragma once
// The crypto library of the class libraries, on OpenSSL 3 (EVP, in the libraries' own library
// context). Every operation but GetEntropy works without Init as long as it needs no entropy
// from the library itself; RSA operations and key generation draw from the entropy source they
// are given and add those bytes to the context's generator, and fail when the source does.
#include <openssl/types.h>

#include <mutex>
#include <string>

#include "frame/crypto_library.h"
#include "frame/entropy.h"

class CVKLBSAFEKey : public CVKLKey {
public:
    explicit CVKLBSAFEKey(EVKLKeyType type) : CVKLKey(type) {}
    ~CVKLBSAFEKey() override;
    CVKLBSAFEKey(const CVKLBSAFEKey&) = delete;
    CVKLBSAFEKey& operator=(const CVKLBSAFEKey&) = delete;

    // Copies the bytes; 105 for null bytes.
    EVKLErrorCode SetRawKey(unsigned char* bytes, unsigned length) override;
    EVKLErrorCode GetRawKey(CVKLItem* out) override;
    // 105, the caller's buffer untouched, when it is smaller than the key.
    EVKLErrorCode GetRawKey(unsigned char** bytes, unsigned size, unsigned* length,
                            CVKLHeap* heap) override;

    // The RSA private key the bytes hold, parsed once (OpenSSL's decoders are slow); a new
    // reference or null.
    EVP_PKEY* PrivateKey();

    VKL_CLASS_ALLOCATION

private:
    CVKLItem m_RawKey;
    std::mutex m_Lock;
    EVP_PKEY* m_pPrivate = nullptr;
    bool m_bParsed = false;
};

class CVKLBSAFECryptoLibrary : public CVKLCryptoLibrary {
public:
    CVKLBSAFECryptoLibrary();
    ~CVKLBSAFECryptoLibrary() override;
    CVKLBSAFECryptoLibrary(const CVKLBSAFECryptoLibrary&) = delete;
    CVKLBSAFECryptoLibrary& operator=(const CVKLBSAFECryptoLibrary&) = delete;

    // Fills the entropy pool; 103 and the library marked uninitialised when that fails.
    EVKLErrorCode Init(CVKLTrace* trace, int poolSize, int fipsTest);
    // The pool, for an application that feeds it or sets its sources.
    CVKLEntropyPool* GetEntropyPool() { return &m_EntropyPool; }

    EVKLErrorCode GetEntropy(unsigned char* buffer, unsigned length, CVKLTrace* trace) override;
    EVKLErrorCode Encrypt(EVKLEncryptAlg alg, TVKLEncryptParms* parms, CVKLKey* key,
                          CVKLEntropySource* source, CVKLItem* out, CVKLItem* in,
                          CVKLTrace* trace, CVKLHeap* heap) override;
    EVKLErrorCode Decrypt(EVKLEncryptAlg alg, TVKLEncryptParms* parms, CVKLKey* key,
                          CVKLEntropySource* source, CVKLItem* out, CVKLItem* in,
                          CVKLTrace* trace, CVKLHeap* heap) override;
    EVKLErrorCode Sign(EVKLSignAlg alg, TVKLSignParms* parms, CVKLKey* privateKey,
                       CVKLEntropySource* source, CVKLItem* outSignature, CVKLItem* data,
                       CVKLTrace* trace, CVKLHeap* heap) override;
    EVKLErrorCode Verify(EVKLSignAlg alg, TVKLSignParms* parms, CVKLKey* publicKey,
                         CVKLEntropySource* source, CVKLItem* signature, CVKLItem* data,
                         CVKLTrace* trace, CVKLHeap* heap) override;
    EVKLErrorCode Hash(EVKLHashAlg alg, TVKLHashParms* parms, CVKLKey* key,
                       CVKLEntropySource* source, CVKLItem* outDigest, CVKLItem* data,
                       CVKLTrace* trace, CVKLHeap* heap) override;
    EVKLErrorCode GenerateKeys(EVKLKeyGenAlg alg, TVKLKeyGenParms* parms, CVKLKey** outFirst,
                               CVKLKey** outSecond, CVKLEntropySource* source, CVKLTrace* trace,
                               CVKLHeap* heap) override;
    EVKLErrorCode EncryptWithPassword(EVKLPBEAlg alg, TVKLPBEParms* parms, CVKLItem* password,
                                      CVKLEntropySource* source, CVKLItem* out, CVKLItem* in,
                                      CVKLTrace* trace, CVKLHeap* heap) override;
    EVKLErrorCode DecryptWithPassword(EVKLPBEAlg alg, TVKLPBEParms* parms, CVKLItem* password,
                                      CVKLEntropySource* source, CVKLItem* out, CVKLItem* in,
                                      CVKLTrace* trace, CVKLHeap* heap) override;
    CVKLKey* ImportKey(CVKLItem* keyBytes, CVKLTrace* trace, CVKLHeap* heap) override;
    EVKLErrorCode ExportKey(CVKLKey* key, CVKLItem* out, CVKLTrace* trace,
                            CVKLHeap* heap) override;

    VKL_CLASS_ALLOCATION

private:
    EVKLErrorCode Des(bool encrypt, TVKLEncryptParms* parms, CVKLKey* key, CVKLItem* out,
                      CVKLItem* in, CVKLTrace* trace);
    EVKLErrorCode Rsa(bool encrypt, TVKLEncryptParms* parms, CVKLKey* key,
                      CVKLEntropySource* source, CVKLItem* out, CVKLItem* in, CVKLTrace* trace);
    EVKLErrorCode Pbe(bool encrypt, TVKLPBEParms* parms, CVKLItem* password, CVKLItem* out,
                      CVKLItem* in, CVKLTrace* trace);

    // A new reference to the RSA public key of SubjectPublicKeyInfo bytes, or null. Keys met
    // again, the issuers of a chain above all, are parsed once: a few are kept.
    EVP_PKEY* PublicKey(const CVKLItem& raw);
    EVP_PKEY* PrivateKey(CVKLKey* key, const CVKLItem& raw);

    static constexpr unsigned kKeptKeys = 16;
    std::mutex m_KeptLock;
    std::string m_KeptDer[kKeptKeys];
    EVP_PKEY* m_pKept[kKeptKeys] = {};
    unsigned m_uNextKept = 0;

    CVKLEntropyPool m_EntropyPool;
    EVP_CIPHER* m_pDes = nullptr;
    EVP_MD* m_pMd5 = nullptr;
    EVP_MD* m_pSha1 = nullptr;
};
