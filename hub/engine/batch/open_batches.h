#pragma once
// The open batches the stations work in ("OpnBat"): a merchant's stations share one unless it was
// opened privately. How a station finds, opens, creates, shares and closes its batch, and the hub
// log lines and hub events these steps give.
#include <cstdint>
#include <string>

#include "base/queue.h"
#include "base/types.h"
#include "setup/batch.h"

namespace orlen {

class CWorkStation;

class COpenBatch : public CBatch {
  public:
    explicit COpenBatch(CWorkStation* station);
    ~COpenBatch() override;

    void CopyFrom(const CBatch* source, const Byte* merchant);
    Byte DecidePrivate(Byte requested);

    Byte privateFlag = 0;
    Byte merchantRecord[344] = {};
};

// The batch layer's process-wide state.
struct BatchModule {
    BatchModule();
    ~BatchModule();
    CQueue openBatches{"OpnBat"};
    Byte lastOpenedName[32] = {};
    // The transactions folder as a path ("" until the index is opened).
    std::string folder;
    bool warnedPriorDay = false;
    CBatchList* batchList = nullptr;
    bool ownsBatchList = false;
    // A load stopped at a damaged record in this run (the driver's exit code 2).
    bool damagedRecordSeen = false;
};
BatchModule& BatchState();

// The process's batch list (null until the engine makes it); a program may set its own.
CBatchList* BatchList();
void SetBatchList(CBatchList* list);
// Opens the index in the current station's transactions folder, or reloads an open one.
bool OpenBatchIndex();

// The transactions folder of a record's folder text (a Windows name): one beginning with "/" or
// "\" lies below the program folder; the folder is created owner-only when missing.
std::string TransactionsFolderPath(const Byte* folderText);

void AddOpenBatch(COpenBatch* batch);
void RemoveOpenBatch(COpenBatch* batch);
COpenBatch* FindOpenBatchForMerchant(const Byte* merchantRecord);
COpenBatch* FindBatchByName(const Byte* name);
COpenBatch* FindBatchByNameExact(const CBatch* batch);
COpenBatch* FirstBatch();
COpenBatch* NextBatch(const COpenBatch* batch);

COpenBatch* OpenBatch(CWorkStation* station, bool privately, bool clearTransactions);
COpenBatch* FindOrOpenMerchantBatch(CWorkStation* station, bool clearTransactions);
COpenBatch* OpenOrCreateStationBatch(CWorkStation* station);
void ShareWithMerchantStations(CBatch* batch, CWorkStation* station);
std::int32_t DetachFromStations(CBatch* batch, bool skipMerchantAccounts);
std::int32_t CountStationsUsing(CBatch* batch);
void CloseBatch(COpenBatch* batch);
// Closes every open batch (the end of the program).
void CloseAllOpenBatches();
void ReopenStationBatches();
void NotifyStationsOfTransaction(CWorkStation* station, CTransaction* transaction);
// The batch name in double quotes and hub text `code`, as a hub log line.
void HubLogEvent(const Byte* name, int code);
void RefreshDisplays();
void FlushUnlessSettling(const char* folderName, int file);
// The damaged-batch alert; the caller fails what it was doing.
void StopOnDamagedRecord();

}  // namespace orlen
