#include "batch/open_batches.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "batch/batch_list.h"
#include "host.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"
#include "win32/file_names.h"

namespace orlen {

namespace {

constexpr int kHubOpened = 22, kHubClosed = 23, kHubReopened = 28, kHubOpenFailed = 41;
constexpr std::uint32_t kSettleRequestTicks = 1800;

COpenBatch* AsOpen(CListItem* item) {
    return static_cast<COpenBatch*>(static_cast<CStoredItem*>(item));
}

// The batch window and its totals follow every change of an open batch.
void ShowChangedBatch(CStoredItem* item, std::uint32_t) {
    GetHost().ShowBatchInList(static_cast<CBatch*>(item));
    GetHost().RefreshBatchTotals();
    GetHost().OnWorkStationsSaved();
}

void ShowListedBatch(CBatch* batch, std::uint32_t) { GetHost().ShowBatchInList(batch); }

void StoreGlobalOptions() {
    SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                            "Global");
    GetHost().SaveOptions();
}

}  // namespace

BatchModule::BatchModule() = default;

BatchModule::~BatchModule() {
    while (CListItem* item = openBatches.PopFirst()) delete AsOpen(item);
    if (ownsBatchList) delete batchList;
}

BatchModule& BatchState() { return E().Module<BatchModule>(); }

std::string TransactionsFolderPath(const Byte* folderText) {
    std::string text(reinterpret_cast<const char*>(folderText + 1), folderText[0]);
    if (text.empty()) text = "/Transact/";
    std::string path;
    if (text[0] == '/' || text[0] == '\\') {
        const std::string& program = E().programFolder;
        path = (program.empty() ? std::string(".") : program) + "/" + text.substr(1);
    } else {
        path = text;
    }
    path = win32::map_file_name(path);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        std::filesystem::path built;
        for (const auto& part : std::filesystem::path(path)) {
            built /= part;
            if (!std::filesystem::exists(built, error)) ::mkdir(built.c_str(), 0700);
        }
    }
    return path;
}

COpenBatch::COpenBatch(CWorkStation* station) : CBatch(station, nullptr) {
    if (station != nullptr && station->MerchantRecord() != nullptr)
        std::memcpy(merchantRecord, station->MerchantRecord(), sizeof merchantRecord);
}

COpenBatch::~COpenBatch() = default;

void COpenBatch::CopyFrom(const CBatch* source, const Byte* merchant) {
    owner = source->owner;
    std::memcpy(record, source->record, sizeof record);
    recordNumber = source->recordNumber;
    if (merchant != nullptr) std::memcpy(merchantRecord, merchant, sizeof merchantRecord);
}

Byte COpenBatch::DecidePrivate(Byte requested) {
    const std::int16_t kind = Word(record, kBatchAgencyKind);
    if (IsModifiable(this) && ((kind != 1 && kind != 4) || IsToday())) return requested;
    return 1;
}

void AddOpenBatch(COpenBatch* batch) {
    BatchState().openBatches.Append(batch);
    GetHost().UpdateStatusDisplay(0, 1);
    GetHost().ShowBatchInList(batch);
}

void RemoveOpenBatch(COpenBatch* batch) {
    BatchState().openBatches.Remove(batch);
    CBatch* stored = nullptr;
    if (CBatchList* list = BatchList(); list != nullptr && list->loaded != 0)
        stored = list->FindByName(batch->Name());
    delete batch;
    GetHost().ShowBatchInList(stored);
    GetHost().UpdateStatusDisplay(0, 1);
}

COpenBatch* FirstBatch() {
    CListItem* first = BatchState().openBatches.First();
    return first != nullptr ? AsOpen(first) : nullptr;
}

COpenBatch* NextBatch(const COpenBatch* batch) {
    return batch->next != nullptr ? AsOpen(batch->next) : nullptr;
}

COpenBatch* FindOpenBatchForMerchant(const Byte* merchantRecord) {
    if (merchantRecord == nullptr) return nullptr;
    LockHold hold(BatchState().openBatches.lock);
    for (COpenBatch* b = FirstBatch(); b != nullptr; b = NextBatch(b)) {
        if (b->privateFlag == 0 && CBatch::IsModifiable(b) &&
            MerchantIdsEqual(b->merchantRecord, merchantRecord))
            return b;
    }
    return nullptr;
}

COpenBatch* FindBatchByName(const Byte* name) {
    LockHold hold(BatchState().openBatches.lock);
    for (COpenBatch* b = FirstBatch(); b != nullptr; b = NextBatch(b)) {
        if (PStrCompareNoCase(b->Name(), name) == 0) return b;
    }
    return nullptr;
}

COpenBatch* FindBatchByNameExact(const CBatch* batch) {
    LockHold hold(BatchState().openBatches.lock);
    for (COpenBatch* b = FirstBatch(); b != nullptr; b = NextBatch(b)) {
        if (PStrEqual(b->Name(), batch->Name(), true)) return b;
    }
    return nullptr;
}

COpenBatch* OpenBatch(CWorkStation* station, bool privately, bool clearTransactions) {
    if (station->batchName[0] == 0) return nullptr;
    if (station->IsBatchOpen()) {
        if (auto* open = dynamic_cast<COpenBatch*>(station->CurrentBatch())) return open;
    }
    COpenBatch* batch = FindOrOpenMerchantBatch(station, clearTransactions);
    if (batch == nullptr) {
        station->ResetState();
        RefreshDisplays();
        return nullptr;
    }
    station->BatchAttached();
    if (privately) batch->privateFlag = 1;
    batch->privateFlag = batch->DecidePrivate(batch->privateFlag);
    if (batch->privateFlag == 0) ShareWithMerchantStations(batch, station);
    SaveWorkStations();
    return batch;
}

COpenBatch* FindOrOpenMerchantBatch(CWorkStation* station, bool clearTransactions) {
    Byte name[32];
    PStrCopyMax(name, station->batchName, 31);
    if (name[0] == 0) return nullptr;
    COpenBatch* batch = FindBatchByName(name);
    if (batch == nullptr) {
        CBatchList* list = BatchList();
        CBatch* listed = list != nullptr ? list->FindByName(name) : nullptr;
        if (listed == nullptr) {
            HubLogEvent(name, kHubOpenFailed);
            station->ResetState();
            return nullptr;
        }
        batch = new COpenBatch(station);
        batch->CopyFrom(listed, station->MerchantRecord());
        if (!batch->OpenByName(listed->Name(), BatchState().folder.c_str(), list)) {
            delete batch;
            HubLogEvent(name, kHubOpenFailed);
            station->ResetState();
            return nullptr;
        }
        if (clearTransactions) batch->ClearTransactions();
        batch->changeCallback = ShowChangedBatch;
        AddOpenBatch(batch);
        HubLogEvent(batch->Name(), kHubReopened);
    }
    station->AttachBatch(batch);
    RefreshDisplays();
    return batch;
}

COpenBatch* OpenOrCreateStationBatch(CWorkStation* station) {
    station->ResetState();
    COpenBatch* batch = FindOpenBatchForMerchant(station->MerchantRecord());
    if (batch == nullptr) {
        BatchModule& m = BatchState();
        batch = new COpenBatch(station->GetMerchantStation());
        if (m.folder.empty() || !batch->CreateNew(m.folder.c_str(), BatchList())) {
            delete batch;
            HubLogEvent(station->batchName, kHubOpenFailed);
            return nullptr;
        }
        PStrCopyMax(m.lastOpenedName, batch->Name(), 31);
        StoreGlobalOptions();
        FmFlush(-1);
        batch->changeCallback = ShowChangedBatch;
        AddOpenBatch(batch);
        HubLogEvent(batch->Name(), kHubOpened);
        // The merchant's stations that are on line without a batch work in the new one, or a
        // station's settle and the others' transaction notices would miss it.
        for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
            if (s == station || s->active == 0 || s->CurrentBatch() != nullptr ||
                s->MerchantRecord() == nullptr || station->MerchantRecord() == nullptr ||
                !MerchantIdsEqual(s->MerchantRecord(), station->MerchantRecord()))
                continue;
            s->AttachBatch(batch);
            s->BatchAttached();
        }
    }
    station->AttachBatch(batch);
    RefreshDisplays();
    return batch;
}

void ShareWithMerchantStations(CBatch* batch, CWorkStation* station) {
    const Byte* merchant = station->MerchantRecord();
    if (merchant == nullptr) return;
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (s == station || s->MerchantRecord() == nullptr ||
            !MerchantIdsEqual(s->MerchantRecord(), merchant))
            continue;
        CBatch* current = s->CurrentBatch();
        if (current == batch) continue;
        if (current != nullptr && s->batchAttached != 0) s->BatchDetached();
        s->AttachBatch(batch);
        s->BatchAttached();
    }
}

std::int32_t DetachFromStations(CBatch* batch, bool skipMerchantAccounts) {
    std::int32_t count = 0;
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        CWorkStation* target = s;
        if (!skipMerchantAccounts && s->selectedMerchant != nullptr) target = s->selectedMerchant;
        if (target->CurrentBatch() != batch) continue;
        if (target->batchAttached != 0) target->BatchDetached();
        target->DetachBatch(batch);
        ++count;
    }
    return count;
}

std::int32_t CountStationsUsing(CBatch* batch) {
    return DetachFromStations(batch, false) + DetachFromStations(batch, true);
}

void CloseBatch(COpenBatch* batch) {
    Byte name[32];
    PStrCopyMax(name, batch->Name(), 31);
    batch->CloseFile();
    CountStationsUsing(batch);
    if (CWorkStation* local = LocalWorkStation(); local != nullptr) local->DetachBatch(batch);
    HubLogEvent(name, kHubClosed);
    RemoveOpenBatch(batch);
    RefreshDisplays();
}

void CloseAllOpenBatches() {
    while (COpenBatch* batch = FirstBatch()) {
        batch->CloseFile();
        for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
            if (s->CurrentBatch() == batch) s->SetCurrentBatch(nullptr);
        }
        BatchState().openBatches.Remove(batch);
        delete batch;
    }
}

void ReopenStationBatches() {
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (s->batchName[0] != 0) OpenBatch(s, false, true);
    }
    if (CBatchList* list = BatchList()) list->SetChangeCallback(ShowListedBatch, 0);
    GetHost().RefreshBatchView();
    GetHost().OnWorkStationsSaved();
    for (COpenBatch* b = FirstBatch(); b != nullptr; b = NextBatch(b)) {
        if (Word(b->record, kBatchSettleRequest) != 0) b->PostHubEvent(0, kSettleRequestTicks);
    }
}

void NotifyStationsOfTransaction(CWorkStation* station, CTransaction* transaction) {
    CBatch* batch = station->CurrentBatch();
    if (batch == nullptr) return;
    // A station booking on its merchant's account is named by its number only; it has the
    // transaction as its answer already.
    const std::int32_t from = transaction->Field32(txn::kStationNumber);
    CTransaction* clone = nullptr;
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (s == station || s->stationNumber == from || s->active == 0 || s->batchAttached == 0 ||
            s->CurrentBatch() != batch)
            continue;
        if (clone == nullptr) clone = transaction->Clone();
        // Bound by hand: Attach starts a new record, and the copy must keep the sale's.
        clone->workStation = s;
        clone->batch = batch;
        s->TransactionChanged(clone);
    }
    delete clone;
}

void CBatch::PostHubEvent(std::int32_t value, std::uint32_t timeoutTicks) const {
    PostHubQueueItem(GetHost().BatchEventKind(), PStrDup(Name()), 0, value, timeoutTicks, true);
}

void HubLogEvent(const Byte* name, int code) {
    Byte line[256], text[256];
    const Byte quote[] = {1, '"'};
    PStrCopy(quote, line);
    PStrAppend(line, name);
    PStrAppend(line, quote);
    LoadIndexedString(text, 1001, code);
    PStrAppend(line, text);
    CHubLog::Write(line);
}

void RefreshDisplays() {
    GetHost().RefreshBatchView();
    SaveWorkStations();
}

void FlushUnlessSettling(const char*, int file) {
    if (file >= 0) FmFlush(file);
}

void StopOnDamagedRecord() {
    BatchState().damagedRecordSeen = true;
    SetParamTextFromList(616, 1, 0, 0, 0);
    ShowAcknowledgeAlert(0);
    FmFlush(-1);
}

CBatchList* BatchList() { return BatchState().batchList; }

void SetBatchList(CBatchList* list) {
    BatchModule& m = BatchState();
    if (m.ownsBatchList && m.batchList != list) delete m.batchList;
    m.batchList = list;
    m.ownsBatchList = false;
}

bool OpenBatchIndex() {
    BatchModule& m = BatchState();
    if (m.batchList == nullptr) {
        m.batchList = new CBatchList;
        m.ownsBatchList = true;
    }
    CBatchList* list = m.batchList;
    if (list->IsOpen()) {
        list->loaded = 0;
        return list->Load();
    }
    const CWorkStation* station = CurrentWorkStation();
    if (station == nullptr) station = LocalWorkStation();
    if (station == nullptr) station = FirstWorkStation();
    const Byte* services = station != nullptr ? station->ServicesRecord() : nullptr;
    Byte folderText[256];
    if (services != nullptr) {
        PStrCopyMax(folderText, services + 161, 255);
    } else {
        LoadIndexedString(folderText, 606, 1);
    }
    m.folder = TransactionsFolderPath(folderText);
    Byte name[256];
    LoadIndexedString(name, 607, 1);
    return list->Open(name, m.folder.c_str());
}

namespace {

bool NamedBatchOpen(const Byte* name) { return FindBatchByName(name) != nullptr; }

Byte* LastOpenedName() { return BatchState().lastOpenedName; }

}  // namespace

// The batch list, below the open batches, asks them through its routines.
[[maybe_unused]] const bool g_openBatchCallsInPlace =
    (OpenBatchCalls() = {NamedBatchOpen, LastOpenedName, StopOnDamagedRecord}, true);

}  // namespace orlen
