#include "crypto/bsafe_crypto_library.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "crypto/set_oaep.h"
#include "frame/openssl_context.h"

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using CipherContext =
    std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Algorithm = std::unique_ptr<X509_ALGOR, Deleter<X509_ALGOR, X509_ALGOR_free>>;

// The failure line of an operation: the library's name, the operation and algorithm, and
// OpenSSL's reason code.
EVKLErrorCode Failed(CVKLTrace* trace, const char* operation, EVKLErrorCode code) {
    VKLTraceErrorf(trace, "CVKLBSAFECryptoLibrary::%s - BSAFE Return Code %d", operation,
                   VKLOpenSSLReason());
    return code;
}

bool RawKey(CVKLKey* key, CVKLItem* raw) {
    return key != nullptr && key->GetRawKey(raw) == eVKL_OK && raw->GetBuffer() != nullptr;
}

Pkey ParsePublicKey(const CVKLItem& raw) {
    const unsigned char* p = raw.GetBuffer();
    Pkey key(d2i_PUBKEY_ex(nullptr, &p, raw.GetLength(), VKLOpenSSLContext(), nullptr));
    if (key && !EVP_PKEY_is_a(key.get(), "RSA")) key.reset();
    return key;
}

Pkey ParsePrivateKey(const CVKLItem& raw) {
    const unsigned char* p = raw.GetBuffer();
    Pkey key(d2i_AutoPrivateKey_ex(nullptr, &p, static_cast<long>(raw.GetLength()),
                                   VKLOpenSSLContext(), nullptr));
    if (key && !EVP_PKEY_is_a(key.get(), "RSA")) key.reset();
    return key;
}

// Draws bytes from the source and adds them to the context's generator as additional input;
// false when the source fails.
bool Reseed(CVKLEntropySource* source, unsigned bytes, CVKLTrace* trace) {
    if (source == nullptr) return false;
    if (bytes == 0) return true;
    std::vector<unsigned char> drawn(bytes);
    if (source->GetEntropy(drawn.data(), bytes, trace) != eVKL_OK) return false;
    EVP_RAND_CTX* primary = RAND_get0_primary(VKLOpenSSLContext());
    const bool ok = primary != nullptr &&
                    EVP_RAND_reseed(primary, 0, nullptr, 0, drawn.data(), drawn.size()) == 1;
    OPENSSL_cleanse(drawn.data(), drawn.size());
    return ok;
}

// The 16 weak and semi-weak DES keys of FIPS 74; the parity bits do not count.
bool IsWeakDesKey(const unsigned char* key) {
    static const unsigned char kWeak[16][8] = {
        {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
        {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
        {0x1F, 0x1F, 0x1F, 0x1F, 0x0E, 0x0E, 0x0E, 0x0E},
        {0xE0, 0xE0, 0xE0, 0xE0, 0xF1, 0xF1, 0xF1, 0xF1},
        {0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE},
        {0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01},
        {0x1F, 0xE0, 0x1F, 0xE0, 0x0E, 0xF1, 0x0E, 0xF1},
        {0xE0, 0x1F, 0xE0, 0x1F, 0xF1, 0x0E, 0xF1, 0x0E},
        {0x01, 0xE0, 0x01, 0xE0, 0x01, 0xF1, 0x01, 0xF1},
        {0xE0, 0x01, 0xE0, 0x01, 0xF1, 0x01, 0xF1, 0x01},
        {0x1F, 0xFE, 0x1F, 0xFE, 0x0E, 0xFE, 0x0E, 0xFE},
        {0xFE, 0x1F, 0xFE, 0x1F, 0xFE, 0x0E, 0xFE, 0x0E},
        {0x01, 0x1F, 0x01, 0x1F, 0x01, 0x0E, 0x01, 0x0E},
        {0x1F, 0x01, 0x1F, 0x01, 0x0E, 0x01, 0x0E, 0x01},
        {0xE0, 0xFE, 0xE0, 0xFE, 0xF1, 0xFE, 0xF1, 0xFE},
        {0xFE, 0xE0, 0xFE, 0xE0, 0xFE, 0xF1, 0xFE, 0xF1},
    };
    for (const auto& weak : kWeak) {
        bool same = true;
        for (int i = 0; i < 8 && same; ++i) same = (weak[i] & 0xFE) == (key[i] & 0xFE);
        if (same) return true;
    }
    return false;
}

bool Encoded(EVP_PKEY* key, bool isPrivate, CVKLItem* out) {
    unsigned char* der = nullptr;
    int length = -1;
    if (isPrivate) {
        PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
        if (info == nullptr) return false;
        length = i2d_PKCS8_PRIV_KEY_INFO(info, &der);
        PKCS8_PRIV_KEY_INFO_free(info);
    } else {
        length = i2d_PUBKEY(key, &der);
    }
    if (length <= 0) return false;
    const int copied = out->Init(der, static_cast<unsigned>(length));
    if (isPrivate) {
        OPENSSL_clear_free(der, static_cast<std::size_t>(length));
    } else {
        OPENSSL_free(der);
    }
    return copied == 1;
}

const char* SignName(EVKLSignAlg alg, bool sign) {
    if (sign) {
        return alg == eSignAlg_MD5WithRSAEncryption ? "Sign::eSignAlg_MD5WithRSAEncryption"
                                                    : "Sign::eSignAlg_SHA1WithRSAEncryption";
    }
    return alg == eSignAlg_MD5WithRSAEncryption ? "Verify::eSignAlg_MD5WithRSAEncryption"
                                                : "Verify::eSignAlg_SHA1WithRSAEncryption";
}

}  // namespace

CVKLBSAFEKey::~CVKLBSAFEKey() { EVP_PKEY_free(m_pPrivate); }

EVKLErrorCode CVKLBSAFEKey::SetRawKey(unsigned char* bytes, unsigned length) {
    std::lock_guard<std::mutex> hold(m_Lock);
    EVP_PKEY_free(m_pPrivate);
    m_pPrivate = nullptr;
    m_bParsed = false;
    return m_RawKey.Init(bytes, length) == 1 ? eVKL_OK : eVKL_InvalidArgument;
}

EVP_PKEY* CVKLBSAFEKey::PrivateKey() {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_bParsed) {
        m_pPrivate = m_RawKey.GetBuffer() != nullptr ? ParsePrivateKey(m_RawKey).release() : nullptr;
        m_bParsed = true;
    }
    if (m_pPrivate != nullptr) EVP_PKEY_up_ref(m_pPrivate);
    return m_pPrivate;
}

EVP_PKEY* CVKLBSAFECryptoLibrary::PublicKey(const CVKLItem& raw) {
    std::string der(reinterpret_cast<const char*>(raw.GetBuffer()), raw.GetLength());
    std::lock_guard<std::mutex> hold(m_KeptLock);
    for (unsigned i = 0; i < kKeptKeys; ++i) {
        if (m_pKept[i] != nullptr && m_KeptDer[i] == der) {
            EVP_PKEY_up_ref(m_pKept[i]);
            return m_pKept[i];
        }
    }
    EVP_PKEY* key = ParsePublicKey(raw).release();
    if (key == nullptr) return nullptr;
    const unsigned slot = m_uNextKept++ % kKeptKeys;
    EVP_PKEY_free(m_pKept[slot]);
    m_pKept[slot] = key;
    m_KeptDer[slot] = der;
    EVP_PKEY_up_ref(key);
    return key;
}

EVP_PKEY* CVKLBSAFECryptoLibrary::PrivateKey(CVKLKey* key, const CVKLItem& raw) {
    if (auto* own = dynamic_cast<CVKLBSAFEKey*>(key)) return own->PrivateKey();
    return ParsePrivateKey(raw).release();
}

EVKLErrorCode CVKLBSAFEKey::GetRawKey(CVKLItem* out) {
    if (out == nullptr) return eVKL_InvalidArgument;
    *out = m_RawKey;
    return eVKL_OK;
}

EVKLErrorCode CVKLBSAFEKey::GetRawKey(unsigned char** bytes, unsigned size, unsigned* length,
                                      CVKLHeap* heap) {
    if (bytes == nullptr || length == nullptr) return eVKL_InvalidArgument;
    const unsigned keyLength = m_RawKey.GetLength();
    if (*bytes != nullptr) {
        if (size < keyLength) return eVKL_InvalidArgument;
    } else {
        if (heap == nullptr) return eVKL_InvalidArgument;
        *bytes = reinterpret_cast<unsigned char*>(heap->MemAlloc(keyLength));
        if (*bytes == nullptr) return eVKL_InvalidArgument;
    }
    if (keyLength > 0) std::memcpy(*bytes, m_RawKey.GetBuffer(), keyLength);
    *length = keyLength;
    return eVKL_OK;
}

CVKLBSAFECryptoLibrary::CVKLBSAFECryptoLibrary() {
    OSSL_LIB_CTX* context = VKLOpenSSLContext();
    if (context != nullptr) {
        m_pDes = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
        m_pMd5 = EVP_MD_fetch(context, "MD5", nullptr);
        m_pSha1 = EVP_MD_fetch(context, "SHA1", nullptr);
    }
}

CVKLBSAFECryptoLibrary::~CVKLBSAFECryptoLibrary() {
    EVP_CIPHER_free(m_pDes);
    EVP_MD_free(m_pMd5);
    EVP_MD_free(m_pSha1);
    for (EVP_PKEY* key : m_pKept) EVP_PKEY_free(key);
}

EVKLErrorCode CVKLBSAFECryptoLibrary::Init(CVKLTrace* trace, int poolSize, int fipsTest) {
    if (m_EntropyPool.Initialize(this, trace, poolSize, fipsTest) != eVKL_OK) {
        SetInitialized(0);
        return eVKL_NotInitialized;
    }
    SetInitialized(1);
    return eVKL_OK;
}

EVKLErrorCode CVKLBSAFECryptoLibrary::GetEntropy(unsigned char* buffer, unsigned length,
                                                 CVKLTrace* trace) {
    if (!IsInitialized()) return eVKL_NotInitialized;
    if (length > INT_MAX) return eVKL_InvalidArgument;
    return m_EntropyPool.GetEntropy(buffer, static_cast<int>(length), trace);
}

EVKLErrorCode CVKLBSAFECryptoLibrary::Des(bool encrypt, TVKLEncryptParms* parms, CVKLKey* key,
                                          CVKLItem* out, CVKLItem* in, CVKLTrace* trace) {
    const char* name =
        encrypt ? "Encrypt::eEncrAlg_DES_CBC_IV8" : "Decrypt::eEncrAlg_DES_CBC_IV8";
    const EVKLErrorCode code = encrypt ? eVKL_EncryptFailed : eVKL_DecryptFailed;
    CVKLItem raw;
    if (parms == nullptr || out == nullptr || in == nullptr || !RawKey(key, &raw)) {
        return eVKL_InvalidArgument;
    }
    unsigned char desKey[8] = {};
    std::memcpy(desKey, raw.GetBuffer(), raw.GetLength() < 8 ? raw.GetLength() : 8);
    CipherContext context(EVP_CIPHER_CTX_new());
    const int length = static_cast<int>(in->GetLength());
    std::vector<unsigned char> result(static_cast<std::size_t>(length) + 8);
    int written = 0, last = 0;
    // Encryption pads as PKCS #5 does; decryption leaves the padding to the caller.
    const bool ok =
        m_pDes != nullptr && context && in->GetLength() <= INT_MAX - 8 &&
        EVP_CipherInit_ex2(context.get(), m_pDes, desKey, parms->m_IV, encrypt ? 1 : 0,
                           nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(context.get(), encrypt ? 1 : 0) == 1 &&
        EVP_CipherUpdate(context.get(), result.data(), &written,
                         in->GetBuffer() != nullptr ? in->GetBuffer() : desKey, length) == 1 &&
        EVP_CipherFinal_ex(context.get(), result.data() + written, &last) == 1;
    OPENSSL_cleanse(desKey, sizeof desKey);
    if (!ok) return Failed(trace, name, code);
    out->Init(result.data(), static_cast<unsigned>(written + last));
    OPENSSL_cleanse(result.data(), result.size());
    return eVKL_OK;
}

EVKLErrorCode CVKLBSAFECryptoLibrary::Rsa(bool encrypt, TVKLEncryptParms* parms, CVKLKey* key,
                                          CVKLEntropySource* source, CVKLItem* out, CVKLItem* in,
                                          CVKLTrace* trace) {
    const char* name = encrypt ? "Encrypt::eEncrAlg_PKCS_RSAPublicSET"
                               : "Decrypt::eEncrAlg_PKCS_RSAPrivateSET";
    const EVKLErrorCode code = encrypt ? eVKL_EncryptFailed : eVKL_DecryptFailed;
    CVKLItem raw;
    if (parms == nullptr || out == nullptr || in == nullptr || !RawKey(key, &raw)) {
        return eVKL_InvalidArgument;
    }
    Pkey pkey(encrypt ? PublicKey(raw) : PrivateKey(key, raw));
    if (!pkey) return Failed(trace, name, code);
    const auto blockBytes = static_cast<std::size_t>(EVP_PKEY_get_size(pkey.get()));
    if (!Reseed(source, parms->m_uModulusBits / 8, trace)) return Failed(trace, name, code);

    PkeyContext context(EVP_PKEY_CTX_new_from_pkey(VKLOpenSSLContext(), pkey.get(), nullptr));
    std::vector<unsigned char> block(blockBytes), result(blockBytes);
    std::size_t resultLength = result.size();
    if (encrypt) {
        unsigned char salt[vkl::set_oaep::kSaltBytes];
        const bool ok =
            in->GetBuffer() != nullptr && source->GetEntropy(salt, sizeof salt, trace) == eVKL_OK &&
            vkl::set_oaep::Encode(in->GetBuffer(), in->GetLength(), salt, block.data(),
                                  blockBytes) &&
            context && EVP_PKEY_encrypt_init(context.get()) == 1 &&
            EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) == 1 &&
            EVP_PKEY_encrypt(context.get(), result.data(), &resultLength, block.data(),
                             block.size()) == 1;
        OPENSSL_cleanse(salt, sizeof salt);
        OPENSSL_cleanse(block.data(), block.size());
        if (!ok) return Failed(trace, name, code);
        out->Init(result.data(), static_cast<unsigned>(resultLength));
        return eVKL_OK;
    }
    std::vector<unsigned char> data(vkl::set_oaep::Capacity(blockBytes));
    const bool ok =
        in->GetBuffer() != nullptr && in->GetLength() == blockBytes && context &&
        EVP_PKEY_decrypt_init(context.get()) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) == 1 &&
        EVP_PKEY_decrypt(context.get(), result.data(), &resultLength, in->GetBuffer(),
                         in->GetLength()) == 1 &&
        resultLength == blockBytes &&
        vkl::set_oaep::Decode(result.data(), blockBytes, data.data());
    OPENSSL_cleanse(result.data(), result.size());
    if (!ok) return Failed(trace, name, code);
    out->Init(data.data(), static_cast<unsigned>(data.size()));
    OPENSSL_cleanse(data.data(), data.size());
    return eVKL_OK;
}

EVKLErrorCode CVKLBSAFECryptoLibrary::Encrypt(EVKLEncryptAlg alg, TVKLEncryptParms* parms,
                                              CVKLKey* key, CVKLEntropySource* source,
                                              CVKLItem* out, CVKLItem* in, CVKLTrace* trace,
                                              CVKLHeap*) {
    if (!IsInitialized()) return eVKL_NotInitialized;
    if (alg == eEncrAlg_DES_CBC_IV8) return Des(true, parms, key, out, in, trace);
    if (alg == eEncrAlg_PKCS_RSAPublicSET) return Rsa(true, parms, key, source, out, in, trace);
    return eVKL_AlgorithmNotSupported;
}

EVKLErrorCode CVKLBSAFECryptoLibrary::Decrypt(EVKLEncryptAlg alg, TVKLEncryptParms* parms,
                                              CVKLKey* key, CVKLEntropySource* source,
                                              CVKLItem* out, CVKLItem* in, CVKLTrace* trace,
                                              CVKLHeap*) {
    if (!IsInitialized()) return eVKL_NotInitialized;
    if (alg == eEncrAlg_DES_CBC_IV8) return Des(false, parms, key, out, in, trace);
    if (alg == eEncrAlg_PKCS_RSAPrivateSET) return Rsa(false, parms, key, source, out, in, trace);
    return eVKL_AlgorithmNotSupported;
}

EVKLErrorCode CVKLBSAFECryptoLibrary::Sign(EVKLSignAlg alg, TVKLSignParms*, CVKLKey* privateKey,
                                           CVKLEntropySource*, CVKLItem* outSignature,
                                           CVKLItem* data, CVKLTrace* trace, CVKLHeap*) {
    if (!IsInitialized()) return eVKL_NotInitialized;
    if (alg != eSignAlg_MD5WithRSAEncryption && alg != eSignAlg_SHA1WithRSAEncryption) {
        return eVKL_AlgorithmNotSupported;
    }
    CVKLItem raw;
    if (outSignature == nullptr || data == nullptr || !RawKey(privateKey, &raw)) {
        return eVKL_InvalidArgument;
    }
    Pkey pkey(PrivateKey(privateKey, raw));
    DigestContext context(EVP_MD_CTX_new());
    const char* digest = alg == eSignAlg_MD5WithRSAEncryption ? "MD5" : "SHA1";
    std::vector<unsigned char> signature(pkey ? EVP_PKEY_get_size(pkey.get()) : 0);
    std::size_t length = signature.size();
    const unsigned char empty = 0;
    const bool ok = pkey && context &&
                    EVP_DigestSignInit_ex(context.get(), nullptr, digest, VKLOpenSSLContext(),
                                          nullptr, pkey.get(), nullptr) == 1 &&
                    EVP_DigestSign(context.get(), signature.data(), &length,
                                   data->GetBuffer() != nullptr ? data->GetBuffer() : &empty,
                                   data->GetLength()) == 1;
    if (!ok) return Failed(trace, SignName(alg, true), eVKL_SignFailed);
    outSignature->Init(signature.data(), static_cast<unsigned>(length));
    return eVKL_OK;
}

EVKLErrorCode CVKLBSAFECryptoLibrary::Verify(EVKLSignAlg alg, TVKLSignParms*, CVKLKey* publicKey,
                                             CVKLEntropySource*, CVKLItem* signature,
                                             CVKLItem* data, CVKLTrace* trace, CVKLHeap*) {
    if (!IsInitialized()) return eVKL_NotInitialized;
    if (alg != eSignAlg_MD5WithRSAEncryption && alg != eSignAlg_SHA1WithRSAEncryption) {
        return eVKL_AlgorithmNotSupported;
    }
    CVKLItem raw;
    if (signature == nullptr || data == nullptr || !RawKey(publicKey, &raw)) {
        return eVKL_InvalidArgument;
    }
    Pkey pkey(PublicKey(raw));
    DigestContext context(EVP_MD_CTX_new());
    const char* digest = alg == eSignAlg_MD5WithRSAEncryption ? "MD5" : "SHA1";
    const unsigned char empty = 0;
    const bool ok =
        pkey && context && signature->GetBuffer() != nullptr &&
        EVP_DigestVerifyInit_ex(context.get(), nullptr, digest, VKLOpenSSLContext(), nullptr,
                                pkey.get(), nullptr) == 1 &&
        EVP_DigestVerify(context.get(), signature->GetBuffer(), signature->GetLength(),
                         data->GetBuffer() != nullptr ? data->GetBuffer() : &empty,
                         data->GetLength()) == 1;
    if (!ok) return Failed(trace, SignName(alg, false), eVKL_VerifyFailed);
    return eVKL_OK;
}

EVKLErrorCode CVKLBSAFECryptoLibrary::Hash(EVKLHashAlg alg, TVKLHashParms*, CVKLKey*,
                                           CVKLEntropySource*, CVKLItem* outDigest,
                                           CVKLItem* data, CVKLTrace* trace, CVKLHeap*) {
    if (!IsInitialized()) return eVKL_NotInitialized;
    if (alg != eHashAlg_MD5 && alg != eHashAlg_SHA1) return eVKL_AlgorithmNotSupported;
    if (outDigest == nullptr || data == nullptr) return eVKL_InvalidArgument;
    const EVP_MD* md = alg == eHashAlg_MD5 ? m_pMd5 : m_pSha1;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    const unsigned char empty = 0;
    if (md == nullptr ||
        EVP_Digest(data->GetBuffer() != nullptr ? data->GetBuffer() : &empty, data->GetLength(),
                   digest, &length, md, nullptr) != 1) {
        return Failed(trace, alg == eHashAlg_MD5 ? "Hash::eHashAlg_MD5" : "Hash::eHashAlg_SHA1",
                      eVKL_HashFailed);
    }
    outDigest->Init(digest, length);
    return eVKL_OK;
}

EVKLErrorCode CVKLBSAFECryptoLibrary::GenerateKeys(EVKLKeyGenAlg alg, TVKLKeyGenParms* parms,
                                                   CVKLKey** outFirst, CVKLKey** outSecond,
                                                   CVKLEntropySource* source, CVKLTrace* trace,
                                                   CVKLHeap*) {
    if (!IsInitialized()) return eVKL_NotInitialized;
    if (alg != eKeyGenAlg_DES && alg != eKeyGenAlg_RSAKeyGen) return eVKL_AlgorithmNotSupported;
    if (outFirst == nullptr) return eVKL_InvalidArgument;
    if (alg == eKeyGenAlg_DES) {
        const char* name = "GenerateKeys::eKeyGenAlg_DES";
        if (source == nullptr) return Failed(trace, name, eVKL_KeyGenFailed);
        // A source that keeps giving weak keys is broken: the draws end.
        for (int draw = 0; draw < 64; ++draw) {
            unsigned char bytes[8];
            if (source->GetEntropy(bytes, sizeof bytes, trace) != eVKL_OK) break;
            if (IsWeakDesKey(bytes)) continue;
            auto* key = new CVKLBSAFEKey(eKeyType_DES);
            key->SetRawKey(bytes, sizeof bytes);
            OPENSSL_cleanse(bytes, sizeof bytes);
            *outFirst = key;
            return eVKL_OK;
        }
        return Failed(trace, name, eVKL_KeyGenFailed);
    }
    const char* name = "GenerateKeys::eKeyGenAlg_RSAKeyGen";
    if (parms == nullptr || outSecond == nullptr) return eVKL_InvalidArgument;
    if (!Reseed(source, parms->m_uModulusBits / 8, trace)) {
        return Failed(trace, name, eVKL_KeyGenFailed);
    }
    PkeyContext context(EVP_PKEY_CTX_new_from_name(VKLOpenSSLContext(), "RSA", nullptr));
    EVP_PKEY* generated = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(),
                                         static_cast<int>(parms->m_uModulusBits)) != 1 ||
        EVP_PKEY_generate(context.get(), &generated) != 1) {
        return Failed(trace, name, eVKL_KeyGenFailed);
    }
    Pkey pkey(generated);
    CVKLItem publicDer, privateDer;
    if (!Encoded(pkey.get(), false, &publicDer) || !Encoded(pkey.get(), true, &privateDer)) {
        return Failed(trace, name, eVKL_KeyGenFailed);
    }
    auto* publicKey = new CVKLBSAFEKey(eKeyType_RSAPublic);
    auto* privateKey = new CVKLBSAFEKey(eKeyType_RSAPrivate);
    publicKey->SetRawKey(publicDer.GetBuffer(), publicDer.GetLength());
    privateKey->SetRawKey(privateDer.GetBuffer(), privateDer.GetLength());
    OPENSSL_cleanse(privateDer.GetBuffer(), privateDer.GetLength());
    *outFirst = publicKey;
    *outSecond = privateKey;
    return eVKL_OK;
}

EVKLErrorCode CVKLBSAFECryptoLibrary::Pbe(bool encrypt, TVKLPBEParms* parms, CVKLItem* password,
                                          CVKLItem* out, CVKLItem* in, CVKLTrace* trace) {
    const char* name = encrypt ? "EncryptWithPassword::ePBEAlg_MD5WithDES_CBCPad"
                               : "DecryptWithPassword::ePBEAlg_MD5WithDES_CBCPad";
    const EVKLErrorCode code = encrypt ? eVKL_PBEEncryptFailed : eVKL_PBEDecryptFailed;
    if (parms == nullptr || password == nullptr || out == nullptr || in == nullptr) {
        return eVKL_InvalidArgument;
    }
    if (parms->m_uIterations > INT_MAX || password->GetLength() > INT_MAX ||
        in->GetLength() > INT_MAX - 8) {
        return Failed(trace, name, code);
    }
    // PKCS #5 counts at least one round; OpenSSL would take 0 for its own default.
    const int iterations = parms->m_uIterations == 0 ? 1 : static_cast<int>(parms->m_uIterations);
    OSSL_LIB_CTX* library = VKLOpenSSLContext();
    Algorithm algorithm(
        PKCS5_pbe_set_ex(NID_pbeWithMD5AndDES_CBC, iterations, parms->m_Salt, 8, library));
    CipherContext context(EVP_CIPHER_CTX_new());
    const char empty = 0;
    const auto* pass = password->GetBuffer() != nullptr
                           ? reinterpret_cast<const char*>(password->GetBuffer())
                           : &empty;
    const int length = static_cast<int>(in->GetLength());
    std::vector<unsigned char> result(static_cast<std::size_t>(length) + 8);
    int written = 0, last = 0;
    const unsigned char none = 0;
    const bool ok =
        algorithm && context &&
        EVP_PBE_CipherInit_ex(algorithm->algorithm, pass, static_cast<int>(password->GetLength()),
                              algorithm->parameter, context.get(), encrypt ? 1 : 0, library,
                              nullptr) == 1 &&
        EVP_CipherUpdate(context.get(), result.data(), &written,
                         in->GetBuffer() != nullptr ? in->GetBuffer() : &none, length) == 1 &&
        EVP_CipherFinal_ex(context.get(), result.data() + written, &last) == 1;
    if (!ok) {
        OPENSSL_cleanse(result.data(), result.size());
        return Failed(trace, name, code);
    }
    out->Init(result.data(), static_cast<unsigned>(written + last));
    OPENSSL_cleanse(result.data(), result.size());
    return eVKL_OK;
}

EVKLErrorCode CVKLBSAFECryptoLibrary::EncryptWithPassword(EVKLPBEAlg alg, TVKLPBEParms* parms,
                                                          CVKLItem* password, CVKLEntropySource*,
                                                          CVKLItem* out, CVKLItem* in,
                                                          CVKLTrace* trace, CVKLHeap*) {
    if (!IsInitialized()) return eVKL_NotInitialized;
    if (alg != ePBEAlg_MD5WithDES_CBCPad) return eVKL_AlgorithmNotSupported;
    return Pbe(true, parms, password, out, in, trace);
}

EVKLErrorCode CVKLBSAFECryptoLibrary::DecryptWithPassword(EVKLPBEAlg alg, TVKLPBEParms* parms,
                                                          CVKLItem* password, CVKLEntropySource*,
                                                          CVKLItem* out, CVKLItem* in,
                                                          CVKLTrace* trace, CVKLHeap*) {
    if (!IsInitialized()) return eVKL_NotInitialized;
    if (alg != ePBEAlg_MD5WithDES_CBCPad) return eVKL_AlgorithmNotSupported;
    return Pbe(false, parms, password, out, in, trace);
}

CVKLKey* CVKLBSAFECryptoLibrary::ImportKey(CVKLItem* keyBytes, CVKLTrace* trace, CVKLHeap*) {
    if (!IsInitialized()) return nullptr;
    auto* key = new CVKLBSAFEKey(eKeyType_DES);
    if (keyBytes == nullptr || key->SetRawKey(keyBytes->GetBuffer(), keyBytes->GetLength()) != 0) {
        delete key;
        VKLTraceError(trace, "CVKLBSAFECryptoLibrary::ImportKey - SetRawKey() Error");
        return nullptr;
    }
    return key;
}

EVKLErrorCode CVKLBSAFECryptoLibrary::ExportKey(CVKLKey* key, CVKLItem* out, CVKLTrace*,
                                                CVKLHeap*) {
    if (!IsInitialized()) return eVKL_NotInitialized;
    if (key == nullptr) return eVKL_InvalidArgument;
    return key->GetRawKey(out);
}
