#pragma once
// The simpler PKCS #7 and SET wrappers: digested data and the detached digest DD(t), encrypted
// data with EK and its inverse, the linkage L(t1, t2) = {t1, DD(t2)}, and HMAC. Structure forms
// fill or read decoded values of the SET module in the caller's heap; item forms work on DER.
// The unsigned flags arguments are not used.
#include "asn1/set_module.h"
#include "frame/crypto_library.h"

class CVKLDigestedData : public CVKLBase {
public:
    CVKLDigestedData() = default;
    explicit CVKLDigestedData(void* digestedData) : m_pDigestedData(digestedData) {}
    CVKLDigestedData(CVKLCryptoLibrary* library, CVKLEntropySource* source, EVKLHashAlg alg,
                     CVKLKey* key)
        : m_eAlg(alg), m_pKey(key), m_pLibrary(library), m_pSource(source) {}

    // SHA-1 only: 102 for any other algorithm.
    static EVKLErrorCode SetAlgorithmInfo(void* algorithmIdentifier, EVKLHashAlg alg,
                                          CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode DetachedDigest(void* out, void* contentType, CVKLItem* data, unsigned flags,
                                 CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode Digest(void* out, void* contentType, CVKLItem* data, unsigned flags,
                         CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode DetachedDigest(CVKLItem* out, void* contentType, CVKLItem* data,
                                 unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode Digest(CVKLItem* out, void* contentType, CVKLItem* data, unsigned flags,
                         CVKLTrace* trace, CVKLHeap* heap);
    void* GetStructure() const { return m_pDigestedData; }
    int operator==(const CVKLDigestedData& other) const;

    VKL_CLASS_ALLOCATION

private:
    EVKLErrorCode ToItem(bool withContent, CVKLItem* out, void* contentType, CVKLItem* data,
                         CVKLTrace* trace);

    EVKLHashAlg m_eAlg = eHashAlg_SHA1;
    CVKLKey* m_pKey = nullptr;
    CVKLCryptoLibrary* m_pLibrary = nullptr;
    CVKLEntropySource* m_pSource = nullptr;
    void* m_pDigestedData = nullptr;
    CVKLHeap m_Heap{4000};
};

class CVKLEncryptedData : public CVKLBase {
public:
    CVKLEncryptedData() = default;
    CVKLEncryptedData(CVKLCryptoLibrary* library, CVKLEntropySource* source, EVKLEncryptAlg alg)
        : m_eAlg(alg), m_pLibrary(library), m_pSource(source) {}

    // DES-CBC only: 102 for any other algorithm.
    static EVKLErrorCode SetAlgorithmInfo(void* algorithmIdentifier, EVKLEncryptAlg alg,
                                          TVKLEncryptParms* parms, CVKLTrace* trace,
                                          CVKLHeap* heap);
    EVKLErrorCode EK(void* out, void* contentType, CVKLItem* data, CVKLKey* key, unsigned flags,
                     CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode EK(void* contentType, CVKLItem* data, CVKLItem* out, CVKLKey* key,
                     unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    // 1031 for a version other than 0; out receives the plaintext with its padding.
    EVKLErrorCode DeEK(void* encryptedData, void* contentType, CVKLItem* out, CVKLKey* key,
                       unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    EVKLErrorCode DeEK(void* contentType, CVKLItem* out, CVKLItem* der, CVKLKey* key,
                       unsigned flags, CVKLTrace* trace, CVKLHeap* heap);

    VKL_CLASS_ALLOCATION

private:
    EVKLEncryptAlg m_eAlg = eEncrAlg_DES_CBC_IV8;
    CVKLCryptoLibrary* m_pLibrary = nullptr;
    CVKLEntropySource* m_pSource = nullptr;
    CVKLHeap m_Heap{4000};
};

class CVKLLinkedData : public CVKLBase {
public:
    CVKLLinkedData() = default;
    CVKLLinkedData(CVKLCryptoLibrary* library, CVKLEntropySource* source, EVKLHashAlg alg,
                   CVKLKey* key)
        : m_eAlg(alg), m_pKey(key), m_pLibrary(library), m_pSource(source) {}

    // from must already be one DER value; 1029 on any failure.
    EVKLErrorCode Link(CVKLItem* out, CVKLItem* from, CVKLItem* to, void* contentType,
                       unsigned flags, CVKLTrace* trace, CVKLHeap* heap);
    // 1030 when linked does not decode or its digest is not that of to.
    EVKLErrorCode DeLink(CVKLItem* outFrom, CVKLItem* linked, CVKLItem* to, void* contentType,
                         unsigned flags, CVKLTrace* trace, CVKLHeap* heap);

    VKL_CLASS_ALLOCATION

private:
    EVKLHashAlg m_eAlg = eHashAlg_SHA1;
    CVKLKey* m_pKey = nullptr;
    CVKLCryptoLibrary* m_pLibrary = nullptr;
    CVKLEntropySource* m_pSource = nullptr;
    CVKLHeap m_Heap{4000};
};

// HMAC of RFC 2104 with SHA-1 or MD5: keys over the 64-byte block are hashed first, data of any
// length. The library must be given though OpenSSL's HMAC does the work.
class CVKLHMAC : public CVKLBase {
public:
    CVKLHMAC() = default;
    CVKLHMAC(CVKLCryptoLibrary* library, CVKLEntropySource* source, EVKLHashAlg alg)
        : m_eAlg(alg), m_pLibrary(library), m_pSource(source) {}

    EVKLErrorCode HMAC(CVKLItem* out, CVKLItem* data, CVKLItem* key, CVKLTrace* trace,
                       CVKLHeap* heap);

    VKL_CLASS_ALLOCATION

private:
    EVKLHashAlg m_eAlg = eHashAlg_SHA1;
    CVKLCryptoLibrary* m_pLibrary = nullptr;
    [[maybe_unused]] CVKLEntropySource* m_pSource = nullptr;  // kept, as the other classes do
};
