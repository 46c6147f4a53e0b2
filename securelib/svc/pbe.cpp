#include "svc/pbe.h"

#include <openssl/crypto.h>

#include <cstring>

CVKLPBEOp::CVKLPBEOp() { SetInitialized(0); }

CVKLPBEOp::CVKLPBEOp(CVKLCryptoLibrary* library, const unsigned char* password, unsigned length,
                     CVKLTrace* trace)
    : m_pCryptoLibrary(library) {
    m_Password.Init(password, length);
    const EVKLErrorCode result =
        library == nullptr ? eVKL_InvalidArgument
                           : library->Hash(eHashAlg_MD5, nullptr, nullptr, nullptr,
                                           &m_HashedPassword, &m_Password, trace, &m_Heap);
    if (result != eVKL_OK) {
        VKLTraceError(trace, "CVKLPBEOp::CVKLPBEOp - CVKLCryptoLibrary::Hash() Error");
    }
}

CVKLPBEOp::~CVKLPBEOp() {
    if (m_Password.GetBuffer() != nullptr) {
        OPENSSL_cleanse(m_Password.GetBuffer(), m_Password.GetLength());
    }
}

EVKLErrorCode CVKLPBEOp::GetHashedPassword(unsigned char* buffer, unsigned size,
                                           unsigned* length) {
    if (!IsInitialized()) return eVKL_NotInitialized;
    const unsigned digestLength = m_HashedPassword.GetLength();
    if (buffer == nullptr || length == nullptr || size < digestLength) return eVKL_InvalidArgument;
    if (digestLength > 0) std::memcpy(buffer, m_HashedPassword.GetBuffer(), digestLength);
    *length = digestLength;
    return eVKL_OK;
}

int CVKLPBEOp::VerifyPassword(const unsigned char* digest, unsigned length) const {
    if (digest == nullptr || m_HashedPassword.GetBuffer() == nullptr ||
        length != m_HashedPassword.GetLength()) {
        return 0;
    }
    return CRYPTO_memcmp(digest, m_HashedPassword.GetBuffer(), length) == 0 ? 1 : 0;
}

EVKLErrorCode CVKLPBEOp::Encrypt(const unsigned char* data, unsigned dataLength,
                                 unsigned char* out, unsigned outSize, unsigned* outLength,
                                 CVKLTrace* trace) {
    return Run(true, data, dataLength, out, outSize, outLength, trace);
}

EVKLErrorCode CVKLPBEOp::Decrypt(const unsigned char* data, unsigned dataLength,
                                 unsigned char* out, unsigned outSize, unsigned* outLength,
                                 CVKLTrace* trace) {
    return Run(false, data, dataLength, out, outSize, outLength, trace);
}

EVKLErrorCode CVKLPBEOp::Run(bool encrypt, const unsigned char* data, unsigned dataLength,
                             unsigned char* out, unsigned outSize, unsigned* outLength,
                             CVKLTrace* trace) {
    if (!IsInitialized() || m_pCryptoLibrary == nullptr) return eVKL_NotInitialized;
    if (data == nullptr || out == nullptr || outLength == nullptr) return eVKL_InvalidArgument;
    TVKLPBEParms parms{};
    std::memcpy(parms.m_Salt, m_HashedPassword.GetBuffer() != nullptr ? m_HashedPassword.GetBuffer()
                                                                       : parms.m_Salt,
                m_HashedPassword.GetLength() < sizeof parms.m_Salt ? m_HashedPassword.GetLength()
                                                                   : sizeof parms.m_Salt);
    parms.m_uIterations = 1;
    CVKLItem in(data, dataLength), result;
    const EVKLErrorCode code =
        encrypt ? m_pCryptoLibrary->EncryptWithPassword(ePBEAlg_MD5WithDES_CBCPad, &parms,
                                                        &m_Password, nullptr, &result, &in, trace,
                                                        &m_Heap)
                : m_pCryptoLibrary->DecryptWithPassword(ePBEAlg_MD5WithDES_CBCPad, &parms,
                                                        &m_Password, nullptr, &result, &in, trace,
                                                        &m_Heap);
    if (code != eVKL_OK) {
        VKLTraceError(trace, encrypt
                                 ? "CVKLPBEOp::CVKLPBEOp - CVKLCryptoLibrary::EncryptWithPassword() Error"
                                 : "CVKLPBEOp::CVKLPBEOp - CVKLCryptoLibrary::DecryptWithPassword() Error");
        return code;
    }
    const unsigned length = result.GetLength();
    if (outSize < length) {
        if (!encrypt) OPENSSL_cleanse(result.GetBuffer(), length);
        return eVKL_InvalidArgument;
    }
    if (length > 0) std::memcpy(out, result.GetBuffer(), length);
    if (!encrypt) OPENSSL_cleanse(result.GetBuffer(), length);
    *outLength = length;
    return eVKL_OK;
}
