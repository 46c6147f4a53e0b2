#include "asn1/asn1_coder.h"

#include <cstring>
#include <vector>

#include "asn1/der_engine.h"

const TVKLControlTable VKLSET_extern{kVKLPduCount};

namespace {

constexpr unsigned long long kMaxDecodeBuffer = 64ull * 1024 * 1024;

struct TContext {
    int rules;  // DER only
};

// Trace bit 4 hands the trace's print routine to the engine for one call, framed by "begin
// trace" and "end trace"; the routine is gone again after the call whatever its outcome.
class ScopedTrace {
public:
    explicit ScopedTrace(CVKLTrace* trace) {
        if (trace == nullptr || !trace->IsTraceType(CVKLTrace::eTraceASN1)) return;
        m_Printer.print = trace->GetTracePrint();
        m_Printer.file = trace->GetTraceFile();
        if (m_Printer.print == nullptr) return;
        m_Printer.print(m_Printer.file, "begin trace\n");
        m_bOn = true;
    }
    ~ScopedTrace() {
        if (m_bOn) m_Printer.print(m_Printer.file, "end trace\n");
    }
    const vklasn::Printer* Get() const { return m_bOn ? &m_Printer : nullptr; }

private:
    vklasn::Printer m_Printer;
    bool m_bOn = false;
};

}  // namespace

EVKLErrorCode CVKLASN1EncDecOSS::Init(void* controlTable) {
    if (controlTable != nullptr && controlTable != &VKLSET_extern) return eVKL_InvalidArgument;
    if (m_pContext == nullptr) {
        auto* context = reinterpret_cast<TContext*>(m_Heap.MemAlloc(sizeof(TContext)));
        if (context == nullptr) return eVKL_InvalidArgument;
        context->rules = 1;
        m_pContext = context;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLASN1EncDecOSS::Encode(int pdu, void* value, CVKLItem* out, CVKLTrace* trace,
                                        CVKLHeap*) {
    if (m_pContext == nullptr) return eVKL_NotInitialized;
    const vklasn::Type* type = VKLPduType(pdu);
    std::vector<unsigned char> der;
    der.reserve(1024);  // most values fit; a certificate grows it once or twice, not ten times
    bool ok = false;
    if (type != nullptr && value != nullptr && out != nullptr) {
        ScopedTrace scoped(trace);
        ok = vklasn::Encode(type, value, der, scoped.Get());
    }
    if (!ok || !out->Init(der.data(), static_cast<unsigned>(der.size()))) {
        VKLTraceError(trace, "CVKLASN1EncDecOSS::Encode - Error");
        return eVKL_EncodeFailed;
    }
    return eVKL_OK;
}

unsigned long long CVKLASN1EncDecOSS::DecodeBufferSize(unsigned long long inputLength) {
    return inputLength > 1024 ? inputLength * 100 + 10000 : 112400;
}

EVKLErrorCode CVKLASN1EncDecOSS::DecodeInto(int pdu, const unsigned char* bytes,
                                            unsigned length, void** out, unsigned size,
                                            CVKLTrace* trace, CVKLHeap* heap, bool* tooLarge) {
    *tooLarge = false;
    const vklasn::Type* type = VKLPduType(pdu);
    if (type == nullptr || out == nullptr || (bytes == nullptr && length != 0)) return eVKL_DecodeFailed;
    unsigned char* buffer = nullptr;
    unsigned long long room = size;
    if (size == 0) {
        room = DecodeBufferSize(length);
        if (room > kMaxDecodeBuffer) {
            *tooLarge = true;
            return eVKL_InvalidArgument;
        }
        if (heap == nullptr) return eVKL_DecodeFailed;
        buffer = reinterpret_cast<unsigned char*>(heap->MemAllocUnfilled(static_cast<unsigned>(room)));
    } else {
        buffer = static_cast<unsigned char*>(*out);
    }
    if (buffer == nullptr) return eVKL_DecodeFailed;
    vklasn::Arena arena(buffer, static_cast<std::size_t>(room));
    void* value = arena.Take(type->size > 0 ? type->size : 1);
    if (value == nullptr) return eVKL_DecodeFailed;
    ScopedTrace scoped(trace);
    if (!vklasn::Decode(type, bytes, length, value, arena, scoped.Get())) return eVKL_DecodeFailed;
    *out = value;
    return eVKL_OK;
}

EVKLErrorCode CVKLASN1EncDecOSS::Decode(int* pdu, unsigned char* bytes, unsigned length,
                                        void** out, unsigned size, CVKLTrace* trace,
                                        CVKLHeap* heap) {
    if (m_pContext == nullptr) return eVKL_NotInitialized;
    bool tooLarge = false;
    EVKLErrorCode rc = pdu == nullptr ? eVKL_DecodeFailed
                                      : DecodeInto(*pdu, bytes, length, out, size, trace, heap,
                                                   &tooLarge);
    if (tooLarge) return eVKL_InvalidArgument;
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLASN1EncDecOSS::Decode - Error");
        return eVKL_DecodeFailed;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLASN1EncDecOSS::Decode(int* pdu, CVKLItem* in, void** out, unsigned size,
                                        CVKLTrace* trace, CVKLHeap* heap) {
    if (in == nullptr) {
        VKLTraceError(trace, "CVKLASN1EncDecOSS::Decode - Error");
        return eVKL_DecodeFailed;
    }
    return Decode(pdu, in->GetBuffer(), in->GetLength(), out, size, trace, heap);
}

EVKLErrorCode CVKLASN1EncDecOSS::DecodeFitted(int pdu, const unsigned char* bytes,
                                              unsigned length, void** out, CVKLTrace* trace,
                                              CVKLHeap* heap) {
    if (m_pContext == nullptr) return eVKL_NotInitialized;
    const vklasn::Type* type = VKLPduType(pdu);
    unsigned long long fitted = static_cast<unsigned long long>(length) * 40 + 2048 +
                                (type != nullptr ? type->size : 0);
    if (heap != nullptr && fitted < DecodeBufferSize(length)) {
        void* buffer = heap->MemAllocUnfilled(static_cast<unsigned>(fitted));
        void* value = buffer;
        bool tooLarge = false;
        if (buffer != nullptr &&
            DecodeInto(pdu, bytes, length, &value, static_cast<unsigned>(fitted), nullptr, heap,
                       &tooLarge) == eVKL_OK) {
            *out = value;
            return eVKL_OK;
        }
    }
    return Decode(&pdu, const_cast<unsigned char*>(bytes), length, out, 0, trace, heap);
}

EVKLErrorCode CVKLASN1EncDecOSS::Copy(int pdu, void* source, void** out, unsigned size,
                                      CVKLTrace* trace, CVKLHeap* heap) {
    if (m_pContext == nullptr) return eVKL_NotInitialized;
    CVKLItem der;
    CVKLHeap privateHeap;
    EVKLErrorCode rc = Encode(pdu, source, &der, trace, &privateHeap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLASN1EncDecOSS::Copy - Encode Error");
        return rc;
    }
    bool tooLarge = false;
    EVKLErrorCode copied =
        size == 0 ? DecodeFitted(pdu, der.GetBuffer(), der.GetLength(), out, nullptr, heap)
                  : DecodeInto(pdu, der.GetBuffer(), der.GetLength(), out, size, trace, heap,
                               &tooLarge);
    if (copied != eVKL_OK) {
        VKLTraceError(trace, "CVKLASN1EncDecOSS::Copy - Error");
        return eVKL_CopyFailed;
    }
    return eVKL_OK;
}

int CVKLASN1EncDecOSS::IsEqual(int pdu, void* a, void* b, CVKLTrace*, CVKLHeap*) {
    const vklasn::Type* type = VKLPduType(pdu);
    if (m_pContext == nullptr || type == nullptr || a == nullptr || b == nullptr) return 0;
    // DER is canonical: equal values have equal encodings.
    std::vector<unsigned char> x, y;
    if (!vklasn::Encode(type, a, x, nullptr) || !vklasn::Encode(type, b, y, nullptr)) return 0;
    return x == y ? 1 : 0;
}

EVKLErrorCode CVKLASN1EncDecOSS::SetOpenType(void* record, int pdu, unsigned length, void* bytes,
                                             void*, CVKLTrace*, CVKLHeap* heap) {
    if (record == nullptr || heap == nullptr || (bytes == nullptr && length != 0))
        return eVKL_InvalidArgument;
    auto* open = static_cast<TVKLOpenType*>(record);
    auto* copy = reinterpret_cast<unsigned char*>(heap->MemAlloc(length > 0 ? length : 1));
    if (copy == nullptr) return eVKL_NoMemory;
    if (length > 0) std::memcpy(copy, bytes, length);
    open->pdu = pdu;
    open->length = length;
    open->encoded = copy;
    open->decoded = nullptr;
    return eVKL_OK;
}

EVKLErrorCode CVKLASN1EncDecOSS::SetOpenType(void* record, int pdu, CVKLItem* bytes,
                                             CVKLTrace* trace, CVKLHeap* heap) {
    if (bytes == nullptr) return eVKL_InvalidArgument;
    return SetOpenType(record, pdu, bytes->GetLength(), bytes->GetBuffer(), nullptr, trace, heap);
}

EVKLErrorCode CVKLASN1EncDecOSS::GetOpenType(void* record, int* pdu, CVKLItem* out, CVKLTrace*,
                                             CVKLHeap*) {
    if (record == nullptr || out == nullptr) return eVKL_InvalidArgument;
    auto* open = static_cast<TVKLOpenType*>(record);
    if (pdu != nullptr) *pdu = open->pdu;
    static const unsigned char none = 0;
    out->Init(open->encoded != nullptr ? open->encoded : &none, open->length);
    return eVKL_OK;
}

EVKLErrorCode CVKLASN1EncDecOSS::CopyOpenType(void* destination, void* source, CVKLTrace* trace,
                                              CVKLHeap* heap) {
    if (source == nullptr) return eVKL_InvalidArgument;
    auto* open = static_cast<TVKLOpenType*>(source);
    return SetOpenType(destination, open->pdu, open->length, open->encoded, nullptr, trace, heap);
}

EVKLErrorCode CVKLASN1EncDecOSS::OctetStringWrap(CVKLItem* item, CVKLTrace* trace, CVKLHeap*) {
    if (item == nullptr) return eVKL_InvalidArgument;
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) return rc;
    TVKLOctets octets{item->GetLength(), item->GetBuffer()};
    CVKLItem der;
    rc = coder.Encode(eVKLPdu_OctetString, &octets, &der, trace, nullptr);
    if (rc != eVKL_OK) return rc;
    item->Init(&der);
    return eVKL_OK;
}

EVKLErrorCode CVKLASN1EncDecOSS::OctetStringUnwrap(CVKLItem* item, CVKLTrace* trace,
                                                   CVKLHeap* heap) {
    if (item == nullptr) return eVKL_InvalidArgument;
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) return rc;
    int pdu = eVKLPdu_OctetString;
    void* value = nullptr;
    rc = coder.Decode(&pdu, item, &value, 0, trace, heap);
    if (rc != eVKL_OK) return rc;
    auto* octets = static_cast<TVKLOctets*>(value);
    static const unsigned char none = 0;
    item->Init(octets->length ? octets->value : &none, octets->length);
    return eVKL_OK;
}
