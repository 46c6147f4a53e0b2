#pragma once
// The connection's growable byte buffer and the process-wide queues through which the engine
// hands finished work to the host program, which drains them.
#include <cstddef>
#include <cstdint>

#include "base/queue.h"
#include "base/types.h"

namespace orlen {

class CTransaction;

class CByteBuffer : public CListItem {
  public:
    CByteBuffer() = default;
    ~CByteBuffer() override;
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // At least size bytes: a smaller block is freed and a new one taken. Null on failure, with
    // length and capacity 0. The length is kept when the block is kept.
    Byte* Reserve(std::size_t size);
    // False when the block could not grow (nothing appended).
    bool Append(const void* bytes, std::size_t n);
    void RemoveFront(std::size_t n);
    void Clear() { length = 0; }

    Byte* data = nullptr;
    std::size_t length = 0;
    std::size_t capacity = 0;
};

class HubQueueItem : public CListItem {
  public:
    ~HubQueueItem() override;

    std::int32_t kind = 0;
    void* data = nullptr;
    // Set when data is a block of MemAlloc's that goes with an item destroyed before it is taken
    // (a batch's name in an event still queued at shutdown); the taker clears it.
    bool ownsData = false;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::uint32_t deadline = 0;  // ticks; 0 when no time-out was given
};

// The queues themselves are engine state ("Connect", "TranResp", "HubQ", "PrintQ").
CQueue& ConnectQueue();
CQueue& TransactionResponseQueue();
CQueue& HubQueue();
CQueue& PrintQueue();

// The queue takes the item (a finished transaction).
void PostTransactionResponse(CListItem* transaction);
// A copy of an approved transaction goes to "PrintQ" when its station's printer settings have
// printing on.
void QueuePrintCopy(CTransaction* transaction);
void PostHubQueueItem(std::int32_t kind, void* data, std::int32_t value1, std::int32_t value2,
                      std::uint32_t timeoutTicks, bool ownsData = false);

}  // namespace orlen
