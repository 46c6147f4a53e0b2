#include "base/buffers.h"

#include <cstdlib>
#include <cstring>

#include "base/engine_state.h"
#include "base/platform.h"

namespace orlen {

CByteBuffer::~CByteBuffer() { std::free(data); }

Byte* CByteBuffer::Reserve(std::size_t size) {
    if (data != nullptr && capacity >= size) return data;
    auto* block = static_cast<Byte*>(std::calloc(size == 0 ? 1 : size, 1));
    if (block == nullptr) {
        std::free(data);
        data = nullptr;
        length = capacity = 0;
        return nullptr;
    }
    if (data != nullptr && length != 0) std::memcpy(block, data, length);
    std::free(data);
    data = block;
    capacity = size;
    return data;
}

bool CByteBuffer::Append(const void* bytes, std::size_t n) {
    if (length + n > capacity) {
        const std::size_t kept = length;
        if (Reserve((length + n) * 2) == nullptr) return false;
        length = kept;
    }
    std::memcpy(data + length, bytes, n);
    length += n;
    return true;
}

void CByteBuffer::RemoveFront(std::size_t n) {
    if (n >= length) {
        length = 0;
        return;
    }
    std::memmove(data, data + n, length - n);
    length -= n;
}

CQueue& ConnectQueue() { return E().connectQueue; }
CQueue& TransactionResponseQueue() { return E().tranRespQueue; }
CQueue& HubQueue() { return E().hubQueue; }
CQueue& PrintQueue() { return E().printQueue; }

void PostTransactionResponse(CListItem* transaction) {
    TransactionResponseQueue().Append(transaction);
}

HubQueueItem::~HubQueueItem() {
    if (ownsData) MemFree(data);
}

void PostHubQueueItem(std::int32_t kind, void* data, std::int32_t value1, std::int32_t value2,
                      std::uint32_t timeoutTicks, bool ownsData) {
    auto* item = new HubQueueItem;
    item->kind = kind;
    item->data = data;
    item->ownsData = ownsData;
    item->value1 = value1;
    item->value2 = value2;
    item->deadline = timeoutTicks == 0 ? 0 : GetTicks() + timeoutTicks;
    HubQueue().Append(item);
}

}  // namespace orlen
