// Any bytes as encrypted or linked data: the first byte picks DeEK or DeLink. Neither may crash
// or leak; DeLink of bytes not linked to the fixed "to" fails.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "crypto/bsafe_crypto_library.h"
#include "svc/wrapped_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CVKLBSAFECryptoLibrary library;
    if (size < 1 || size > 8192) return 0;
    CVKLItem der(data + 1, static_cast<unsigned>(size - 1));
    CVKLHeap heap;
    TVKLOID type = VKLASN_data;
    CVKLItem out;
    if (data[0] & 1) {
        CVKLBSAFEKey key(eKeyType_DES);
        unsigned char raw[8] = {1, 35, 69, 103, 137, 171, 205, 239};
        key.SetRawKey(raw, 8);
        CVKLEncryptedData ek(&library, nullptr, eEncrAlg_DES_CBC_IV8);
        ek.DeEK(&type, &out, &der, &key, 0, nullptr, &heap);
    } else {
        CVKLLinkedData link(&library, nullptr, eHashAlg_SHA1, nullptr);
        CVKLItem to(reinterpret_cast<const unsigned char*>("to"), 2);
        link.DeLink(&out, &der, &to, &type, 0, nullptr, &heap);
    }
    return 0;
}
