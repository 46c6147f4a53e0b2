// A message in the shared reply buffer, as command 106 takes it: its wrapper decoded to a SET
// message type and named.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "certs/renderers.h"
#include "setkit/desk_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int type = setkit::desk::DecodeWrapper({data, size});
    if (type < -1 || type > 32) std::abort();
    if (certs::SetMessageName(type).empty()) std::abort();
    return 0;
}
