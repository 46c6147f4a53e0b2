// PIN pad model lists: the input is the plug-ins' 'PINp' 800, loaded as the client loads its
// models and shown on the PIN Pad page with a selection past, at and before the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hub_harness.h"
#include "setup_pages.h"
#include "startup/pin_pad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlen;
    if (size > 32767) return 0;
    ResetEngineState();
    FreePluginResources();
    const std::string models(reinterpret_cast<const char*>(data), size);
    PluginResources().LoadBytes(fuzz::Header("PINp", 800, int(size)) + models);
    CPinPad& pad = PinPad();
    pad.LoadModels();
    if (pad.modelCount != std::int16_t(size / kPinPadModelSize)) std::abort();
    for (int index : {-1, 0, int(pad.modelCount), 30000}) {
        pad.modelIndex = std::int16_t(index);
        ui::CPropertySheet sheet;
        CPINPadPage page(pad);
        sheet.AddPage(&page);
        sheet.SetActivePage(0);
        const auto& list = page.Controls()[CPINPadPage::kIdModel];
        if (int(list.items.size()) != pad.modelCount) std::abort();
        for (const auto& name : list.items)
            if (name.size() > 31) std::abort();
        if (list.value >= int(list.items.size())) std::abort();
        sheet.OnOK();
        page.Store();
    }
    FreePluginResources();
    ResetEngineState();
    return 0;
}
