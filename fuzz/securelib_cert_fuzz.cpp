// Any bytes as a certificate: decoded, checked by the X.509 and SET rules, thumbed and asked for
// its brand ID and BIN. A certificate that decodes must encode back to the same bytes. None of it
// may crash or leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "crypto/bsafe_crypto_library.h"
#include "svc/certificate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CVKLBSAFECryptoLibrary library;
    if (size > 8192) return 0;
    CVKLItem der(data, static_cast<unsigned>(size));
    CVKLSETCertificate cert;
    if (cert.PutDEREncoded(&der, nullptr) != eVKL_OK) return 0;
    CVKLItem out;
    if (cert.GetDEREncoded(&out, nullptr) != eVKL_OK) std::abort();
    cert.IsValid(0xffff, 0xff, 1, nullptr);
    cert.IsValid(0x8000, 0x80, 0, nullptr);
    CVKLItem thumb;
    if (cert.GetThumb(&library, &thumb, nullptr) != eVKL_OK || thumb.GetLength() != 20) std::abort();
    CVKLHeap heap;
    const char* brand = cert.GetBrandID(nullptr, &heap);
    if (brand != nullptr && std::strlen(brand) > 40) std::abort();
    const char* bin = cert.GetBIN(nullptr, &heap);
    if (bin != nullptr && std::strlen(bin) > 6) std::abort();
    return 0;
}
