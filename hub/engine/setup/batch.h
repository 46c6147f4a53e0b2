#pragma once
// A batch: the transactions a merchant settles at once, with its 940-byte record (name, number,
// state, dates, totals) and the batch file of its transaction records. The class is declared
// here, below the transaction layer, because transactions, agencies and packets read its record;
// what works on the batch file and the totals lives in batch/, above the transactions.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "base/queue.h"
#include "base/types.h"

namespace orlen {

class CAgency;
class CBatch;
class CBatchList;
class CConnection;
class CTransaction;
class CWorkStation;

inline constexpr std::size_t kBatchRecordSize = 940;
// A batch file's or index's record longer than this ends the reading as damaged.
inline constexpr std::int32_t kLongestStoredRecord = 2000;

// Offsets of the batch record; the pairs are a 32-bit count and a double amount.
enum BatchField : std::size_t {
    kBatchSize = 4,
    kBatchVersion = 6,
    kBatchChangedMark = 8,
    kBatchStation = 16,
    kBatchSequence = 20,
    kBatchSettleRequest = 24,
    kBatchNumber = 26,
    kBatchNextItem = 28,
    kBatchAgencyKind = 30,
    kBatchState = 32,
    kBatchInitialised = 34,
    kBatchInitials = 36,
    kBatchMerchantId = 40,
    kBatchOpenTime = 52,
    kBatchModifiedTime = 56,
    kBatchAllItems = 60,
    kBatchHostTotals = 72,
    kBatchSettleValue = 84,
    kBatchVolume = 96,
    kBatchByStatus = 108,
    kBatchByCardType = 216,
    kBatchName = 336,
    kBatchSubmittedSales = 368,
    kBatchSubmittedReturns = 380,
    kBatchDate = 396,
    kBatchSettleResponse = 405,
    kBatchDiscounts = 468,
    kBatchUnsettled = 548,
    kBatchCardSales = 668,
    kBatchCardReturns = 788,
    kBatchVoided = 908,
};
inline constexpr std::size_t kBatchPairSize = 12, kBatchNameSlot = 32;

enum : std::int16_t {
    kBatchStateNone = 0,
    kBatchStatePending = 1,
    kBatchStateComplete = 2,
    kBatchStateSettled = 3,
    kBatchStateDelete = 4,
    kBatchStateMustSettle = 5,
};

std::int32_t PairCount(const Byte* record, std::size_t offset);
double PairAmount(const Byte* record, std::size_t offset);
void AddToPair(Byte* record, std::size_t offset, std::int32_t n, double amount);

// How a script item of the batch (context 2, index 1 to 32) is stored: offset, width (the slot
// size of a text, the element count of an array) and item type (0 text, 2 16-bit, 3 32-bit,
// 4 amount, 9 array of count-and-amount pairs, 11 array of amounts).
struct BatchItem {
    std::uint16_t offset;
    std::uint8_t width;
    std::uint8_t type;
};
inline constexpr int kBatchItemCount = 32;
// Null outside 1 to 32.
const BatchItem* BatchItemDescriptor(int index);

// The batch window's find criteria: an open-time range, two amount ranges (all items, settle
// value), a batch-number range and a who text.
struct BatchFindCriteria {
    std::uint32_t earliest = 0, latest = 0xFFFFFFFF;
    double lowAmount = 0, highAmount = 99999.99;
    double lowSettle = 0, highSettle = 99999.99;
    std::int16_t lowNumber = 0, highNumber = 32767;
    Byte who[8] = {};  // length-prefixed
};

// The host's word at each stage of a settlement: 0 before a single-agency settlement (nonzero
// refuses it), 1 before each agency (1 cancels the whole settlement, 2 skips the agency), 2 at
// the end, 3 after each agency.
using SettleStageCallback = std::function<int(CBatch* batch, int stage)>;

class CBatch : public CStoredItem {
  public:
    CBatch();
    explicit CBatch(CBatchList* owner);
    CBatch(CWorkStation* workstation, CBatchList* owner);
    // Closes the file, freeing the transactions.
    ~CBatch() override;
    CBatch(const CBatch&) = delete;
    CBatch& operator=(const CBatch&) = delete;

    // Transactions in the batch file; every write masks the account on the way out. Failures
    // are reported through the file layer and leave the batch record, the totals and the display
    // copy as they were.
    virtual bool RewriteTransaction(CTransaction* transaction);
    virtual bool AppendTransaction(CTransaction* transaction);
    // The display copy in the queue, or null.
    virtual CTransaction* AddTransaction(CTransaction* transaction, bool noFlush = false);
    virtual CTransaction* DeleteTransaction(CTransaction* transaction);
    virtual CTransaction* UpdateTransaction(CTransaction* transaction);
    virtual CTransaction* VoidTransaction(CTransaction* transaction);
    virtual CTransaction* SaveTransaction(CTransaction* transaction);
    virtual bool Load();
    virtual void ForceApproved(CTransaction* transaction);
    virtual void ReopenSettled();
    virtual bool CompactFile(int file);
    virtual bool NotifyOwner();
    virtual void CloseFile();
    virtual bool OpenFromRecord(const CBatch* source, const char* folderName, CBatchList* owner);
    virtual bool OpenByName(const Byte* name, const char* folderName, CBatchList* owner);

    // Settles the batch with the processor networks on the connection (null: a line from the
    // host's factory for the call), agency by agency when several agencies are configured; true
    // when settled.
    bool Settle(CConnection* connection, const SettleStageCallback& stage);
    bool SettleSingleAgency(CConnection* connection, const SettleStageCallback& stage);
    bool SettleEachAgency(CConnection* connection, const SettleStageCallback& stage);

    // Record and totals.
    void InitRecord();
    void ClearTotals();
    void AddToTotals(CTransaction* transaction, std::int32_t n, double amount);
    void SubtractFromTotals(CTransaction* transaction, double amount);
    std::int32_t SubmittedCount() const;
    double SubmittedAmount() const;
    std::int32_t PendingCount() const;
    double PendingAmount() const;
    bool HasPendingItems() const { return PendingCount() > 0; }
    std::int32_t DebitCount() const;
    double DebitAmount() const;
    static bool IsModifiable(const CBatch* batch);
    // Room for one more transaction below the primary agency's items per batch; a full batch
    // raises the indexed alert first.
    static bool CanAddTransaction(const CBatch* batch);
    bool HasHostTotals(const CAgency* agency) const;
    bool NeedsSettlement() const;
    bool CanSettle() const;
    bool RefreshState();
    void StateChanged();
    void StampDate();
    bool IsToday() const;
    bool IsSameBatch(const CBatch* other) const;
    bool SameContents(const CBatch* other) const;
    bool MatchesSelectCriteria(const BatchFindCriteria& criteria) const;
    void RefreshFileDates();
    // True once per run for a batch still to be settled that was not opened today: the alert's
    // parts are then set for the caller.
    bool WarnIfNotToday();

    // Naming and numbering.
    std::int16_t NextBatchNumber();
    void BaseName(Byte* out) const;
    void NewFileName();
    void CreateName();

    // Files.
    int CreateFile(const Byte* name);
    bool CreateNew(const char* folderName, CBatchList* owner);
    bool OpenFile();
    bool RenameFile();
    // The handle to keep using: the compacted file, else the old one.
    int CompactAndReplace();

    CTransaction* ReadTransactionAt(std::int32_t offset);
    CTransaction* ReadNextTransaction();
    // The record that starts at *at in the bytes of a batch file, *at moved past it; null at the
    // end, or (damaged set) at a damaged record.
    CTransaction* TransactionFromBytes(const Byte* bytes, std::size_t length, std::size_t* at);
    void RenumberCopies();
    void ClearTransactions();
    using TransactionVisitor = CTransaction* (*)(CTransaction* transaction, void* data);
    CTransaction* ForEach(TransactionVisitor visit, void* data);
    CTransaction* FirstTransaction() const;
    CTransaction* NextTransaction(const CTransaction* transaction) const;
    CTransaction* FirstTransactionOfAgency(const CAgency* agency) const;
    CTransaction* FindBySequence(std::int16_t sequence) const;
    bool Contains(const CTransaction* transaction) const;
    // A hub event of the host's batch kind for this batch, due after the ticks.
    void PostHubEvent(std::int32_t value, std::uint32_t timeoutTicks) const;
    // The queue's copy at the record number, or null.
    CTransaction* DisplayCopyAt(std::int32_t recordNumber) const;

    bool IsFileOpen() const { return file >= 0; }
    const Byte* Name() const { return record + kBatchName; }
    std::int16_t Number() const;
    std::int16_t State() const;
    void SetState(std::int16_t state);
    std::int16_t NextItemNumber() const;
    void SetNextItemNumber(std::int16_t n);
    std::int32_t ItemCount() const;
    const char* Folder() const { return folder; }

    char folder[256] = {};
    int file = -1;
    Byte record[kBatchRecordSize] = {};
    CQueue transactions{"BatTranQ"};
    CTransaction* currentItem = nullptr;
    CWorkStation* workstation = nullptr;
    CBatchList* owner = nullptr;
    Byte closedMark = 0;
    Byte loaded = 0;
    ChangeCallback transactionCallback = nullptr;
    std::uint32_t transactionUserData = 0;
    std::int32_t deletedCount = 0;
    // Set when a load stopped at a damaged record: the file is then neither compacted nor
    // appended to in this run.
    Byte damaged = 0;
    // The stored size of the record ReadNextTransaction read last.
    std::int32_t lastReadSize = 0;
    // The file layer's result of the last transaction write that failed (0: none yet).
    int lastWriteError = 0;
    // The queue's transactions by record number.
    std::unordered_map<std::int32_t, CTransaction*> byRecordNumber;
    CThreadLock lock;
};

}  // namespace orlen
