#pragma once
// The workstation client's batch and station classes. A client batch lives at the hub: its
// transactions are kept in memory only and come from a download; nothing is written to a file.
// The client's stations answer the engine's hub-side notifications with nothing.
#include <cstdint>
#include <functional>

#include "setup/batch.h"
#include "setup/workstation.h"

namespace orlen {

// Starts one batch download from the hub (silent: the header alone, the views left as they
// are). The program sets it to its download socket; tests to a recorder. Empty: none starts.
using ClientDownloadStarter = std::function<void(bool silent)>;
void SetClientDownloadStarter(ClientDownloadStarter starter);
void StartClientDownload(bool silent);

class CClientBatch : public CBatch {
  public:
    // The batch of the station, listed by the owner (the client batch list); neither is owned.
    CClientBatch(CWorkStation* station, CBatchList* owner);

    // Nothing is written: the hub keeps the batch.
    bool RewriteTransaction(CTransaction* transaction) override;
    // Added in memory: there is no file to flush.
    CTransaction* AddTransaction(CTransaction* transaction, bool noFlush = false) override;
    // The record number becomes the transaction's sequence number, so that it counts as stored.
    bool AppendTransaction(CTransaction* transaction) override;
    // The batch's transaction of the same sequence number takes the record and the totals move
    // from the old to the new amount; null (nothing changed) when the batch has no such one.
    CTransaction* UpdateTransaction(CTransaction* transaction) override;
    // Starts the download once per object; true whether or not it could start.
    bool Load() override;
    bool NotifyOwner() override;
    // Frees the transactions; there is no file.
    void CloseFile() override;

    bool LoadStarted() const { return loadStarted_ != 0; }

  private:
    Byte loadStarted_ = 0;
};

// The client's station: its name is its address's name, or the dotted address when that is
// empty; every station is a merchant account.
class CWorkStationLink : public CWorkStation {
  public:
    void GetName(Byte* out) override;
    bool IsMerchantAccount() override { return true; }
};

}  // namespace orlen
