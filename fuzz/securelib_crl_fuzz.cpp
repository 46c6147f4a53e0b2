// Any bytes as a revocation list and as a brand CRL identifier: decoded, checked, thumbed and
// encoded again, then used to decide on the revocation of the test cardholders. A value that
// decodes must encode back to the same bytes. None of it may crash or leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "memory_stores.h"
#include "svc/cert_factory.h"

namespace {

CVKLSETCertificate* Holder(const char* name) {
    auto* cert = new CVKLSETCertificate;
    std::string der = ReadFile(std::string(SETPKI_DIR "/") + name + ".der");
    CVKLItem item = Item(der);
    if (cert->PutDEREncoded(&item, nullptr) != eVKL_OK) std::abort();
    return cert;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CVKLBSAFECryptoLibrary library;
    static CVKLSETCertificate* holders[] = {Holder("cardholder"), Holder("cardholder2")};
    static const std::string realCRL = ReadFile(SETPKI_DIR "/cca-crl.der");
    if (size > 8192) return 0;
    CVKLCertFactory* factory = CVKLCertFactory::Instance();
    memstore::CRLStore crls;
    memstore::BCIStore bcis;
    CVKLItem der(data, static_cast<unsigned>(size)), out, thumb;

    CVKLX509CRL crl;
    if (crl.PutDEREncoded(&der, nullptr) == eVKL_OK) {
        if (crl.GetDEREncoded(&out, nullptr) != eVKL_OK || !(out == der)) std::abort();
        crl.IsValid(0, nullptr);
        crl.IsValid(1, nullptr);
        for (CVKLSETCertificate* h : holders) crl.IsPresent(h->GetIssuerName(), h->GetSerialNumber());
        if (crl.GetThumb(&library, &thumb, nullptr) != eVKL_OK || thumb.GetLength() != 20)
            std::abort();
        factory->InsertCRL(&crls, &library, &crl, nullptr, nullptr, nullptr);
    }
    CVKLItem real = Item(realCRL);
    CVKLX509CRL known;
    known.PutDEREncoded(&real, nullptr);
    factory->InsertCRL(&crls, &library, &known, nullptr, nullptr, nullptr);

    CVKLSETBCI bci;
    if (bci.PutDEREncoded(&der, nullptr) == eVKL_OK) {
        if (bci.GetDEREncoded(&out, nullptr) != eVKL_OK || !(out == der)) std::abort();
        bci.IsValid(0, nullptr);
        if (std::strlen(bci.GetBrandID()) > 40) std::abort();
        if (bci.GetThumb(&library, &thumb, nullptr) != eVKL_OK) std::abort();
        factory->InsertBCI(&bcis, &library, &bci, nullptr, nullptr);
        CVKLOList* list = factory->FindCRLsByBCI(&crls, &bci, nullptr, nullptr);
        factory->DeleteCRLList(&list);
        list = factory->FindCRLsByBCI(nullptr, &crls, &bci, nullptr, nullptr);
        factory->DeleteCRLList(&list);
        for (CVKLSETCertificate* h : holders)
            factory->ValidateCertNotInCRL(&crls, &bcis, h, nullptr, nullptr);
    }
    factory->Destroy();
    return 0;
}
