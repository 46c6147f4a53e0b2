// Any bytes as a SignedData over a fixed content, verified against the test set in the stores:
// the signer's chain found in the message or the store and validated, the attributes checked.
// None of it may crash or leak.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "memory_stores.h"
#include "svc/signed_data.h"

namespace {

struct Set {
    memstore::CertStore certs;
    memstore::TRStore trusted;
    Set() {
        CVKLBSAFECryptoLibrary library;
        for (const char* n : {"root", "bca", "gca", "cca", "mca", "pca"}) {
            std::string bytes = ReadFile(std::string(SETPKI_DIR "/") + n + ".der");
            CVKLItem der = Item(bytes);
            CVKLSETCertificate cert;
            if (cert.PutDEREncoded(&der, nullptr) != eVKL_OK) std::abort();
            CVKLItem thumb;
            cert.GetThumb(&library, &thumb, nullptr);
            CVKLHeap heap;
            certs.entries.push_back({static_cast<char*>(*cert.GetIssuerName()),
                                     memstore::Bytes(cert.GetSerialNumber()),
                                     static_cast<char*>(*cert.GetSubjectName()), "BrandX", "",
                                     cert.GetKeyUsage(), cert.GetCertificateType(),
                                     memstore::Bytes(&thumb), bytes});
            if (cert.IsRoot()) {
                CVKLItem digest;
                cert.GetDDPublicKey(&library, &digest, nullptr);
                trusted.entries.push_back({static_cast<char*>(*cert.GetIssuerName()),
                                           memstore::Bytes(cert.GetSerialNumber()),
                                           memstore::Bytes(&thumb), memstore::Bytes(&digest),
                                           memstore::Bytes(cert.GetDDNextPublicKey())});
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CVKLBSAFECryptoLibrary library;
    static const Set set;
    if (size > 16384) return 0;
    CVKLASN1EncDecOSS coder;
    coder.Init(nullptr);
    CVKLHeap heap;
    void* sd = nullptr;
    if (coder.DecodeFitted(eVKLPdu_SignedData, data, static_cast<unsigned>(size), &sd, nullptr,
                           &heap) != eVKL_OK)
        return 0;
    CVKLCertFactory* factory = CVKLCertFactory::Instance();
    memstore::CertStore certs = set.certs;
    memstore::TRStore trusted = set.trusted;
    memstore::CRLStore crls;
    memstore::BCIStore bcis;
    CVKLSignedData verifier(&library, nullptr, eHashAlg_SHA1, eSignAlg_SHA1WithRSAEncryption,
                            eProtocolSET);
    std::string content(100, '\0');
    for (int i = 0; i < 100; ++i) content[i] = static_cast<char>(i * 7 + 1);
    CVKLItem item = Item(content), carried;
    for (unsigned short type : {0x4000, 0x8000})
        verifier.VerifyOnly(sd, type, const_cast<TVKLOID*>(&VKLASN_data), &item, &certs, &crls,
                            &trusted, &bcis, factory, 0, nullptr, &heap);
    verifier.Verify(sd, 0x4000, const_cast<TVKLOID*>(&VKLASN_data), &carried, &certs, &crls,
                    &trusted, &bcis, factory, 0, nullptr, &heap);
    factory->Destroy();
    return 0;
}
