// Plug-in item lists with their edit bindings: the input's first byte splits it into a 'DITL'
// resource and a 'Dedt' resource, both loaded as the plug-ins' own; the list is parsed and
// rendered twice and each position looked up. Every item and binding lies inside its resource.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hub_harness.h"
#include "pages/item_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlen;
    if (size == 0) return 0;
    const std::size_t split =
        std::size_t(data[0]) * 2 < size - 1 ? std::size_t(data[0]) * 2 : size - 1;
    const std::string list(reinterpret_cast<const char*>(data + 1), split);
    const std::string bindings(reinterpret_cast<const char*>(data + 1 + split), size - 1 - split);
    FreePluginResources();
    PluginResources().LoadBytes(fuzz::Header("DITL", 50, int(list.size())) + list +
                                fuzz::Header("Dedt", 50, int(bindings.size())) + bindings);

    // Exact-size copies, so that a read past either is caught.
    const std::vector<Byte> listCopy(list.begin(), list.end());
    const auto items = ParseItemList(listCopy.data(), listCopy.size());
    for (const ListItem& item : items)
        if (item.text.size() > 255) std::abort();
    const std::vector<Byte> bindingCopy(bindings.begin(), bindings.end());
    for (int position = 0; position <= int(items.size()) + 1; ++position)
        if (auto b = FindEditBinding(bindingCopy.data(), bindingCopy.size(), position);
            b && b->position != position)
            std::abort();

    CItemListRenderer renderer;
    for (int round = 0; round < 2; ++round) {
        renderer.Render(50, 20, {}, nullptr);
        if (renderer.Controls().items.size() > items.size()) std::abort();
        for (auto& edit : renderer.Edits()) {
            edit->Control().SetWindowText(std::string(300, 'x'));
            edit->Store();
        }
    }
    renderer.Clear();
    FreePluginResources();
    return 0;
}
