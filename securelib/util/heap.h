#pragma once
// An arena: blocks are carved out of large chunks, never freed one by one, and released together
// when the heap is destroyed. Every operation of the class libraries that hands memory back takes
// the caller's heap, so the caller owns what it receives.
#include <cstddef>
#include <cstdint>
#include <optional>

class CVKLHeap {
public:
    // Header of one chunk; its data area follows it directly.
    struct TChunk {
        TChunk* m_pNext;
        unsigned char* m_pFree;
        std::uint32_t m_uCapacity;
    };

    // The first chunk holds size + 8 bytes.
    explicit CVKLHeap(unsigned size = 4000);
    ~CVKLHeap();
    CVKLHeap(const CVKLHeap&) = delete;
    CVKLHeap& operator=(const CVKLHeap&) = delete;

    // n zero-filled bytes, aligned to 8 (n >= 8), 4 (n >= 4) or 2, valid until the heap is
    // destroyed; null when memory runs out or n is too large for a chunk.
    double* MemAlloc(unsigned n);
    // As MemAlloc, the bytes left as they are: for a caller that writes what it uses, such as
    // a decoder's arena, where filling a buffer sized for the worst case costs more than decoding.
    double* MemAllocUnfilled(unsigned n);

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, CVKLHeap* heap);
    static void operator delete(void* p);

protected:
    TChunk* NewChunk(unsigned capacity);
    double* Carve(unsigned n, bool fill);
    void Destroy();

    TChunk* m_pFirst = nullptr;
};

// A heap whose first chunk is made on first use: most items, lists and names of the libraries
// are never set, and the chunk otherwise costs an allocation each time one is constructed.
class CVKLLazyHeap {
public:
    explicit CVKLLazyHeap(unsigned size = 4000) : m_uSize(size) {}
    CVKLHeap* Get() {
        if (!m_Heap) m_Heap.emplace(m_uSize);
        return &*m_Heap;
    }
    double* MemAlloc(unsigned n) { return Get()->MemAlloc(n); }

private:
    unsigned m_uSize;
    std::optional<CVKLHeap> m_Heap;
};

// The class-level allocation operators every allocatable class of the libraries declares: both
// forms take memory from the general-purpose allocator; the heap argument is not used.
#define VKL_CLASS_ALLOCATION                                                         \
    static void* operator new(std::size_t size) { return ::operator new(size); }     \
    static void* operator new(std::size_t size, CVKLHeap*) {                         \
        return ::operator new(size);                                                 \
    }                                                                                \
    static void operator delete(void* p) { ::operator delete(p); }
