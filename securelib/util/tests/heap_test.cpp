#include "util/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Reads the chunk list the heap keeps.
class ChunkView : public CVKLHeap {
public:
    using CVKLHeap::CVKLHeap;
    const TChunk* First() const { return m_pFirst; }
};

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(Heap, AlignsBySizeAndZeroFills) {
    ChunkView heap(4000);
    struct Case {
        unsigned size;
        std::uintptr_t alignment;
    };
    for (const Case& c : {Case{1, 2}, Case{3, 2}, Case{4, 4}, Case{7, 4}, Case{8, 8}, Case{33, 8}}) {
        auto* block = reinterpret_cast<unsigned char*>(heap.MemAlloc(c.size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Address(block) % c.alignment, 0u) << c.size;
        for (unsigned i = 0; i < c.size; ++i) EXPECT_EQ(block[i], 0) << c.size;
        block[c.size - 1] = 0xFF;  // the next block must not overlap it
    }
}

TEST(Heap, ZeroBytesConsumeNothing) {
    ChunkView heap(4000);
    heap.MemAlloc(1);
    const unsigned char* before = heap.First()->m_pFree;
    double* block = heap.MemAlloc(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Address(block) % 2, 0u);
    EXPECT_EQ(heap.First()->m_pFree, reinterpret_cast<unsigned char*>(block));
    EXPECT_LE(heap.First()->m_pFree - before, 1);
}

TEST(Heap, LargeRequestGetsItsOwnChunkBehindTheFirst) {
    ChunkView heap(4000);
    ASSERT_EQ(heap.First()->m_uCapacity, 4008u);
    auto* big = reinterpret_cast<unsigned char*>(heap.MemAlloc(5000));
    ASSERT_NE(big, nullptr);
    const CVKLHeap::TChunk* second = heap.First()->m_pNext;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_uCapacity, 5008u);
    EXPECT_EQ(second->m_pNext, nullptr);
    EXPECT_EQ(Address(big), Address(second + 1));

    auto* small = reinterpret_cast<unsigned char*>(heap.MemAlloc(16));
    const auto firstData = Address(heap.First() + 1);
    EXPECT_GE(Address(small), firstData);
    EXPECT_LT(Address(small), firstData + 4008);

    // A third chunk goes between the first and the second.
    heap.MemAlloc(6000);
    EXPECT_EQ(heap.First()->m_pNext->m_uCapacity, 6008u);
    EXPECT_EQ(heap.First()->m_pNext->m_pNext, second);
}

TEST(Heap, RefusesSizesWhoseChunkWouldWrap) {
    CVKLHeap heap(16);
    constexpr unsigned kMax = std::numeric_limits<unsigned>::max();
    for (unsigned n : {kMax, kMax - 7, kMax - 1}) EXPECT_EQ(heap.MemAlloc(n), nullptr) << n;
    EXPECT_NE(heap.MemAlloc(8), nullptr);
}

}  // namespace
