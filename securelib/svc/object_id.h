#pragma once
// An object identifier of at most 12 arcs held in the object's own heap, with its dotted text.
#include "asn1/der_types.h"
#include "frame/base.h"
#include "util/item.h"

class CVKLObjectID : public CVKLBase {
public:
    static constexpr unsigned kMaxArcs = 12;

    CVKLObjectID() = default;
    explicit CVKLObjectID(void* oid) { Init(oid); }
    CVKLObjectID(const CVKLObjectID& other) : CVKLBase(other) { Init(other.m_pOid); }
    CVKLObjectID& operator=(const CVKLObjectID& other);
    ~CVKLObjectID() = default;

    // 105 for null or more than 12 arcs.
    EVKLErrorCode Init(void* oid);
    // The destination must have room for the source's arcs.
    static EVKLErrorCode CopyObjectID(void* destination, void* source, CVKLTrace* trace,
                                      CVKLHeap* heap);
    void* GetStructure() const { return m_pOid; }
    EVKLErrorCode GetDEREncoded(CVKLItem* out, CVKLTrace* trace, CVKLHeap* heap);
    int operator==(const CVKLObjectID& other) const;
    // The arcs joined by dots; "" for no identifier or no arcs.
    operator char*();

    VKL_CLASS_ALLOCATION

private:
    CVKLHeap m_Heap{512};
    TVKLOID* m_pOid = nullptr;
    char m_szText[kMaxArcs * 11 + 1] = {};
};
