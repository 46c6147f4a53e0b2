#pragma once
// Byte items, pointer lists and text strings: the values every class-library operation passes.
// Each carries its own heap, so destroying the object releases everything it ever held; memory
// only grows with each re-initialisation.
#include "util/heap.h"

// A copy of some bytes with their length; null buffer while never set.
class CVKLItem {
public:
    CVKLItem();
    CVKLItem(const unsigned char* bytes, unsigned length);
    CVKLItem(const CVKLItem& other);
    CVKLItem& operator=(const CVKLItem& other);
    ~CVKLItem();

    // 0 for null bytes (the item stays as it was) or when the block cannot be allocated (the
    // buffer is then null); 1 when the bytes were copied.
    int Init(const unsigned char* bytes, unsigned length);
    int Init(const CVKLItem* other);
    // A copy from the given heap; 1, or 0 with *out null.
    int CopyTo(unsigned char** out, unsigned* outLength, CVKLHeap* heap) const;

    unsigned char* GetBuffer() const { return m_pBuffer; }
    unsigned GetLength() const { return m_uLength; }
    // 1 when both were set and hold the same bytes.
    int IsEqual(const CVKLItem* other) const;
    int operator==(const CVKLItem& other) const { return IsEqual(&other) > 0 ? 1 : 0; }
    int IsEmpty() const { return m_uLength == 0 ? 1 : 0; }

    VKL_CLASS_ALLOCATION

private:
    double* MemAlloc(unsigned n) { return m_Heap.MemAlloc(n); }
    void CleanUp() {}

    CVKLLazyHeap m_Heap{4000};
    unsigned char* m_pBuffer = nullptr;
    unsigned m_uLength = 0;
};

// A singly linked list of the caller's pointers; the list never frees or copies them.
class CVKLOList {
public:
    CVKLOList() = default;
    CVKLOList(const CVKLOList&) = delete;
    CVKLOList& operator=(const CVKLOList&) = delete;

    int AddLast(void* element);
    int AddFirst(void* element);
    // Moves every element of other behind this list's own, in order; other ends up empty.
    int AddOList(CVKLOList* other);
    void* GetItem(unsigned index) const;
    int DeleteItem(unsigned index);
    int IsEmpty() const { return m_pHead == nullptr ? 1 : 0; }
    int GetLength() const;

    VKL_CLASS_ALLOCATION

private:
    struct TNode {
        TNode* m_pNext;
        void* m_pElement;
    };
    TNode* NewNode(void* element);

    CVKLLazyHeap m_Heap{4000};
    TNode* m_pHead = nullptr;
};

// A NUL-terminated text kept in an item: the length counts the NUL, so "" has length 1.
class CVKLString {
public:
    CVKLString() = default;
    explicit CVKLString(CVKLItem& item) { Init(&item); }
    CVKLString(const CVKLString& other) { m_Item.Init(&other.m_Item); }
    CVKLString& operator=(const CVKLString& other);

    int Init(const char* text);
    // The item's bytes as they are: the caller supplies the NUL.
    int Init(const CVKLItem* item);

    CVKLItem* GetItem() const { return const_cast<CVKLItem*>(&m_Item); }
    unsigned GetLength() const { return m_Item.GetLength(); }
    // 1 only for a string that was never set.
    int IsEmpty() const { return m_Item.IsEmpty(); }
    operator char*() const { return reinterpret_cast<char*>(m_Item.GetBuffer()); }
    int operator==(const CVKLString& other) const;

private:
    CVKLItem m_Item;
};
