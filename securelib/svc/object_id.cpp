#include "svc/object_id.h"

#include <cstdio>
#include <cstring>

#include "asn1/asn1_coder.h"

CVKLObjectID& CVKLObjectID::operator=(const CVKLObjectID& other) {
    if (this != &other) Init(other.m_pOid);
    return *this;
}

EVKLErrorCode CVKLObjectID::Init(void* oid) {
    auto* source = static_cast<TVKLOID*>(oid);
    if (source == nullptr || source->count > kMaxArcs) return eVKL_InvalidArgument;
    auto* copy = reinterpret_cast<TVKLOID*>(m_Heap.MemAlloc(sizeof(TVKLOID)));
    if (copy == nullptr) return eVKL_NoMemory;
    copy->count = source->count;
    std::memcpy(copy->value, source->value, source->count * sizeof(std::uint32_t));
    m_pOid = copy;
    m_szText[0] = 0;
    return eVKL_OK;
}

EVKLErrorCode CVKLObjectID::CopyObjectID(void* destination, void* source, CVKLTrace*,
                                         CVKLHeap*) {
    auto* to = static_cast<TVKLOID*>(destination);
    auto* from = static_cast<TVKLOID*>(source);
    if (to == nullptr || from == nullptr || from->count > kVKLMaxArcs) return eVKL_InvalidArgument;
    to->count = from->count;
    std::memcpy(to->value, from->value, from->count * sizeof(std::uint32_t));
    return eVKL_OK;
}

EVKLErrorCode CVKLObjectID::GetDEREncoded(CVKLItem* out, CVKLTrace* trace, CVKLHeap* heap) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLObjectID::GetDEREncoded - CVKLASN1Svc::Init() Error");
        return rc;
    }
    rc = m_pOid == nullptr ? eVKL_EncodeFailed
                           : coder.Encode(eVKLPdu_OID, m_pOid, out, trace, heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLObjectID::GetDEREncoded - CVKLASN1Svc::Encode(OID) Error");
        return rc;
    }
    return eVKL_OK;
}

int CVKLObjectID::operator==(const CVKLObjectID& other) const {
    if (m_pOid == nullptr || other.m_pOid == nullptr) return m_pOid == other.m_pOid ? 1 : 0;
    if (m_pOid->count != other.m_pOid->count) return 0;
    return std::memcmp(m_pOid->value, other.m_pOid->value,
                       m_pOid->count * sizeof(std::uint32_t)) == 0
               ? 1
               : 0;
}

CVKLObjectID::operator char*() {
    if (m_szText[0] == 0 && m_pOid != nullptr) {
        std::size_t at = 0;
        for (unsigned i = 0; i < m_pOid->count; ++i) {
            at += static_cast<std::size_t>(std::snprintf(m_szText + at, sizeof m_szText - at,
                                                         "%d.", static_cast<int>(m_pOid->value[i])));
        }
        if (at > 0) m_szText[at - 1] = 0;
    }
    return m_szText;
}
