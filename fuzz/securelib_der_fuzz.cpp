// Any bytes as any PDU of the SET module: the first byte picks the PDU, the rest is decoded
// strictly. What decodes must encode again, copy, and compare equal to its copy; the encoding of
// a value decodes to an equal value. None of it may crash or leak.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "asn1/asn1_coder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    int pdu = 1 + data[0] % kVKLPduCount;
    CVKLASN1EncDecOSS coder;
    if (coder.Init(nullptr) != eVKL_OK) std::abort();
    CVKLHeap heap;
    void* value = nullptr;
    std::vector<unsigned char> bytes(data + 1, data + size);
    if (coder.Decode(&pdu, bytes.data(), static_cast<unsigned>(bytes.size()), &value, 0, nullptr,
                     &heap) != eVKL_OK)
        return 0;
    CVKLItem der;
    if (coder.Encode(pdu, value, &der, nullptr, nullptr) != eVKL_OK) std::abort();
    void* copy = nullptr;
    if (coder.Copy(pdu, value, &copy, 0, nullptr, &heap) != eVKL_OK) std::abort();
    if (!coder.IsEqual(pdu, value, copy, nullptr, nullptr)) std::abort();
    void* again = nullptr;
    if (coder.Decode(&pdu, &der, &again, 0, nullptr, &heap) != eVKL_OK) std::abort();
    if (!coder.IsEqual(pdu, value, again, nullptr, nullptr)) std::abort();
    return 0;
}
