#include <algorithm>
#include <cstring>
#include <vector>

#include "base/pstring.h"
#include "host.h"
#include "setup/records.h"
#include "setup/workstation.h"

namespace orlen {

namespace {

// Offsets of a WorkStations entry.
enum : std::size_t {
    kEntryNumber = 8,
    kEntryMerchantNumber = 12,
    kEntryIds = 28,
    kEntryAddress = 68,
    kEntryName = 72,
    kEntryFlags = 104,
    kEntryOption1 = 113,
    kEntryOption2 = 117,
    kEntryExtra = 121,
    kEntryBatchName = 122,
};

void CopyInto(Byte*& own, const Byte* from, std::size_t size, bool* changed) {
    if (own == nullptr || from == nullptr || own == from) return;
    if (changed != nullptr && std::memcmp(own, from, size) != 0) *changed = true;
    std::memcpy(own, from, size);
}

}  // namespace

CWorkStation* FirstMerchantEntry() {
    CWorkStation* entry = FirstWorkStation();
    while (entry != nullptr && !entry->IsMerchantAccount()) entry = NextWorkStation(entry);
    return entry;
}

CWorkStation* NextMerchantEntry(CWorkStation* entry) {
    do {
        entry = NextWorkStation(entry);
    } while (entry != nullptr && !entry->IsMerchantAccount());
    return entry;
}

CWorkStation* FindMerchantEntry(std::int32_t stationNumber) {
    for (CWorkStation* e = FirstMerchantEntry(); e != nullptr; e = NextMerchantEntry(e)) {
        if (e->MerchantId() == stationNumber) return e;
    }
    return nullptr;
}

void LoadWorkStations() {
    std::int32_t size = 0;
    const Byte* record = GetWorkStationsRecord(&size);
    if (record == nullptr) return;
    // The stations are made before any record is looked up: a getter that creates a record
    // may move the WorkStations record's block.
    const std::vector<Byte> entries(record, record + size);
    const std::int32_t count = size / kWorkStationEntrySize;
    std::vector<std::pair<CWorkStation*, std::int32_t>> made;
    for (std::int32_t i = 0; i < count; ++i) {
        const Byte* e = entries.data() + std::size_t(i) * kWorkStationEntrySize;
        CWorkStation* station = GetHost().MakeWorkStation();
        if (station == nullptr) station = new CWorkStation;
        station->stationNumber = Long(e, kEntryNumber);
        std::memcpy(station->recordIds, e + kEntryIds, sizeof station->recordIds);
        std::memcpy(station->identity, e + kEntryAddress, 4);
        std::memcpy(station->identity + 4, e + kEntryName, 31);
        station->identity[35] = 0;
        std::memcpy(station->flagBytes, e + kEntryFlags, 3);
        station->optionWords[0] = Long(e, kEntryOption1);
        station->optionWords[1] = Long(e, kEntryOption2);
        station->extraByte = e[kEntryExtra];
        PStrCopyMax(station->batchName, e + kEntryBatchName, 31);
        made.emplace_back(station, Long(e, kEntryMerchantNumber));
    }
    for (auto& [station, merchantNumber] : made) {
        if (station->MerchantId() != 0)
            station->context[1] = GetMerchantRecord(station->MerchantId());
        if (station->ServicesId() != 0) {
            station->context[3] = GetServicesSettings(station->ServicesId());
        }
        if (station->CardId() != 0) station->cardRecord = GetCardSettings(station->CardId());
        if (station->PrinterId() != 0) {
            station->printerRecord = GetPrinterSettings(station->PrinterId());
        }
        for (auto& [other, ignored] : made) {
            if (other != station && other->stationNumber == merchantNumber) {
                station->merchantStation = other;
            }
        }
        AddWorkStation(station);
    }
    SyncWorkStationMerchants();
}

void SyncWorkStationMerchants() {
    for (CWorkStation* entry = FirstWorkStation(); entry != nullptr;
         entry = NextWorkStation(entry)) {
        if (entry->IsMerchantAccount()) continue;
        CWorkStation* account = nullptr;
        for (CWorkStation* a = FirstMerchantEntry(); a != nullptr; a = NextMerchantEntry(a)) {
            if (a != entry && a->MerchantId() == entry->MerchantId()) {
                account = a;
                break;
            }
        }
        if (account == nullptr) continue;
        bool changed = false;
        CopyInto(entry->context[1], account->MerchantRecord(), kMerchantRecordSize, &changed);
        // The printer settings as the account keeps them, with the one byte after them.
        CopyInto(entry->printerRecord, account->printerRecord, kPrinterSettingsSize - 1, nullptr);
        CopyInto(entry->cardRecord, account->cardRecord, kCardSettingsSize, nullptr);
        if (entry->selectedMerchant == entry->merchantStation) entry->selectedMerchant = account;
        entry->merchantStation = account;
        if (changed) entry->MerchantRecordChanged(entry->MerchantRecord());
    }
}

void SaveWorkStations() {
    SyncWorkStationMerchants();
    std::int32_t oldSize = 0;
    const Byte* old = GetWorkStationsRecord(&oldSize);
    const std::size_t count = std::size_t(WorkStationList().Count());
    std::vector<Byte> record(count * kWorkStationEntrySize, 0);
    if (old != nullptr)
        std::memcpy(record.data(), old, std::min(record.size(), std::size_t(oldSize)));
    std::size_t i = 0;
    for (CWorkStation* s = FirstWorkStation(); s != nullptr && i < count;
         s = NextWorkStation(s), ++i) {
        Byte* e = record.data() + i * kWorkStationEntrySize;
        SetLong(e, kEntryNumber, s->stationNumber);
        SetLong(
            e, kEntryMerchantNumber,
            s->merchantStation != nullptr ? s->merchantStation->stationNumber : s->stationNumber);
        std::memcpy(e + kEntryIds, s->recordIds, sizeof s->recordIds);
        std::memcpy(e + kEntryAddress, s->identity, 4);
        std::memset(e + kEntryName, 0, 32);
        std::memcpy(e + kEntryName, s->identity + 4,
                    strnlen(reinterpret_cast<const char*>(s->identity + 4), 31));
        std::memcpy(e + kEntryFlags, s->flagBytes, 3);
        SetLong(e, kEntryOption1, s->optionWords[0]);
        SetLong(e, kEntryOption2, s->optionWords[1]);
        e[kEntryExtra] = s->extraByte;
        std::memset(e + kEntryBatchName, 0, 32);
        PStrCopyMax(e + kEntryBatchName, s->batchName, 31);
    }
    PutWorkStationsRecord(record.data(), std::int32_t(record.size()));
    GetHost().OnWorkStationsSaved();
}

}  // namespace orlen
