// Setup record files from outside: the input is "Setup.orl" of a fresh program folder, loaded by
// LoadSetup beside a small plug-in (agencies 1 and 7, a card range, an issuer); then the first
// station's records are read and written back, the WorkStations record is loaded and saved
// (resized when it held a partial entry) and the file is compacted.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/engine_state.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "win32/message_box.h"

namespace {

std::string Header(const char* type, int id, int size) {
    std::string h(44, '\0');
    h.replace(0, 4, type, 4);
    h[4] = char(id);
    h[5] = char(id >> 8);
    h[6] = char(size);
    h[7] = char(size >> 8);
    return h;
}

std::string Plugin() {
    std::string agency(66, '\0');
    agency[2] = 70;  // its card-range list
    std::string ranges =
        std::string("\1\0", 2) + std::string("\7\0\5\0", 4) + "\0014\0\0\0\0\0" + "\0014\0\0\0\0\0";
    std::string issuer(24, '\0');
    return Header("AgcY", 1, 66) + agency + Header("AgcY", 7, 66) + agency +
           Header("Rang", 70, int(ranges.size())) + ranges + Header("Issu", 5, 24) + issuer;
}

const std::string& Folder() {
    // Never destroyed: the exit handler that removes the folder reads it.
    static const std::string* const folder = new std::string([] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orlen-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        win32::set_message_box_handler([](const win32::MessageBoxRequest& r) {
            return win32::default_button_answer(r.style);
        });
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return pattern;
    }());
    return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlen;
    const std::string& folder = Folder();
    {
        std::ofstream out(folder + "/Setup.orl", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    ResetEngineState();
    FreePluginResources();
    PluginResources().LoadBytes(Plugin());
    E().programFolder = folder;
    E().engineMode = size > 0 && (data[0] & 1) ? 1 : 2;
    if (LoadSetup()) {
        if (CWorkStation* station = LocalWorkStation()) {
            Byte text[256];
            station->FormatItem(text, 0x0101, 0);
            station->StoreItem(text, 0x0102, 0);
            station->SaveRecords();
        }
        GetCommSettings(7);
        LoadWorkStations();
        SaveWorkStations();
        SaveSetupRecords();
    }
    SetupFile().Close();
    ResetEngineState();
    FreePluginResources();
    return 0;
}
