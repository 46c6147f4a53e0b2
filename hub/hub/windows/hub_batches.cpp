#include "windows/hub_batches.h"

#include "base/platform.h"
#include "base/pstring.h"
#include "batch/batch_list.h"
#include "batch/export_layout.h"
#include "batch/open_batches.h"
#include "routines/hub_routines.h"
#include "routines/station_records.h"
#include "setup/batch.h"
#include "setup/workstation.h"
#include "win32/message_box.h"

namespace orlen {

namespace {

constexpr const char* kCaption = "Orlenta*Hub";

std::string Text(const Byte* pstr) { return std::string(reinterpret_cast<const char*>(pstr + 1), pstr[0]); }

CWorkStation* Owner(const CBatch* batch) { return FindWorkStationById(PairCount(batch->record, kBatchStation)); }

bool InBatchList(const CBatch* batch) {
    CBatchList* list = BatchList();
    if (list == nullptr) return false;
    for (CBatch* b = list->First(); b != nullptr; b = list->Next(b))
        if (b == batch) return true;
    return false;
}

// What the export borrows of the default workstation, given back afterwards.
struct StationLinks {
    explicit StationLinks(CWorkStation* s)
        : station(s), merchant(s->context[1]), services(s->context[3]), card(s->cardRecord),
          printer(s->printerRecord), merchantStation(s->merchantStation),
          selectedMerchant(s->selectedMerchant), batch(s->CurrentBatch()) {
        PStrCopyMax(batchName, s->batchName, 31);
    }
    ~StationLinks() {
        RestoreLinks();
        station->SetCurrentBatch(batch);
        PStrCopyMax(station->batchName, batchName, 31);
    }
    // The records and merchant links, before anything saves the workstation list.
    void RestoreLinks() {
        station->context[1] = merchant;
        station->context[3] = services;
        station->cardRecord = card;
        station->printerRecord = printer;
        station->merchantStation = merchantStation;
        station->selectedMerchant = selectedMerchant;
    }
    CWorkStation* station;
    Byte *merchant, *services, *card, *printer;
    CWorkStation *merchantStation, *selectedMerchant;
    CBatch* batch;
    Byte batchName[32] = {};
};

}  // namespace

CChooseWorkStationDlg::CChooseWorkStationDlg(const CBatch* batch) {
    CWorkStation* owner = batch != nullptr ? Owner(batch) : nullptr;
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (s == LocalWorkStation() || s->IsMerchantAccount() || s->IsBatchOpen()) continue;
        if (!SeesBatchesOf(s, owner)) continue;
        Byte name[64] = {};
        s->GetName(name);
        rows.push_back({Text(name), s});
    }
    if (!rows.empty()) selected = 0;
}

CWorkStation* CChooseWorkStationDlg::Chosen() const {
    return selected >= 0 && std::size_t(selected) < rows.size() ? rows[std::size_t(selected)].entry : nullptr;
}

COpenBatch* OpenBatchForWorkStation(const CBatch* batch, const ChooseWorkStationRun& run) {
    if (batch == nullptr || !run) return nullptr;
    CChooseWorkStationDlg dialog(batch);
    if (!run(dialog) || dialog.Chosen() == nullptr) return nullptr;
    CWorkStation* station = dialog.Chosen();
    PStrCopyMax(station->batchName, batch->Name(), 31);
    COpenBatch* open = OpenBatch(station, false, false);
    if (open != nullptr) open->closedMark = 1;
    return open;
}

bool ExportHubBatch(const CBatch* batch) {
    if (batch == nullptr) return false;
    // A hub whose stations all came from its setup file has no default station: a stand-in
    // serves, as it does for the modem search.
    CWorkStation standIn;
    CWorkStation* local = LocalWorkStation() != nullptr ? LocalWorkStation() : &standIn;
    StationLinks kept(local);
    if (CWorkStation* owner = Owner(batch); owner != nullptr && owner != local) CopyMerchantLinks(local, owner);
    COpenBatch* open = FindBatchByName(batch->Name());
    bool openedHere = false;
    if (open == nullptr) {
        local->SetCurrentBatch(nullptr);
        PStrCopyMax(local->batchName, batch->Name(), 31);
        open = OpenBatch(local, true, false);
        openedHere = open != nullptr;
    }
    if (open == nullptr) return false;
    local->SetCurrentBatch(open);
    const bool written = ExportBatchToText(local);
    kept.RestoreLinks();
    if (openedHere) CloseWorkStationBatch(local);
    return written;
}

int IndexedBatchCount() {
    CBatchList* list = BatchList();
    std::int32_t length = 0;
    if (list == nullptr || !list->IsOpen() || FmGetEOF(list->indexFile, &length) != 0) return 0;
    return int(length / std::int32_t(kBatchRecordSize));
}

bool IsLiveBatch(const CBatch* batch) {
    if (batch == nullptr) return false;
    for (COpenBatch* b = FirstBatch(); b != nullptr; b = NextBatch(b))
        if (b == batch) return true;
    return InBatchList(batch);
}

CBatch* ListedBatchFor(CBatch* batch) {
    if (batch == nullptr) return nullptr;
    if (InBatchList(batch)) return batch;
    CBatchList* list = BatchList();
    return list != nullptr && list->IsOpen() ? list->FindByName(batch->Name()) : nullptr;
}

void HubBatchSource::OpenIndex() {
    OpenBatchIndex();
    if (CBatchList* list = BatchList()) ++list->inUse;
}

void HubBatchSource::CloseIndex() {
    CBatchList* list = BatchList();
    if (list == nullptr) return;
    if (list->inUse > 0) --list->inUse;
    list->Clear();
}

bool HubBatchSource::IsOpen(ListedBatch batch) { return FindBatchByName(AsBatch(batch)->Name()) != nullptr; }

bool HubBatchSource::Open(ListedBatch batch) { return OpenBatchForWorkStation(AsBatch(batch), choose) != nullptr; }

std::string HubBatchSource::WorkStationName(std::int32_t id) {
    CWorkStation* station = FindWorkStationById(id);
    if (station == nullptr) return {};
    Byte name[64] = {};
    station->GetName(name);
    return Text(name);
}

bool HubBatchSource::Ask(const std::string& text) {
    return win32::message_box(0, text, kCaption, win32::kMbOkCancel) == win32::kIdOk;
}

void HubBatchSource::Tell(const std::string& text, const std::string& caption, bool warning) {
    win32::message_box(0, text, caption, warning ? win32::kMbIconWarning : win32::kMbOk);
}

CWorkStation* HubBatchSource::ReportStation() { return LocalWorkStation(); }

}  // namespace orlen
