// The kit's Cert row built from a certificate file: whatever the file holds, the row is either
// refused or holds a 28-character thumbprint and the DER it was built from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "setkit/desk_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setkit::desk::CertRow row;
    if (!setkit::desk::DescribeCertificate({data, size}, row)) return 0;
    if (row.thumbprint.size() != 28 || row.der.size() != size) std::abort();
    return 0;
}
