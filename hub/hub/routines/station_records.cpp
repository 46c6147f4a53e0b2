#include "routines/station_records.h"

#include "base/platform.h"
#include "base/pstring.h"
#include "batch/open_batches.h"
#include "base/types.h"
#include "routines/hub_routines.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"

namespace orlen {

namespace {

// The record ids' places in recordIds: merchant, services, options, card, printer.
struct IdSlot {
    std::uint32_t type;
    int at;
};
constexpr IdSlot kSlots[] = {{FourCC("MerC"), 0}, {FourCC("SerV"), 2}, {FourCC("Opts"), 4},
                             {FourCC("CarD"), 6}, {FourCC("PrtS"), 8}};

std::int16_t IdAt(const CWorkStation* s, int at) {
    return std::int16_t(s->recordIds[at] | (s->recordIds[at + 1] << 8));
}

}  // namespace

std::int32_t AssignStationNumber() {
    auto number = std::int32_t(TimeNow());
    for (bool used = true; used;) {
        used = false;
        for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
            if (s->stationNumber == number) {
                --number;
                used = true;
                break;
            }
        }
    }
    return number;
}

void AllocateRecords(CWorkStation* entry) {
    CSetupFile& file = SetupFile();
    for (const IdSlot& slot : kSlots) {
        if (slot.type == FourCC("Opts") || IdAt(entry, slot.at) != 0) continue;
        const std::int16_t id = FindFreeId(file, slot.type);
        entry->recordIds[slot.at] = Byte(id);
        entry->recordIds[slot.at + 1] = Byte(std::uint16_t(id) >> 8);
    }
    entry->SaveRecords();
}

void DeleteRecords(CWorkStation* entry) {
    CSetupFile& file = SetupFile();
    for (const IdSlot& slot : kSlots) {
        const std::int16_t id = IdAt(entry, slot.at);
        if (id == 0) continue;
        if (SetupFileEntry* found = file.FindEntry(slot.type, id)) file.DeleteEntry(found);
    }
    entry->context[1] = entry->context[3] = nullptr;
    entry->cardRecord = entry->printerRecord = nullptr;
}

void RemoveWorkStation(CWorkStation* entry) {
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (s->merchantStation == entry) s->merchantStation = nullptr;
        if (s->selectedMerchant == entry) s->selectedMerchant = s;
    }
    if (CurrentWorkStation() == entry) SetCurrentWorkStation(nullptr);
    WorkStationList().Remove(entry);
}

int CountMerchantUsers(CWorkStation* account) {
    int users = 0;
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (s != account && !s->IsMerchantAccount() && s->MerchantId() == account->MerchantId())
            ++users;
    }
    return users;
}

void CopyMerchantLinks(CWorkStation* entry, const CWorkStation* from) {
    entry->merchantStation = from->merchantStation;
    entry->selectedMerchant = from->selectedMerchant;
    entry->SetCurrentBatch(from->CurrentBatch());
    PStrCopyMax(entry->batchName, from->batchName, 31);
    entry->context[1] = from->context[1];
    entry->context[3] = from->context[3];
    entry->cardRecord = from->cardRecord;
    entry->printerRecord = from->printerRecord;
}

bool CloseWorkStationBatch(CWorkStation* entry) {
    if (!entry->IsBatchOpen()) return false;
    if (auto* open = dynamic_cast<COpenBatch*>(entry->CurrentBatch())) CloseBatch(open);
    entry->SetCurrentBatch(nullptr);
    SaveWorkStations();
    return true;
}

void FlushAllFiles() { FmFlush(-1); }

}  // namespace orlen
