#include "setup/workstation.h"

#include <cstring>

#include "base/engine_state.h"
#include "base/pstring.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"

namespace orlen {

namespace {
struct WorkStationModule {
    CQueue list{"WorkStation"};
    CWorkStation* local = nullptr;
    CWorkStation* current = nullptr;
    std::vector<CWorkStation*> previousStations;
    std::vector<CTransaction*> previousTransactions;
};

WorkStationModule& M() { return E().Module<WorkStationModule>(); }

}  // namespace

CWorkStation::CWorkStation() { context[0] = largeWork; }

void CWorkStation::SetCurrentBatch(CBatch* batch) {
    currentBatch = batch;
    context[2] = batch != nullptr ? batch->record : nullptr;
}

void CWorkStation::SetCurrentTransaction(CTransaction* transaction, Byte* record) {
    currentTransaction = transaction;
    context[8] = transaction != nullptr ? record : nullptr;
}

CWorkStation::~CWorkStation() {
    WorkStationModule& m = M();
    if (m.local == this) m.local = nullptr;
    if (m.current == this) m.current = nullptr;
}

void CWorkStation::GetName(Byte* out) { out[0] = 0; }

void CWorkStation::LogOff() {
    batchAttached = 0;
    selectedMerchant = this;
}

void CWorkStation::MerchantRecordChanged(Byte*) {}

void CWorkStation::TransactionChanged(CTransaction*) {}

void CWorkStation::PushCurrent() {
    lock.Lock();
    WorkStationModule& m = M();
    m.previousStations.push_back(m.current);
    m.previousTransactions.push_back(CurrentTransaction());
    m.current = this;
}

void CWorkStation::SaveRecords() {
    CSetupFile& file = SetupFile();
    if (Byte* merchant = MerchantRecord()) {
        if (Byte* kept = file.PutResource(merchant, "MerC", MerchantId(), kMerchantRecordSize,
                                          "Merchant Info")) {
            context[1] = kept;
        }
    }
    if (Byte* services = ServicesRecord()) {
        if (Byte* kept = file.PutResource(services, "SerV", ServicesId(), kServicesSettingsSize,
                                          "Service Info")) {
            context[3] = kept;
        }
    }
    if (cardRecord != nullptr) {
        if (Byte* kept = file.PutResource(cardRecord, "CarD", CardId(), kCardSettingsSize, "")) {
            cardRecord = kept;
        }
    }
    if (printerRecord != nullptr) {
        if (Byte* kept =
                file.PutResource(printerRecord, "PrtS", PrinterId(), kPrinterSettingsSize, "")) {
            printerRecord = kept;
        }
    }
}

bool CWorkStation::IsBatchOpen() const {
    return CurrentBatch() != nullptr && CurrentBatch()->IsFileOpen();
}

void CWorkStation::AttachBatch(CBatch* batch) {
    SetCurrentBatch(batch);
    if (batch != nullptr) PStrCopyMax(batchName, batch->Name(), 31);
    CWorkStation* merchant = merchantStation != nullptr ? merchantStation : this;
    merchant->MerchantRecordChanged(merchant->MerchantRecord());
}

void CWorkStation::DetachBatch(CBatch* batch) {
    if (batch == nullptr || batch != CurrentBatch()) return;
    SetCurrentBatch(nullptr);
    batchName[0] = 0;
}

CWorkStation* CWorkStation::GetMerchantStation() {
    if (selectedMerchant != nullptr) return selectedMerchant;
    if (merchantStation != nullptr) return merchantStation;
    return this;
}

void CWorkStation::ResetState() {
    ClearScratch();
    SetCurrentBatch(nullptr);
    batchName[0] = 0;
}

void CWorkStation::SetIds(std::int16_t merchant, std::int16_t services, std::int16_t card,
                          std::int16_t printer) {
    auto put = [this](int at, std::int16_t id) {
        recordIds[at] = Byte(id);
        recordIds[at + 1] = Byte(std::uint16_t(id) >> 8);
    };
    put(0, merchant);
    put(2, services);
    put(6, card);
    put(8, printer);
}

CQueue& WorkStationList() { return M().list; }

CWorkStation* FirstWorkStation() { return static_cast<CWorkStation*>(M().list.First()); }

CWorkStation* NextWorkStation(CWorkStation* station) {
    return station != nullptr ? static_cast<CWorkStation*>(station->next) : nullptr;
}

void AddWorkStation(CWorkStation* station) { M().list.Append(station); }

CWorkStation* LocalWorkStation() { return M().local; }
void SetLocalWorkStation(CWorkStation* station) { M().local = station; }
CWorkStation* CurrentWorkStation() { return M().current; }
void SetCurrentWorkStation(CWorkStation* station) { M().current = station; }

// Pops what PushCurrent kept, for the layers above that make the transaction current again.
bool PopCurrentState(CWorkStation** station, CTransaction** transaction) {
    WorkStationModule& m = M();
    if (m.previousStations.empty()) return false;
    *station = m.previousStations.back();
    *transaction = m.previousTransactions.back();
    m.previousStations.pop_back();
    m.previousTransactions.pop_back();
    m.current = *station;
    return true;
}

}  // namespace orlen
