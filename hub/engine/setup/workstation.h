#pragma once
// One point of sale the engine serves, with its setup records, current batch and transaction,
// script work areas and lock, and the context through which scripts address items (item number =
// context x 256 + index). The host program derives its station class from it.
#include <cstdint>
#include <vector>

#include "base/queue.h"
#include "base/types.h"

namespace orlen {

class CBatch;
class CTransaction;

// Item contexts.
enum ItemContext {
    kContextRegisters = 0,
    kContextMerchant = 1,
    kContextBatch = 2,
    kContextServices = 3,
    kContextComm = 4,
    kContextCall = 5,
    kContextIssuer = 6,
    kContextTransaction = 8,
    kItemContexts = 9,
};

// Contexts 1, 3, 4 and 6 hold these until their records are loaded: not null, and never a
// record.
bool IsContextMarker(const void* context);

class CWorkStation : public CListItem {
  public:
    CWorkStation();
    ~CWorkStation() override;
    CWorkStation(const CWorkStation&) = delete;
    CWorkStation& operator=(const CWorkStation&) = delete;

    // The station's name (length-prefixed); empty here, the host's class gives it.
    virtual void GetName(Byte* out);
    virtual CWorkStation* SelectMerchant(const Byte* name);
    virtual void ResetMerchant();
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

    void PushCurrent();
    // Gives back the station and transaction PushCurrent put aside, unlocks; the now-current
    // station.
    CWorkStation* PopCurrent();
    void SaveRecords();
    bool IsBatchOpen() const;
    void AttachBatch(CBatch* batch);
    void DetachBatch(CBatch* batch);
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

    Byte* MerchantRecord() const { return Record(kContextMerchant); }
    Byte* ServicesRecord() const { return Record(kContextServices); }
    Byte* CommRecord() const { return Record(kContextComm); }
    Byte* IssuerRecord() const { return Record(kContextIssuer); }
    CBatch* CurrentBatch() const { return static_cast<CBatch*>(context[kContextBatch]); }
    CTransaction* CurrentTransaction() const {
        return static_cast<CTransaction*>(context[kContextTransaction]);
    }
    void SetCurrentBatch(CBatch* batch) { context[kContextBatch] = batch; }
    void SetCurrentTransaction(CTransaction* t) { context[kContextTransaction] = t; }
    // Context 0: the bound connection's registers, else the station's large work area.
    Byte* Registers() const;

    void* context[kItemContexts] = {};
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
    std::int16_t Id(int at) const {
        return std::int16_t(recordIds[at] | (recordIds[at + 1] << 8));
    }
    Byte* Record(int c) const {
        return IsContextMarker(context[c]) ? nullptr : static_cast<Byte*>(context[c]);
    }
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
// Takes back what the last PushCurrent kept and makes that station current; false when nothing
// is kept (PopCurrent builds on it).
bool PopCurrentState(CWorkStation** station, CTransaction** transaction);

}  // namespace orlen
