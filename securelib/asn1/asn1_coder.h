#pragma once
// The one ASN.1 coder of the crypto services: DER-encodes, decodes, copies and compares values
// of the SET module by PDU number. Decoded values lie wholly in the buffer the caller gives or in
// a block of the caller's heap; the coder keeps nothing of them.
#include "asn1/der_types.h"
#include "asn1/set_module.h"
#include "frame/base.h"
#include "util/item.h"

// The module's control table, exported as data; Init takes it or null for the same.
struct TVKLControlTable {
    int pduCount;
};
extern const TVKLControlTable VKLSET_extern;

class CVKLASN1EncDecOSS {
public:
    CVKLASN1EncDecOSS() = default;
    ~CVKLASN1EncDecOSS() = default;
    CVKLASN1EncDecOSS(const CVKLASN1EncDecOSS&) = delete;
    CVKLASN1EncDecOSS& operator=(const CVKLASN1EncDecOSS&) = delete;

    // 105 for a control table other than the SET module's.
    EVKLErrorCode Init(void* controlTable);

    // 6 after "CVKLASN1EncDecOSS::Encode - Error"; 103 before Init. The heap is not used.
    EVKLErrorCode Encode(int pdu, void* value, CVKLItem* out, CVKLTrace* trace, CVKLHeap* heap);
    // With size 0 the buffer is a block of heap chosen by the input's length and *out is set to
    // it; else *out is the caller's buffer of size bytes. 7 after "CVKLASN1EncDecOSS::Decode -
    // Error"; 105 when the chosen size passes 64 MiB.
    EVKLErrorCode Decode(int* pdu, CVKLItem* in, void** out, unsigned size, CVKLTrace* trace,
                         CVKLHeap* heap);
    EVKLErrorCode Decode(int* pdu, unsigned char* bytes, unsigned length, void** out,
                         unsigned size, CVKLTrace* trace, CVKLHeap* heap);
    // As Decode with size 0, but first into a block fitted to the input (most values need far
    // less than the standard buffer); only when that is too small does the standard one follow.
    EVKLErrorCode DecodeFitted(int pdu, const unsigned char* bytes, unsigned length, void** out,
                               CVKLTrace* trace, CVKLHeap* heap);
    // A deep copy through the encoding: 6 when the source does not encode, 10 when it cannot be
    // laid out again.
    EVKLErrorCode Copy(int pdu, void* source, void** out, unsigned size, CVKLTrace* trace,
                       CVKLHeap* heap);
    // Nonzero when the two values of the PDU are equal.
    int IsEqual(int pdu, void* a, void* b, CVKLTrace* trace, CVKLHeap* heap);

    static EVKLErrorCode SetOpenType(void* record, int pdu, unsigned length, void* bytes,
                                     void* decoded, CVKLTrace* trace, CVKLHeap* heap);
    static EVKLErrorCode SetOpenType(void* record, int pdu, CVKLItem* bytes, CVKLTrace* trace,
                                     CVKLHeap* heap);
    static EVKLErrorCode GetOpenType(void* record, int* pdu, CVKLItem* out, CVKLTrace* trace,
                                     CVKLHeap* heap);
    static EVKLErrorCode CopyOpenType(void* destination, void* source, CVKLTrace* trace,
                                      CVKLHeap* heap);
    static EVKLErrorCode OctetStringWrap(CVKLItem* item, CVKLTrace* trace, CVKLHeap* heap);
    static EVKLErrorCode OctetStringUnwrap(CVKLItem* item, CVKLTrace* trace, CVKLHeap* heap);

    // The decode buffer for an input of that length: 112,400 bytes, or length x 100 + 10,000
    // above 1,024 bytes.
    static unsigned long long DecodeBufferSize(unsigned long long inputLength);

    VKL_CLASS_ALLOCATION

private:
    EVKLErrorCode DecodeInto(int pdu, const unsigned char* bytes, unsigned length, void** out,
                             unsigned size, CVKLTrace* trace, CVKLHeap* heap, bool* tooLarge);

    CVKLHeap m_Heap{64};  // holds the context only
    void* m_pContext = nullptr;
};
