// The request-file processor's settings file (a person may edit it): read, saved and read again.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "zovmlt32_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = [] {
        char pattern[] = "/tmp/fuzz-zovmlt32-XXXXXX";
        return std::string(mkdtemp(pattern) ? pattern : "/tmp");
    }();
    std::ofstream(dir + "/zovmlt32.ini", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    zovmlt32::CZovmlt32Dlg dlg([](ZQREQUEST*) { return 1; }, dir, false);
    dlg.LoadSettings();
    if (zovmlt32::ValuesValid(dlg.values())) dlg.SaveSettings();
    dlg.LoadSettings();
    return 0;
}
