// Any bytes as an EnvelopedData to the test gateway, opened by each SET decryption with the
// gateway's key. None of it may crash or leak.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "svc/base64.h"
#include "svc/enveloped_data.h"

namespace {

// The PEM key file's body as DER.
CVKLKey* GatewayKey(CVKLCryptoLibrary& library) {
    std::string pem = ReadFile(SETPKI_DIR "/gateway.key"), body;
    std::size_t from = pem.find('\n') + 1, to = pem.find("-----END");
    for (char c : pem.substr(from, to - from))
        if (c != '\n' && c != '\r') body += c;
    CVKLItem text = Item(body), der;
    if (CVKLBase64::Decode(&der, &text) != eVKL_OK) std::abort();
    CVKLKey* key = library.ImportKey(&der, nullptr, nullptr);
    if (key == nullptr) std::abort();
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CVKLBSAFECryptoLibrary library;
    static std::unique_ptr<CVKLKey> key(GatewayKey(library));
    static TestEntropy entropy;
    if (size > 8192) return 0;
    CVKLASN1EncDecOSS coder;
    coder.Init(nullptr);
    CVKLHeap heap;
    void* env = nullptr;
    if (coder.DecodeFitted(eVKLPdu_EnvelopedData, data, static_cast<unsigned>(size), &env,
                           nullptr, &heap) != eVKL_OK)
        return 0;
    CVKLEnvelopedData receiver(&library, &entropy, eEncrAlg_DES_CBC_IV8,
                               eEncrAlg_PKCS_RSAPrivateSET, eHashAlg_SHA1,
                               eSignAlg_SHA1WithRSAEncryption);
    auto* type = const_cast<TVKLOID*>(&VKLASN_data);
    std::string pBytes = "\x04\x01p";
    CVKLItem t, extra, p = Item(pBytes);
    receiver.DeEnvelop(env, type, key.get(), &t, 0, nullptr, &heap);
    receiver.DeEX(env, type, type, key.get(), &t, &p, &extra, eOAEP_BC_0, 0, nullptr, &heap);
    receiver.DeEXH(env, type, type, key.get(), &t, &p, &extra, eOAEP_BC_0, 0, nullptr, &heap);
    receiver.DeEncX(env, type, type, 0, nullptr, nullptr, nullptr, key.get(), &t, &p, &extra,
                    eOAEP_BC_0, 0, 0, nullptr, &heap);
    return 0;
}
