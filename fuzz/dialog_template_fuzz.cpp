// A library's bytes as the resource reader meets them: any bytes give a module or none, and
// every template it gives is well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "win32/resource_module.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto module = win32::ResourceModule::from_library(bytes, &error);
    if (module == nullptr) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (unsigned id = 0; id < 0x10000; id += 1 + id / 64) {
        const win32::DialogTemplate* t = module->dialog(id);
        if (t == nullptr) continue;
        if (t->id != id || t->cx <= 0 || t->cy <= 0) std::abort();
        for (const auto& c : t->controls)
            if (c.x < 0 || c.cx < 0 || win32::dialog_kind_name(c.kind) == nullptr) std::abort();
    }
    return 0;
}
