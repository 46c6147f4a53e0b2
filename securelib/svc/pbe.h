#pragma once
// A password with its MD5 digest, and encryption under the password (PKCS #5 with MD5 and
// DES-CBC; the salt is the password's digest, one iteration, so the same password always gives
// the same key). The installer keeps the digest as the stored value that store management checks
// an encryption string against. The password is never traced and is wiped with the object.
#include "frame/crypto_library.h"

class CVKLPBEOp : public CVKLBase {
public:
    // Not initialised: every operation returns 103.
    CVKLPBEOp();
    // The library is not owned and must outlive the object; a failing digest is traced and
    // leaves the digest empty.
    CVKLPBEOp(CVKLCryptoLibrary* library, const unsigned char* password, unsigned length,
              CVKLTrace* trace);
    ~CVKLPBEOp() override;
    CVKLPBEOp(const CVKLPBEOp&) = delete;
    CVKLPBEOp& operator=(const CVKLPBEOp&) = delete;

    // 105 when size is smaller than the digest.
    EVKLErrorCode GetHashedPassword(unsigned char* buffer, unsigned size, unsigned* length);
    // 1 when the digest given equals the stored one (a digest, not a password).
    int VerifyPassword(const unsigned char* digest, unsigned length) const;
    // 105 when outSize is smaller than the result; else the library's code.
    EVKLErrorCode Encrypt(const unsigned char* data, unsigned dataLength, unsigned char* out,
                          unsigned outSize, unsigned* outLength, CVKLTrace* trace);
    EVKLErrorCode Decrypt(const unsigned char* data, unsigned dataLength, unsigned char* out,
                          unsigned outSize, unsigned* outLength, CVKLTrace* trace);

    VKL_CLASS_ALLOCATION

private:
    EVKLErrorCode Run(bool encrypt, const unsigned char* data, unsigned dataLength,
                      unsigned char* out, unsigned outSize, unsigned* outLength,
                      CVKLTrace* trace);

    CVKLCryptoLibrary* m_pCryptoLibrary = nullptr;
    CVKLHeap m_Heap{4000};
    CVKLItem m_Password;
    CVKLItem m_HashedPassword;
};
