#include "svc/x500_name.h"

#include <cstring>
#include <string>

#include "svc/object_id.h"

// ------------------------------------------------------------------ SET string

CVKLSETString& CVKLSETString::operator=(const CVKLSETString& other) {
    if (this != &other) Init(other.m_eType, const_cast<CVKLItem*>(&other.m_Value));
    return *this;
}

int CVKLSETString::Init(EVKLSETStringType type, CVKLItem* value) {
    if (value == nullptr) {
        SetInitialized(0);
        return 0;
    }
    m_eType = type;
    static const unsigned char none = 0;
    m_Value.Init(value->GetBuffer() ? value->GetBuffer() : &none, value->GetLength());
    SetInitialized(1);
    return 1;
}

int CVKLSETString::Init(EVKLSETStringType type, const char* text) {
    if (text == nullptr) {
        SetInitialized(0);
        return 0;
    }
    m_eType = type;
    m_Value.Init(reinterpret_cast<const unsigned char*>(text),
                 static_cast<unsigned>(std::strlen(text) + 1));
    SetInitialized(1);
    return 1;
}

EVKLErrorCode CVKLSETString::CopyToStructure(void* decoded, CVKLTrace*, CVKLHeap* heap) const {
    if (!IsInitialized() || decoded == nullptr) return eVKL_InvalidArgument;
    auto* s = static_cast<TVKLStringChoice*>(decoded);
    unsigned length = m_Value.GetLength();
    if (m_eType == eVKLSETStringVisible) {
        if (length > 0 && m_Value.GetBuffer()[length - 1] == 0) --length;
        s->choice = eVKLSETString_visible;
    } else if (m_eType == eVKLSETStringBMP) {
        s->choice = eVKLSETString_bmp;
    } else {
        return eVKL_OK;
    }
    if (heap == nullptr) return eVKL_InvalidArgument;
    auto* bytes = reinterpret_cast<unsigned char*>(heap->MemAlloc(length + 1));
    if (bytes == nullptr) return eVKL_NoMemory;
    if (length > 0) std::memcpy(bytes, m_Value.GetBuffer(), length);
    s->value = TVKLOctets{length, bytes};
    return eVKL_OK;
}

EVKLErrorCode CVKLSETString::CopyFromStructure(void* decoded, CVKLTrace*, CVKLHeap*) {
    if (!IsInitialized() || decoded == nullptr) return eVKL_InvalidArgument;
    auto* s = static_cast<TVKLStringChoice*>(decoded);
    if (s->choice == eVKLSETString_visible) {
        std::string text(reinterpret_cast<const char*>(s->value.value), s->value.length);
        Init(eVKLSETStringVisible, text.c_str());
    } else if (s->choice == eVKLSETString_bmp) {
        CVKLItem bytes(s->value.value, s->value.length & ~1u);
        Init(eVKLSETStringBMP, &bytes);
    } else {
        return eVKL_AlgorithmNotSupported;
    }
    return eVKL_OK;
}

int CVKLSETString::operator==(const CVKLSETString& other) const {
    return m_Value.GetLength() == other.m_Value.GetLength() &&
                   (m_Value.GetLength() == 0 ||
                    std::memcmp(m_Value.GetBuffer(), other.m_Value.GetBuffer(),
                                m_Value.GetLength()) == 0)
               ? 1
               : 0;
}

CVKLSETString::operator char*() const {
    if (m_eType != eVKLSETStringVisible) return nullptr;
    return reinterpret_cast<char*>(m_Value.GetBuffer());
}

unsigned CVKLSETString::GetLength() const {
    if (!IsInitialized()) return 0xffffffffu;
    if (m_eType == eVKLSETStringVisible) return m_Value.GetLength();
    if (m_eType == eVKLSETStringBMP) return m_Value.GetLength() / 2;
    return 0xffffffffu;
}

// ------------------------------------------------------------------ X.500 name

namespace {

constexpr unsigned kMaxValue = 64;

bool SameOid(const TVKLOID& a, const TVKLOID& b) {
    return a.count == b.count && std::memcmp(a.value, b.value, a.count * sizeof(a.value[0])) == 0;
}

// The text of a directory string; two-byte and four-byte characters outside ASCII become '?'.
std::string StringText(const TVKLStringChoice& s) {
    const unsigned char* p = s.value.value;
    std::string text;
    unsigned width = s.choice == eVKLDirString_bmp ? 2 : s.choice == eVKLDirString_universal ? 4 : 1;
    for (std::uint32_t i = 0; i + width <= s.value.length; i += width) {
        std::uint32_t c = 0;
        for (unsigned j = 0; j < width; ++j) c = (c << 8) | p[i + j];
        text += c != 0 && c < 0x80 ? static_cast<char>(c) : width == 1 ? static_cast<char>(c) : '?';
    }
    return text;
}

std::string Escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == ',' || c == '=' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

CVKLX500Name& CVKLX500Name::operator=(const CVKLX500Name& other) {
    if (this != &other) Init(other.m_pName, nullptr);
    return *this;
}

EVKLErrorCode CVKLX500Name::Init(void* decodedName, CVKLTrace* trace) {
    EVKLErrorCode rc = m_Coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX500Name::Init - CVKLASN1Svc::Init() Error");
        return rc;
    }
    auto* name = reinterpret_cast<TVKLName*>(m_Heap.MemAlloc(sizeof(TVKLName)));
    rc = name == nullptr ? eVKL_NoMemory : CopyName(name, decodedName, trace, m_Heap.Get());
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX500Name::Init - CopyName() Error");
        return rc;
    }
    m_pName = name;
    rc = ToString(trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX500Name::Init - ToString() Error");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX500Name::Refer(void* decodedName, CVKLTrace* trace) {
    if (decodedName == nullptr) {
        VKLTraceError(trace, "CVKLX500Name::Init - CopyName() Error");
        return eVKL_InvalidArgument;
    }
    m_pName = decodedName;
    EVKLErrorCode rc = ToString(trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX500Name::Init - ToString() Error");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLX500Name::CopyName(void* destination, void* source, CVKLTrace* trace,
                                     CVKLHeap* heap) {
    if (destination == nullptr || source == nullptr || heap == nullptr) return eVKL_InvalidArgument;
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) return rc;
    void* copy = nullptr;
    rc = coder.Copy(eVKLPdu_Name, source, &copy, 0, trace, heap);
    if (rc != eVKL_OK) return rc;
    *static_cast<TVKLName*>(destination) = *static_cast<TVKLName*>(copy);
    return eVKL_OK;
}

EVKLErrorCode CVKLX500Name::GetNameString(void* decodedName, char* out, int mode,
                                          CVKLTrace* trace, CVKLHeap*) {
    CVKLASN1EncDecOSS coder;
    EVKLErrorCode rc = coder.Init(nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX500Name::GetNameString - CVKLASN1Svc::Init() Error");
        return rc;
    }
    auto* name = static_cast<TVKLName*>(decodedName);
    if (name == nullptr || out == nullptr) return eVKL_InvalidArgument;
    std::string country, org, unit, common;
    bool hasOrg = false, hasUnit = false, hasCommon = false;
    CVKLHeap heap(10000);  // the usual c, o, ou and cn decode in one chunk
    struct Kind {
        const TVKLOID* type;
        int pdu;
        const char* failure;
        std::string* text;
        bool* present;
    } kinds[] = {
        {&VKLASN_id_at_countryName, eVKLPdu_countryName_PrintableString,
         "CVKLX500Name::GetNameString - CVKLASN1Svc::Decode(C) Error", &country, nullptr},
        {&VKLASN_id_at_organizationName, eVKLPdu_organizationName_choice,
         "CVKLX500Name::GetNameString - CVKLASN1Svc::Decode(O) Error", &org, &hasOrg},
        {&VKLASN_id_at_organizationalUnitName, eVKLPdu_organizationalUnitName_choice,
         "CVKLX500Name::GetNameString - CVKLASN1Svc::Decode(OU) Error", &unit, &hasUnit},
        {&VKLASN_id_at_commonName, eVKLPdu_commonName_choice,
         "CVKLX500Name::GetNameString - CVKLASN1Svc::Decode(CN) Error", &common, &hasCommon},
    };
    for (TVKLRDNSequence* rdn = name->rdnSequence; rdn != nullptr; rdn = rdn->next) {
        for (TVKLRDN* atv = rdn->value; atv != nullptr; atv = atv->next) {
            for (Kind& k : kinds) {
                if (!SameOid(atv->value.type, *k.type)) continue;
                void* value = nullptr;
                rc = coder.DecodeFitted(k.pdu, atv->value.value.encoded, atv->value.value.length,
                                        &value, trace, &heap);
                std::string text;
                if (rc == eVKL_OK) {
                    if (k.pdu == eVKLPdu_countryName_PrintableString) {
                        auto* o = static_cast<TVKLOctets*>(value);
                        text.assign(reinterpret_cast<char*>(o->value), o->length);
                        if (text.size() != 2) rc = eVKL_DecodeFailed;
                    } else {
                        text = StringText(*static_cast<TVKLStringChoice*>(value));
                        if (text.size() > kMaxValue) rc = eVKL_DecodeFailed;
                    }
                }
                if (rc != eVKL_OK) {
                    VKLTraceError(trace, k.failure);
                    return eVKL_DecodeFailed;
                }
                *k.text = text;
                if (k.present) *k.present = true;
            }
        }
    }
    std::string result;
    if (mode & eModeOrganization) {
        result = hasOrg ? org : "";
    } else if (mode & eModeCommonName) {
        result = hasCommon ? common : "";
    } else {
        result = "c=" + Escaped(country);
        if (hasOrg) result += ",o=" + Escaped(org);
        if (hasUnit) result += ",ou=" + Escaped(unit);
        if (hasCommon) result += ",cn=" + Escaped(common);
    }
    std::memcpy(out, result.c_str(), result.size() + 1);
    return eVKL_OK;
}

EVKLErrorCode CVKLX500Name::GetGeneralNameString(void* decodedGeneralName, char* out,
                                                 CVKLTrace* trace, CVKLHeap* heap) {
    auto* g = static_cast<TVKLGeneralName*>(decodedGeneralName);
    if (g == nullptr || out == nullptr) return eVKL_InvalidArgument;
    switch (g->choice) {
    case eVKLGeneralName_directoryName:
        GetNameString(&g->u.directoryName, out, 0, trace, heap);
        return eVKL_OK;
    case eVKLGeneralName_rfc822:
    case eVKLGeneralName_dNS:
    case eVKLGeneralName_uri: {
        unsigned n = g->u.rfc822Name.length < kTextSize - 1 ? g->u.rfc822Name.length : kTextSize - 1;
        if (n > 0) std::memcpy(out, g->u.rfc822Name.value, n);
        out[n] = 0;
        return eVKL_OK;
    }
    case eVKLGeneralName_iPAddress:
    case eVKLGeneralName_registeredID:
        return eVKL_AlgorithmNotSupported;
    default:
        return eVKL_InvalidArgument;
    }
}

EVKLErrorCode CVKLX500Name::ToString(CVKLTrace* trace) {
    char text[kTextSize];
    EVKLErrorCode rc = GetNameString(m_pName, text, 0, trace, nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLX500Name::ToString - GetNameString() Error");
        return rc;
    }
    m_Text.Init(text);
    return eVKL_OK;
}

int CVKLX500Name::operator==(const CVKLX500Name& other) const {
    return std::strcmp(static_cast<char*>(*this), static_cast<char*>(other)) == 0 ? 1 : 0;
}
