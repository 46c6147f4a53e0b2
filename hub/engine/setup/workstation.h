#pragma once
// One point of sale the engine serves, with its setup records, current batch and transaction,
// script work areas and lock, and the context through which scripts address items (item number =
// context x 256 + index). The host program derives its station class from it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/queue.h"
#include "base/types.h"

namespace orlen {

class CBatch;
class CTransaction;

class CWorkStation : public CListItem {
  public:
    CWorkStation();
    ~CWorkStation() override;
    CWorkStation(const CWorkStation&) = delete;
    CWorkStation& operator=(const CWorkStation&) = delete;

    // The station's name (length-prefixed); empty here, the host's class gives it.
    virtual void GetName(Byte* out);
    virtual CWorkStation* LogOn(const Byte* name);
    virtual void LogOff();
    virtual void MerchantRecordChanged(Byte* merchantRecord);
    virtual void TransactionChanged(CTransaction* transaction);
    virtual void Notify(std::intptr_t) {}
    virtual void NotifyValue(std::intptr_t) {}
    virtual void NotifyNone() {}
    virtual void NotifyPair(std::intptr_t, std::intptr_t) {}
    virtual void BatchAttached() {}
    virtual void BatchDetached() {}
    virtual void NotifyFirst() {}
    virtual void NotifySecond() {}
    virtual void NotifyThird() {}
    virtual void NotifyFourth() {}
    virtual bool IsMerchantAccount() { return false; }

    // Item access, each under the station's lock through the packet layer: a 'PacK' build into
    // the buffer (the bytes written), a 'PpcK' parse of the data (the position after the last
    // field, null when it had to stop), an item as text (through a 'PckT' table when one is
    // given), a text stored into an item (nonzero when refused).
    std::int32_t MakePacket(Byte* buffer, std::size_t capacity, int templateId);
    const Byte* ParsePacket(const Byte* data, std::size_t length, int templateId);
    void FormatItem(Byte* out, std::uint16_t item, int table);
    int StoreItem(const Byte* text, std::uint16_t item, int table);

    void PushCurrent();
    // Gives back the station and transaction PushCurrent put aside, unlocks; the now-current
    // station.
    CWorkStation* PopCurrent();
    void SaveRecords();
    bool IsBatchOpen() const;
    void AttachBatch(CBatch* batch);
    void DetachBatch(CBatch* batch);
    // The station's open batch: one no longer modifiable, or of a prior day where batches do not
    // stay open, is closed first; then the merchant's open batch, else a new one. Null when none
    // could be opened.
    CBatch* TakeBatch();
    CWorkStation* GetMerchantStation();
    void ClearScratch() { scratch[0] = scratch[1] = 0; }
    void ResetState();

    // Ids of the WorkStations record.
    std::int16_t MerchantId() const { return Id(0); }
    std::int16_t ServicesId() const { return Id(2); }
    std::int16_t CardId() const { return Id(6); }
    std::int16_t PrinterId() const { return Id(8); }
    void SetIds(std::int16_t merchant, std::int16_t services, std::int16_t card,
                std::int16_t printer);

    // The records of the item contexts: 0 the script registers (the bound connection's, else
    // the large work area), 1 merchant, 2 the current batch's record, 3 services,
    // 4 communications of the current agency, 5 the bound connection's call values, 6 the
    // current transaction's issuer, 8 the current transaction's record; null while not there.
    static constexpr int kContexts = 12;
    Byte* MerchantRecord() const { return context[1]; }
    Byte* ServicesRecord() const { return context[3]; }
    Byte* CommRecord() const { return context[4]; }
    Byte* IssuerRecord() const { return context[6]; }
    CBatch* CurrentBatch() const { return currentBatch; }
    CTransaction* CurrentTransaction() const { return currentTransaction; }
    // Context 2 follows the batch.
    void SetCurrentBatch(CBatch* batch);
    // Context 8 becomes the transaction's record.
    void SetCurrentTransaction(CTransaction* transaction, Byte* record);
    Byte* Registers() const {
        return context[0] != nullptr ? context[0] : const_cast<Byte*>(largeWork);
    }

    Byte* context[kContexts] = {};
    CBatch* currentBatch = nullptr;
    CTransaction* currentTransaction = nullptr;
    std::int32_t scratch[2] = {};
    std::int32_t stationNumber = 0;
    Byte recordIds[20] = {};
    CWorkStation* merchantStation = nullptr;
    CWorkStation* selectedMerchant = nullptr;
    Byte* cardRecord = nullptr;
    Byte* printerRecord = nullptr;
    Byte flagBytes[3] = {};
    std::int32_t optionWords[2] = {};
    Byte extraByte = 0;
    Byte batchName[32] = {};
    Byte active = 0;
    Byte batchAttached = 0;
    Byte thirdFlag = 0;
    Byte smallWork[112] = {};
    Byte largeWork[360] = {};
    CThreadLock lock;
    // IPv4 address (4 bytes) and the zero-terminated name of at most 31 characters.
    Byte identity[36] = {};

  private:
    std::int16_t Id(int at) const { return std::int16_t(recordIds[at] | (recordIds[at + 1] << 8)); }
};

// The process-wide list of stations (merchant accounts among them).
CQueue& WorkStationList();
CWorkStation* FirstWorkStation();
CWorkStation* NextWorkStation(CWorkStation* station);
void AddWorkStation(CWorkStation* station);
// The client's own station and the one the engine works for now.
CWorkStation* LocalWorkStation();
void SetLocalWorkStation(CWorkStation* station);
CWorkStation* CurrentWorkStation();
void SetCurrentWorkStation(CWorkStation* station);
// The WorkStations record ('Opts' 2, 154 bytes a station, in list order). Loading builds a
// station for every whole entry with its records; saving first gives every station its merchant
// account's records, keeps the reserved bytes each entry had and tells the host.
void LoadWorkStations();
void SyncWorkStationMerchants();
void SaveWorkStations();
CWorkStation* FirstMerchantEntry();
CWorkStation* NextMerchantEntry(CWorkStation* entry);
CWorkStation* FindMerchantEntry(std::int32_t stationNumber);

// Takes back what the last PushCurrent kept and makes that station current; false when nothing
// is kept (PopCurrent builds on it).
bool PopCurrentState(CWorkStation** station, CTransaction** transaction);

}  // namespace orlen
