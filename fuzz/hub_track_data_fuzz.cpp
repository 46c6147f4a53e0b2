// Magnetic-stripe track data as a reader or a stored record hands it in, parsed by a track
// format. Input: a byte whose low two bits are the entry mode, whose bit 2 takes the format that
// fits the stored data and bit 3 the plug-ins' format of the next byte's start sentinel (else the
// next 16 bytes are the format itself); the 16 format bytes; the track slot's length byte and its
// 79 characters; then plug-in resources for primary agency 7 (card ranges, issuers, the 'GblB'
// 1000 track formats). Missing bytes are 0.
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

constexpr std::size_t kFormatSize = 16, kHead = 1 + kFormatSize + orlen::txn::kTrackSlot;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlen;
    Byte head[kHead] = {};
    std::memcpy(head, data, std::min(size, kHead));
    const std::size_t rest = size > kHead ? size - kHead : 0;
    ResetEngineState();
    FreePluginResources();
    PluginResources().LoadBytes(
        std::string(reinterpret_cast<const char*>(data) + (size - rest), rest));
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
        t.SetField16(txn::kEntryMode, static_cast<std::int16_t>(head[0] & 0x03));
        std::memcpy(t.record + txn::kTrack, head + 1 + kFormatSize, txn::kTrackSlot);
        const Byte* format = (head[0] & 0x04) ? t.StoredTrackFormat() : head + 1;
        // The plug-ins' format of the same start sentinel, when there is one, for bit 3.
        if (const Byte* listed = FindTrackFormat(head[1]); listed && (head[0] & 0x08))
            format = listed;
        Byte copy[kFormatSize];
        std::memcpy(copy, format, kFormatSize);
        t.ParseTrackData(copy);
        t.ResetEntryMode();
        SetCurrentWorkStation(nullptr);
    }
    SetupFile().Close();
    ResetEngineState();
    FreePluginResources();
    return 0;
}
