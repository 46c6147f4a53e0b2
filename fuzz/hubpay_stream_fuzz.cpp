// A saved pipeline stage's stream as the component loads it: five fixed-width fields, and the
// same bytes saved back when the load took a whole stream.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hubpay_component.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto component = com::MakeObject<hubpay::CHubPayComponent>();
    auto stream =
        com::MakeObject<com::MemoryStream>(std::string(reinterpret_cast<const char*>(data), size));
    if (component->Load(stream.get()) != com::S_OK) return 0;
    auto saved = com::MakeObject<com::MemoryStream>();
    if (component->Save(saved.get(), true) != com::S_OK ||
        saved->bytes().size() != hubpay::kStreamSize)
        __builtin_trap();
    return 0;
}
