// Network plug-in files: the input is read as one file, and every resource it yields is looked up
// by each look-up, 'STR#' lists string by string.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared/plugin_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orlen::PluginResourceTable table;
    table.LoadBytes({reinterpret_cast<const char*>(data), size});
    unsigned char text[256];
    unsigned char name[orlen::kPluginNameSize];
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& e = table.entry(i);
        const std::string_view type(e.type, 4);
        int got = 0;
        int id = 0;
        table.Get(type, e.id, &got);
        table.GetNth(type, static_cast<int>(i) + 1, &got, &id);
        table.Info(type, e.id, &got, name);
        if (type == "STR#")
            for (int n = 1; n <= 300 && table.IndexedString(text, e.id, n); ++n) {
            }
    }
    return 0;
}
