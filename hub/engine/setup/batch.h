#pragma once
// A batch: the transactions a merchant settles at once, with its 940-byte record (name, number,
// state, dates, totals) and its loaded transactions. Here the transactions live in memory only;
// the batch files come later.
#include <cstddef>
#include <cstdint>

#include "base/queue.h"
#include "base/types.h"

namespace orlen {

class CTransaction;
class CWorkStation;

inline constexpr std::size_t kBatchRecordSize = 940;

// Offsets of the batch record.
enum BatchField : std::size_t {
    kBatchSize = 4,
    kBatchVersion = 6,
    kBatchStation = 16,
    kBatchSequence = 20,
    kBatchNumber = 26,
    kBatchNextItem = 28,
    kBatchAgencyKind = 30,
    kBatchState = 32,
    kBatchInitialised = 34,
    kBatchInitials = 36,
    kBatchMerchantId = 40,
    kBatchOpenTime = 52,
    kBatchModifiedTime = 56,
    kBatchName = 336,
    kBatchDate = 396,
};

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

class CBatch : public CStoredItem {
  public:
    CBatch();
    explicit CBatch(void* owner);
    CBatch(CWorkStation* workstation, void* owner);
    ~CBatch() override;
    CBatch(const CBatch&) = delete;
    CBatch& operator=(const CBatch&) = delete;

    void InitRecord();
    // Adds an unstored transaction (an item number, a copy in the queue), else updates the
    // stored one's copy. True when it was kept.
    bool SaveTransaction(CTransaction* transaction);

    bool IsFileOpen() const { return open; }
    const Byte* Name() const { return record + kBatchName; }
    std::int16_t Number() const;
    std::int16_t State() const;
    std::int16_t NextItemNumber() const;
    void SetNextItemNumber(std::int16_t n);
    std::int32_t ItemCount() const;

    Byte folder[256] = {};
    int file = -1;
    bool open = true;  // held in memory
    Byte record[kBatchRecordSize] = {};
    CQueue transactions{"BatTranQ"};
    CTransaction* currentItem = nullptr;
    CWorkStation* workstation = nullptr;
    void* owner = nullptr;
    Byte closedMark = 0;
    Byte loaded = 1;
    ChangeCallback transactionCallback = nullptr;
    std::uint32_t transactionUserData = 0;
    std::int32_t deletedCount = 0;
    CThreadLock lock;
};

}  // namespace orlen
