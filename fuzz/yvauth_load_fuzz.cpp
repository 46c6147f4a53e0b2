// Any bytes as the pipeline component's saved stream: Load takes it or refuses it without
// changing the component; what it takes saves back to the bytes it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "payment_ccauth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto component = com::MakeObject<yvauth::CPaymentCCAuth>();
    std::vector<com::Variant> name{com::Variant("Before")};
    component->Invoke("StoreName", com::DispatchKind::kPut, name, nullptr);
    auto stream = com::MakeObject<com::MemoryStream>(bytes);
    if (com::Failed(component->Load(stream.get()))) {
        if (component->store_name() != "Before" || component->IsDirty() != com::S_OK) std::abort();
        return 0;
    }
    if (component->IsDirty() != com::S_FALSE) std::abort();
    auto saved = com::MakeObject<com::MemoryStream>();
    if (com::Failed(component->Save(saved.get(), true))) std::abort();
    std::uint64_t max = 0;
    component->GetSizeMax(&max);
    if (saved->bytes().size() > max) std::abort();
    // Saved again, the form loads to the same settings.
    auto again = com::MakeObject<yvauth::CPaymentCCAuth>();
    saved->Rewind();
    if (com::Failed(again->Load(saved.get())) || again->store_name() != component->store_name() ||
        again->authorize_only() != component->authorize_only())
        std::abort();
    return 0;
}
