#pragma once
// The interfaces through which the crypto services reach cryptography and storage: the crypto
// library, its keys, entropy sources and the application's data stores. Output items are
// (re)initialised with the result; input items are only read; memory handed back comes from the
// heap given to the call.
#include <cstdint>

#include "frame/base.h"
#include "util/item.h"

enum EVKLEncryptAlg : std::int32_t {
    eEncrAlg_DES_CBC_IV8 = 0,
    eEncrAlg_PKCS_RSAPublicSET = 2,
    eEncrAlg_PKCS_RSAPrivateSET = 3,
};
enum EVKLSignAlg : std::int32_t {
    eSignAlg_MD5WithRSAEncryption = 0,
    eSignAlg_SHA1WithRSAEncryption = 1,
};
enum EVKLHashAlg : std::int32_t { eHashAlg_MD5 = 0, eHashAlg_SHA1 = 1 };
enum EVKLKeyGenAlg : std::int32_t { eKeyGenAlg_DES = 0, eKeyGenAlg_RSAKeyGen = 1 };
enum EVKLPBEAlg : std::int32_t { ePBEAlg_MD5WithDES_CBCPad = 0 };
enum EVKLKeyType : std::int32_t { eKeyType_DES = 0, eKeyType_RSAPublic = 1, eKeyType_RSAPrivate = 2 };

struct TVKLEncryptParms {
    unsigned char m_IV[8];
    std::uint32_t m_uModulusBits;
};
struct TVKLSignParms {
    std::uint32_t m_uModulusBits;
};
struct TVKLHashParms {};
struct TVKLKeyGenParms {
    std::uint32_t m_uModulusBits;
};
struct TVKLPBEParms {
    unsigned char m_Salt[20];
    std::uint32_t m_uIterations;
};

// A key held as its raw encoded bytes: 8 bytes for DES, the DER subject public key information
// for an RSA public key, the DER PKCS #8 private key information for an RSA private key.
class CVKLKey : public CVKLBase {
public:
    explicit CVKLKey(EVKLKeyType type) : m_eKeyType(type) {}
    EVKLKeyType GetKeyType() const { return m_eKeyType; }

    virtual EVKLErrorCode SetRawKey(unsigned char* bytes, unsigned length) = 0;
    virtual EVKLErrorCode GetRawKey(CVKLItem* out) = 0;
    // When *bytes is non-null it is the caller's buffer of size bytes; else a block of the
    // given heap.
    virtual EVKLErrorCode GetRawKey(unsigned char** bytes, unsigned size, unsigned* length,
                                    CVKLHeap* heap) = 0;

protected:
    void SetKeyType(EVKLKeyType type) { m_eKeyType = type; }

private:
    EVKLKeyType m_eKeyType;
};

class CVKLEntropySource : public CVKLBase {
public:
    virtual EVKLErrorCode GetEntropy(unsigned char* buffer, unsigned length, CVKLTrace* trace) = 0;

protected:
    CVKLEntropySource() = default;
};

class CVKLCryptoLibrary : public CVKLBase {
public:
    virtual EVKLErrorCode GetEntropy(unsigned char* buffer, unsigned length, CVKLTrace* trace) = 0;
    virtual EVKLErrorCode Encrypt(EVKLEncryptAlg alg, TVKLEncryptParms* parms, CVKLKey* key,
                                  CVKLEntropySource* source, CVKLItem* out, CVKLItem* in,
                                  CVKLTrace* trace, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode Decrypt(EVKLEncryptAlg alg, TVKLEncryptParms* parms, CVKLKey* key,
                                  CVKLEntropySource* source, CVKLItem* out, CVKLItem* in,
                                  CVKLTrace* trace, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode Sign(EVKLSignAlg alg, TVKLSignParms* parms, CVKLKey* privateKey,
                               CVKLEntropySource* source, CVKLItem* outSignature, CVKLItem* data,
                               CVKLTrace* trace, CVKLHeap* heap) = 0;
    // 0 when the signature is valid for the data.
    virtual EVKLErrorCode Verify(EVKLSignAlg alg, TVKLSignParms* parms, CVKLKey* publicKey,
                                 CVKLEntropySource* source, CVKLItem* signature, CVKLItem* data,
                                 CVKLTrace* trace, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode Hash(EVKLHashAlg alg, TVKLHashParms* parms, CVKLKey* key,
                               CVKLEntropySource* source, CVKLItem* outDigest, CVKLItem* data,
                               CVKLTrace* trace, CVKLHeap* heap) = 0;
    // A DES key in *outFirst, or the public key in *outFirst and the private key in
    // *outSecond; the caller deletes them.
    virtual EVKLErrorCode GenerateKeys(EVKLKeyGenAlg alg, TVKLKeyGenParms* parms,
                                       CVKLKey** outFirst, CVKLKey** outSecond,
                                       CVKLEntropySource* source, CVKLTrace* trace,
                                       CVKLHeap* heap) = 0;
    virtual EVKLErrorCode EncryptWithPassword(EVKLPBEAlg alg, TVKLPBEParms* parms,
                                              CVKLItem* password, CVKLEntropySource* source,
                                              CVKLItem* out, CVKLItem* in, CVKLTrace* trace,
                                              CVKLHeap* heap) = 0;
    virtual EVKLErrorCode DecryptWithPassword(EVKLPBEAlg alg, TVKLPBEParms* parms,
                                              CVKLItem* password, CVKLEntropySource* source,
                                              CVKLItem* out, CVKLItem* in, CVKLTrace* trace,
                                              CVKLHeap* heap) = 0;
    // A new key holding the bytes, or null; the caller deletes it.
    virtual CVKLKey* ImportKey(CVKLItem* keyBytes, CVKLTrace* trace, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode ExportKey(CVKLKey* key, CVKLItem* out, CVKLTrace* trace,
                                    CVKLHeap* heap) = 0;

    // Performs no check: every pair is accepted.
    static EVKLErrorCode ValidateKeyPair(CVKLCryptoLibrary*, CVKLItem*, CVKLItem*, CVKLTrace*,
                                         CVKLHeap*) {
        return eVKL_OK;
    }

protected:
    CVKLCryptoLibrary() = default;
};

// The application's stores. Names are texts in the X.500 name text form; DER values, thumbs and
// serial numbers are items; results 0 done or found, 205 an insert found the entry present.
// Operations the libraries never call answer 101 unless the application gives them a meaning.
class CVKLCertDataStore : public CVKLBase {
public:
    virtual EVKLErrorCode InsertCertificate(char* issuerName, CVKLItem* serialNumber,
                                            char* subjectName, char* brandID, char* bin,
                                            unsigned char keyUsage, std::uint16_t certType,
                                            CVKLItem* thumb, CVKLItem* der) = 0;
    virtual EVKLErrorCode FindCertByIssuerNameAndSerialNumber(char* issuerName,
                                                              CVKLItem* serialNumber,
                                                              CVKLItem* outDer, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode FindCertBySubjectNameAndKeyUsage(char* subjectName,
                                                           unsigned char keyUsage,
                                                           CVKLItem* outDer, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode FindCertByBrandIDAndKeyUsageAndCertType(char* brandID,
                                                                  unsigned char keyUsage,
                                                                  std::uint16_t certType,
                                                                  CVKLItem* outDer,
                                                                  CVKLHeap* heap) = 0;
    virtual EVKLErrorCode FindCertByBrandIDAndBINAndKeyUsageAndCertType(
        char* brandID, char* bin, unsigned char keyUsage, std::uint16_t certType,
        CVKLItem* outDer, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode FindCertByBrandIDAndCardholderBINAndKeyUsageAndCertType(
        char*, char*, unsigned char, std::uint16_t, CVKLItem*, CVKLHeap*) {
        return eVKL_NotImplemented;
    }
    // The caller deletes each thumb item of the list.
    virtual EVKLErrorCode GetCertThumbs(CVKLOList* outThumbs, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode GetCertThumbsByBrandID(char* brandID, CVKLOList* outThumbs,
                                                 CVKLHeap* heap) = 0;
    virtual EVKLErrorCode GetCertThumbsByCertType(std::uint16_t certType, CVKLOList* outThumbs,
                                                  CVKLHeap* heap) = 0;
    virtual EVKLErrorCode DeleteCertificate(CVKLItem*) { return eVKL_NotImplemented; }
    virtual EVKLErrorCode FindCertByThumb(CVKLItem*, CVKLItem*, CVKLHeap*) {
        return eVKL_NotImplemented;
    }
    virtual EVKLErrorCode GetCertCount(unsigned*) { return eVKL_NotImplemented; }

protected:
    CVKLCertDataStore() = default;
    CVKLCertDataStore(const CVKLCertDataStore&) = default;
    CVKLCertDataStore& operator=(const CVKLCertDataStore&) = default;
};

class CVKLCRLDataStore : public CVKLBase {
public:
    virtual EVKLErrorCode InsertCRL(char* issuerName, CVKLItem* crlNumber, char* tag,
                                    CVKLItem* thumb, CVKLItem* der) = 0;
    virtual EVKLErrorCode FindCRLByIssuerNameAndCRLNumber(char* issuerName, CVKLItem* crlNumber,
                                                          CVKLItem* outDer, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode DeleteCRL(CVKLItem*) { return eVKL_NotImplemented; }
    virtual EVKLErrorCode GetCRLThumbs(CVKLOList* outThumbs, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode GetCRLThumbsByBrandID(char* brandID, CVKLOList* outThumbs,
                                                CVKLHeap* heap) = 0;
    virtual EVKLErrorCode FindCRLByThumb(CVKLItem*, CVKLItem*, CVKLHeap*) {
        return eVKL_NotImplemented;
    }
    virtual EVKLErrorCode GetCRLCount(unsigned*) { return eVKL_NotImplemented; }

protected:
    CVKLCRLDataStore() = default;
    CVKLCRLDataStore(const CVKLCRLDataStore&) = default;
    CVKLCRLDataStore& operator=(const CVKLCRLDataStore&) = default;
};

class CVKLBCIDataStore : public CVKLBase {
public:
    virtual EVKLErrorCode InsertBCI(char* brandID, CVKLItem* sequenceNumber, CVKLItem* thumb,
                                    CVKLItem* der) = 0;
    virtual EVKLErrorCode FindBCIByBrandID(char* brandID, CVKLItem* outDer, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode GetBCIThumbs(CVKLOList* outThumbs, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode GetBCIThumbByBrandID(char* brandID, CVKLItem* outThumb,
                                               CVKLHeap* heap) = 0;
    virtual EVKLErrorCode DeleteBCI(char*) { return eVKL_NotImplemented; }
    virtual EVKLErrorCode GetBCICount(unsigned*) { return eVKL_NotImplemented; }

protected:
    CVKLBCIDataStore() = default;
    CVKLBCIDataStore(const CVKLBCIDataStore&) = default;
    CVKLBCIDataStore& operator=(const CVKLBCIDataStore&) = default;
};

class CVKLKeyDataStore : public CVKLBase {
public:
    EVKLErrorCode SetCryptoLibrary(CVKLCryptoLibrary* library) {
        if (library == nullptr) return eVKL_InvalidArgument;
        m_pCryptoLibrary = library;
        return eVKL_OK;
    }
    CVKLCryptoLibrary* GetCryptoLibrary() const { return m_pCryptoLibrary; }

    virtual EVKLErrorCode InsertKey(char*, unsigned char, CVKLItem*) { return eVKL_NotImplemented; }
    // The raw key bytes that the crypto library's ImportKey turns into a key.
    virtual EVKLErrorCode FindKeyBySubjectNameAndKeyUsage(char* subjectName,
                                                          unsigned char keyUsage,
                                                          CVKLItem* outKey, CVKLTrace* trace,
                                                          CVKLHeap* heap) = 0;
    virtual EVKLErrorCode FindKeyByIssuerNameAndSerialNumber(char* issuerName,
                                                             CVKLItem* serialNumber,
                                                             CVKLItem* outKey, CVKLTrace* trace,
                                                             CVKLHeap* heap) = 0;
    virtual EVKLErrorCode DeleteKey(char*, unsigned char) { return eVKL_NotImplemented; }
    virtual EVKLErrorCode GetKeyCount(unsigned*) { return eVKL_NotImplemented; }

protected:
    explicit CVKLKeyDataStore(CVKLCryptoLibrary* library = nullptr) : m_pCryptoLibrary(library) {}
    CVKLKeyDataStore(const CVKLKeyDataStore&) = default;
    CVKLKeyDataStore& operator=(const CVKLKeyDataStore&) = default;

private:
    CVKLCryptoLibrary* m_pCryptoLibrary;
};

class CVKLTRDataStore : public CVKLBase {
public:
    EVKLErrorCode SetCryptoLibrary(CVKLCryptoLibrary* library) {
        if (library == nullptr) return eVKL_InvalidArgument;
        m_pCryptoLibrary = library;
        return eVKL_OK;
    }
    CVKLCryptoLibrary* GetCryptoLibrary() const { return m_pCryptoLibrary; }

    virtual EVKLErrorCode DeleteRoot(char*, CVKLItem*) { return eVKL_NotImplemented; }
    virtual EVKLErrorCode InsertCertificate(char* issuerName, CVKLItem* serialNumber,
                                            CVKLItem* thumb, CVKLItem* publicKeyDigest,
                                            CVKLItem* nextPublicKeyDigest, CVKLTrace* trace) = 0;
    virtual EVKLErrorCode GetRootCount(unsigned*) { return eVKL_NotImplemented; }
    // Nonzero when that root is trusted (not a result code).
    virtual int IsTrustedRoot(char* issuerName, CVKLItem* serialNumber, CVKLItem* thumb,
                              CVKLTrace* trace) = 0;
    virtual EVKLErrorCode FindRootByNextKeyDigest(CVKLItem* publicKeyDigest, char** outIssuerName,
                                                  CVKLItem* outSerialNumber, CVKLHeap* heap) = 0;
    virtual EVKLErrorCode FindRootByThumb(CVKLItem*, char**, CVKLHeap*) {
        return eVKL_NotImplemented;
    }

protected:
    explicit CVKLTRDataStore(CVKLCryptoLibrary* library = nullptr) : m_pCryptoLibrary(library) {}
    CVKLTRDataStore(const CVKLTRDataStore&) = default;
    CVKLTRDataStore& operator=(const CVKLTRDataStore&) = default;

private:
    CVKLCryptoLibrary* m_pCryptoLibrary;
};
