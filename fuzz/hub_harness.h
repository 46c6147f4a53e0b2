#pragma once
// The batch fuzz targets' engine: a program folder made once per process (removed at exit), its
// transactions folder emptied for every input, message boxes answered with their default, and
// the engine started afresh with a small plug-in (agency 7 with batch numbers from 11, a card
// range, an issuer) and its first station named "Front".
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/engine_state.h"
#include "base/pstring.h"
#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "win32/message_box.h"

namespace orlen::fuzz {

inline std::string Header(const char* type, int id, int size) {
    std::string h(44, '\0');
    h.replace(0, 4, type, 4);
    h[4] = char(id);
    h[5] = char(id >> 8);
    h[6] = char(size);
    h[7] = char(size >> 8);
    return h;
}

inline std::string Plugin() {
    std::string agency(66, '\0');
    agency[2] = 70;   // its card-range list
    agency[24] = 11;  // batch numbers from 11
    agency[30] = 99;
    agency[32] = 100;  // items per batch
    std::string ranges =
        std::string("\1\0", 2) + std::string("\7\0\5\0", 4) + "\0014\0\0\0\0\0" + "\0014\0\0\0\0\0";
    std::string issuer(24, '\0');
    issuer[20] = 2;  // voids taken without authorization
    return Header("AgcY", 7, 66) + agency + Header("Rang", 70, int(ranges.size())) + ranges +
           Header("Issu", 5, 24) + issuer;
}

inline const std::string& Folder() {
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

// The transactions folder, empty.
inline std::string Transact() {
    const std::string path = Folder() + "/Transact";
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::remove(Folder() + "/Setup.orl", ignored);
    std::filesystem::create_directory(path, ignored);
    return path;
}

inline void Write(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A started hub engine; false when the start failed.
inline bool Start() {
    ResetEngineState();
    FreePluginResources();
    PluginResources().LoadBytes(Plugin());
    E().programFolder = Folder();
    E().engineMode = 1;
    if (SetupFile().Open(SetupFilePath()) != 0 || !LoadGlobalOptions()) return false;
    SetWord(GlobalOptions(), 14, 7);
    SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                            "Global");
    LoadWorkStations();
    if (!LoadSetup()) return false;
    CWorkStation* first = FirstWorkStation();
    if (first != nullptr && first->identity[4] == 0) std::memcpy(first->identity + 4, "Front", 5);
    return true;
}

inline void Stop() {
    CloseAllOpenBatches();
    SetupFile().Close();
    ResetEngineState();
    FreePluginResources();
}

}  // namespace orlen::fuzz
