#include <cstring>

#include "base/engine_state.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "shared/plugin_file.h"
#include "shared/program_strings.h"

namespace orlen {

void LoadIndexedString(Byte* out, int listId, int index) {
    out[0] = 0;
    if (index <= 0) return;
    if (GetIndexedPluginString(out, listId, index)) return;
    const std::string text = ProgramString(unsigned(listId + index - 1));
    const std::size_t n = text.size() < 255 ? text.size() : 255;
    std::memcpy(out + 1, text.data(), n);
    out[0] = Byte(n);
}

void SetParamTextFromList(int listId, int i1, int i2, int i3, int i4) {
    const int entries[4] = {i1, i2, i3, i4};
    auto& kept = E().paramText;
    for (int i = 0; i < 4; ++i) LoadIndexedString(kept[std::size_t(i)].data(), listId, entries[i]);
}

}  // namespace orlen
