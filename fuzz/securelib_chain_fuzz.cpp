// Any bytes as a certificate among the test set: inserted into the stores, its chain walked
// from the stores and from a message list, and validated. None of it may crash or leak, and a
// walk never returns more than the bounded number of certificates.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "memory_stores.h"
#include "svc/cert_factory.h"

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
            certs.entries.push_back({static_cast<char*>(*cert.GetIssuerName()),
                                     memstore::Bytes(cert.GetSerialNumber()),
                                     static_cast<char*>(*cert.GetSubjectName()), "", "",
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
    if (size > 8192) return 0;
    CVKLItem der(data, static_cast<unsigned>(size));
    CVKLSETCertificate cert;
    if (cert.PutDEREncoded(&der, nullptr) != eVKL_OK) return 0;
    CVKLCertFactory* factory = CVKLCertFactory::Instance();
    memstore::CertStore certs = set.certs;
    memstore::TRStore trusted = set.trusted;
    memstore::CRLStore crls;
    memstore::BCIStore bcis;
    factory->InsertCert(&certs, &trusted, &cert, &library, nullptr, nullptr);

    CVKLOList* chain = factory->FindCertChainByIssuerNameAndSerialNumber(
        &certs, &trusted, static_cast<char*>(*cert.GetIssuerName()),
        const_cast<CVKLItem*>(cert.GetSerialNumber()), &library, nullptr, nullptr);
    if (chain != nullptr && chain->GetLength() > CVKLCertFactory::kMaxChain) std::abort();
    factory->DeleteCertList(&chain);

    TVKLCertificateList message{nullptr, static_cast<TVKLCertificate*>(cert.GetStructure())};
    chain = factory->FindCertChainBySubjectNameAndKeyUsage(
        &message, &certs, static_cast<char*>(*cert.GetSubjectName()), cert.GetKeyUsage(),
        &library, nullptr, nullptr);
    if (chain != nullptr && chain->GetLength() > CVKLCertFactory::kMaxChain + 1) std::abort();
    factory->DeleteCertList(&chain);

    for (unsigned short type : {0x8000, 0x1000, 0x0080})
        factory->ValidateCertChain(&certs, &trusted, &crls, &bcis, &cert, type, 0x80, 1, 0,
                                   &library, nullptr, nullptr, nullptr);
    factory->Destroy();
    return 0;
}
