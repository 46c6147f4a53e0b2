// Key bytes and SET OAEP blocks from outside: any bytes import as a key; as a public key they
// verify no signature, as a private key they decrypt nothing, and as a block they decrypt under
// a real private key only when their layout holds. None of it may crash or leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "crypto/bsafe_crypto_library.h"

namespace {

class CountingEntropy : public CVKLEntropySource {
public:
    EVKLErrorCode GetEntropy(unsigned char* buffer, unsigned length, CVKLTrace*) override {
        for (unsigned i = 0; i < length; ++i) buffer[i] = static_cast<unsigned char>(m_next++ * 131);
        return eVKL_OK;
    }

private:
    unsigned m_next = 1;
};

struct Fixture {
    CVKLBSAFECryptoLibrary library;
    CountingEntropy entropy;
    std::unique_ptr<CVKLKey> publicKey, privateKey;
    Fixture() {
        CVKLHeap heap;
        TVKLKeyGenParms parms{1024};
        CVKLKey* first = nullptr;
        CVKLKey* second = nullptr;
        if (library.GenerateKeys(eKeyGenAlg_RSAKeyGen, &parms, &first, &second, &entropy, nullptr,
                                 &heap) != eVKL_OK) {
            std::abort();
        }
        publicKey.reset(first);
        privateKey.reset(second);
    }
};

bool OneOf(EVKLErrorCode result, EVKLErrorCode a, EVKLErrorCode b) {
    return result == a || result == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    if (size > 1 << 14) return 0;
    CVKLHeap heap;
    CVKLItem bytes(data, static_cast<unsigned>(size));
    std::unique_ptr<CVKLKey> key(fixture.library.ImportKey(&bytes, nullptr, &heap));
    if (!key) std::abort();

    unsigned char signatureBytes[128];
    std::memset(signatureBytes, 0x5A, sizeof signatureBytes);
    CVKLItem signature(signatureBytes, sizeof signatureBytes);
    CVKLItem message(reinterpret_cast<const unsigned char*>("order"), 5);
    TVKLSignParms sign{1024};
    if (fixture.library.Verify(eSignAlg_SHA1WithRSAEncryption, &sign, key.get(), nullptr,
                               &signature, &message, nullptr, &heap) != eVKL_VerifyFailed) {
        std::abort();
    }
    // The input as a signature under the real key.
    if (fixture.library.Verify(eSignAlg_MD5WithRSAEncryption, &sign, fixture.publicKey.get(),
                               nullptr, &bytes, &message, nullptr, &heap) != eVKL_VerifyFailed) {
        std::abort();
    }

    TVKLEncryptParms parms{{}, 1024};
    CVKLItem out;
    const EVKLErrorCode asKey =
        fixture.library.Decrypt(eEncrAlg_PKCS_RSAPrivateSET, &parms, key.get(), &fixture.entropy,
                                &out, &signature, nullptr, &heap);
    if (!OneOf(asKey, eVKL_DecryptFailed, eVKL_OK)) std::abort();
    const EVKLErrorCode asBlock =
        fixture.library.Decrypt(eEncrAlg_PKCS_RSAPrivateSET, &parms, fixture.privateKey.get(),
                                &fixture.entropy, &out, &bytes, nullptr, &heap);
    if (!OneOf(asBlock, eVKL_DecryptFailed, eVKL_OK)) std::abort();
    if (asBlock == eVKL_OK && out.GetLength() != 103) std::abort();
    return 0;
}
