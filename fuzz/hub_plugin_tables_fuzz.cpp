// The engine's tables from network plug-ins: a 16-bit little-endian primary agency number, then
// a plug-in file. The primary agency is checked, the card-range table built and searched, the
// agencies loaded and their card types assigned, issuers loaded and the card settings
// reconciled with them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "agency/agency.h"
#include "base/engine_state.h"
#include "base/pstring.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "shared/plugin_file.h"
#include "win32/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlen;
    static const bool quiet = [] {
        win32::set_message_box_handler([](const win32::MessageBoxRequest& r) {
            return win32::default_button_answer(r.style);
        });
        return true;
    }();
    (void)quiet;
    if (size < 2) return 0;
    ResetEngineState();
    FreePluginResources();
    PluginResources().LoadBytes(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    E().primaryAgencyNumber = std::int16_t(data[0] | (data[1] << 8));
    if (LoadNetworkPlugin()) {
        for (const char* account : {"4111111111111111", "5500000000000004", "", "9", "000000"}) {
            Byte text[32];
            CStrToPStr(account, text);
            if (const CardRange* range = FindCardRange(text)) LoadIssuer(range->issuer);
        }
        int n = 0;
        for (CAgency* a = NextAgencyWithWork(nullptr, 1); a != nullptr && n < 100;
             a = NextAgencyWithWork(a, 1), ++n) {
        }
        Byte name[256];
        GetCurrentAgencyName(name);
        GetIssuerName(5, name);
        GetCardSettings(210);
    }
    ResetEngineState();
    FreePluginResources();
    return 0;
}
