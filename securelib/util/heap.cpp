#include "util/heap.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::uint64_t kMaxCapacity = std::numeric_limits<std::uint32_t>::max();

unsigned Alignment(unsigned n) { return n >= 8 ? 8 : (n >= 4 ? 4 : 2); }

}  // namespace

CVKLHeap::CVKLHeap(unsigned size) {
    if (std::uint64_t{size} + 8 <= kMaxCapacity) m_pFirst = NewChunk(size + 8);
}

CVKLHeap::~CVKLHeap() { Destroy(); }

CVKLHeap::TChunk* CVKLHeap::NewChunk(unsigned capacity) {
    void* memory = std::malloc(sizeof(TChunk) + capacity);
    if (memory == nullptr) return nullptr;
    auto* chunk = static_cast<TChunk*>(memory);
    chunk->m_pNext = nullptr;
    chunk->m_pFree = reinterpret_cast<unsigned char*>(chunk + 1);
    chunk->m_uCapacity = capacity;
    return chunk;
}

void CVKLHeap::Destroy() {
    while (m_pFirst != nullptr) {
        TChunk* next = m_pFirst->m_pNext;
        std::free(m_pFirst);
        m_pFirst = next;
    }
}

double* CVKLHeap::MemAlloc(unsigned n) { return Carve(n, true); }

double* CVKLHeap::MemAllocUnfilled(unsigned n) { return Carve(n, false); }

double* CVKLHeap::Carve(unsigned n, bool fill) {
    const unsigned align = Alignment(n);
    // The sums are taken in 64 bits: in 32 they wrap and a huge request would fit a small chunk.
    if (std::uint64_t{n} + 8 > kMaxCapacity) return nullptr;
    for (int round = 0; round < 2; ++round) {
        for (TChunk* chunk = m_pFirst; chunk != nullptr; chunk = chunk->m_pNext) {
            const auto start = reinterpret_cast<std::uintptr_t>(chunk + 1);
            const auto free = reinterpret_cast<std::uintptr_t>(chunk->m_pFree);
            const std::uintptr_t aligned = (free + align - 1) & ~std::uintptr_t{align - 1};
            if (aligned + n <= start + chunk->m_uCapacity) {
                auto* block = reinterpret_cast<unsigned char*>(aligned);
                if (fill) std::memset(block, 0, n);
                chunk->m_pFree = block + n;
                return reinterpret_cast<double*>(block);
            }
        }
        TChunk* chunk = NewChunk(n + 8);
        if (chunk == nullptr) return nullptr;
        if (m_pFirst == nullptr) {
            m_pFirst = chunk;
        } else {
            chunk->m_pNext = m_pFirst->m_pNext;
            m_pFirst->m_pNext = chunk;
        }
    }
    return nullptr;
}

void* CVKLHeap::operator new(std::size_t size) { return ::operator new(size); }
void* CVKLHeap::operator new(std::size_t size, CVKLHeap*) { return ::operator new(size); }
void CVKLHeap::operator delete(void* p) { ::operator delete(p); }
