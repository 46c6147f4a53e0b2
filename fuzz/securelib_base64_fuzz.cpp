// Base64 text from outside: a decode either refuses and leaves its output alone, or gives bytes
// that encode back to text which decodes to the same bytes. Any bytes encode and decode back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "svc/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    CVKLItem in(data, static_cast<unsigned>(size));
    CVKLItem out(reinterpret_cast<const unsigned char*>("kept"), 4);
    const EVKLErrorCode result = CVKLBase64::Decode(&out, &in);
    if (result == eVKL_InvalidArgument) {
        if (out.GetLength() != 4 || std::memcmp(out.GetBuffer(), "kept", 4) != 0) std::abort();
    } else if (result == eVKL_OK) {
        CVKLItem text, again;
        if (CVKLBase64::Encode(&text, &out) != eVKL_OK) std::abort();
        if (CVKLBase64::Decode(&again, &text) != eVKL_OK || !(again == out)) std::abort();
    } else {
        std::abort();
    }
    CVKLItem text, back;
    if (CVKLBase64::Encode(&text, &in) != eVKL_OK || text.GetLength() != (size + 2) / 3 * 4) {
        std::abort();
    }
    if (CVKLBase64::Decode(&back, &text) != eVKL_OK || !(back == in)) std::abort();
    return 0;
}
