// Transaction records from outside (a batch file's record, a record handed in): the input's first
// 748 bytes are the record (missing bytes 0), the rest plug-in resources for primary agency 7.
// The record is repaired, normalised (its track data parsed), completed and stamped for a
// station with default setup records in a fresh program folder.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/engine_state.h"
#include "plugins/plugin_tables.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"
#include "win32/message_box.h"

namespace {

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
    const std::size_t recordBytes = std::min(size, txn::kRecordSize);
    ResetEngineState();
    FreePluginResources();
    PluginResources().LoadBytes(
        std::string(reinterpret_cast<const char*>(data) + recordBytes, size - recordBytes));
    E().programFolder = Folder();
    E().engineMode = 2;
    E().primaryAgencyNumber = 7;
    LoadNetworkPlugin();
    {
        Byte merchant[kMerchantRecordSize] = {}, services[kServicesSettingsSize] = {},
             printer[kPrinterSettingsSize] = {}, cards[kCardSettingsSize] = {};
        DefaultServicesSettings(services);
        DefaultPrinterSettings(printer);
        DefaultCardSettings(cards);
        CWorkStation station;
        station.context[1] = merchant;
        station.context[3] = services;
        station.printerRecord = printer;
        station.cardRecord = cards;
        CBatch batch;
        CTransaction t(&station, &batch);
        std::memcpy(t.record, data, recordBytes);
        std::memset(t.record + recordBytes, 0, txn::kRecordSize - recordBytes);
        t.CheckRecordFields();
        t.Normalize();
        t.CompleteEntry();
        t.StampDateTime(0);
        t.MakeCurrent();
        SetCurrentWorkStation(nullptr);
    }
    SetupFile().Close();
    ResetEngineState();
    FreePluginResources();
    return 0;
}
