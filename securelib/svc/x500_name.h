#pragma once
// A SET text value and an X.500 name with its text form, the key by which issuers and subjects
// are stored, found and compared.
#include "asn1/asn1_coder.h"
#include "frame/base.h"
#include "util/item.h"

enum EVKLSETStringType : std::int32_t { eVKLSETStringVisible = 0, eVKLSETStringBMP = 1 };

class CVKLSETString : public CVKLBase {
public:
    CVKLSETString() { m_Value.Init(reinterpret_cast<const unsigned char*>(""), 1); }
    CVKLSETString(EVKLSETStringType type, CVKLItem& value) { Init(type, &value); }
    CVKLSETString(EVKLSETStringType type, const char* text) { Init(type, text); }
    CVKLSETString(const CVKLSETString& other) : CVKLBase(other) {
        Init(other.m_eType, const_cast<CVKLItem*>(&other.m_Value));
    }
    CVKLSETString& operator=(const CVKLSETString& other);

    // Null: the value is unset and 0; else 1.
    int Init(EVKLSETStringType type, CVKLItem* value);
    int Init(EVKLSETStringType type, const char* text);
    // Visible text goes out without its NUL; BMP bytes into a block of heap.
    EVKLErrorCode CopyToStructure(void* decoded, CVKLTrace* trace, CVKLHeap* heap) const;
    // 102 for a choice other than visible or BMP, the value unchanged.
    EVKLErrorCode CopyFromStructure(void* decoded, CVKLTrace* trace, CVKLHeap* heap);
    CVKLItem* GetItem() const { return const_cast<CVKLItem*>(&m_Value); }
    EVKLSETStringType GetType() const { return m_eType; }
    int operator==(const CVKLSETString& other) const;
    operator char*() const;
    int IsEmpty() const { return m_Value.GetLength() == 0 ? 1 : 0; }
    // Visible: bytes with the NUL; BMP: characters; unset: all bits set.
    unsigned GetLength() const;

    VKL_CLASS_ALLOCATION

private:
    EVKLSETStringType m_eType = eVKLSETStringVisible;
    CVKLItem m_Value;
};

class CVKLX500Name : public CVKLBase {
public:
    // The text form needs at most this many bytes, NUL included.
    static constexpr unsigned kTextSize = 400;
    enum : int { eModeOrganization = 2, eModeCommonName = 0x10 };

    CVKLX500Name() = default;
    CVKLX500Name(void* decodedName, CVKLTrace* trace) { Init(decodedName, trace); }
    CVKLX500Name(const CVKLX500Name& other) : CVKLBase(other) { Init(other.m_pName, nullptr); }
    CVKLX500Name& operator=(const CVKLX500Name& other);

    EVKLErrorCode Init(void* decodedName, CVKLTrace* trace);
    // As Init, for a name in a heap that outlives this object (its certificate's): no copy.
    EVKLErrorCode Refer(void* decodedName, CVKLTrace* trace);
    // "c=US,o=Acme,ou=Unit,cn=Bank 1" (mode 0), the organization alone (mode 2) or the common
    // name alone (mode 0x10) into out of kTextSize bytes; "," "=" and "\" inside a value are
    // written "\," "\=" "\\". The country must be a two-character PrintableString.
    static EVKLErrorCode GetNameString(void* decodedName, char* out, int mode, CVKLTrace* trace,
                                       CVKLHeap* heap);
    static EVKLErrorCode GetGeneralNameString(void* decodedGeneralName, char* out,
                                              CVKLTrace* trace, CVKLHeap* heap);
    static EVKLErrorCode CopyName(void* destination, void* source, CVKLTrace* trace,
                                  CVKLHeap* heap);
    // Back to no name and the empty text.
    void Clear() {
        m_pName = nullptr;
        m_Text = CVKLString();
    }
    void* GetStructure() const { return m_pName; }
    const CVKLString* GetString() const { return &m_Text; }
    operator char*() const { return m_Text.IsEmpty() ? const_cast<char*>("") : static_cast<char*>(m_Text); }
    int operator==(const CVKLX500Name& other) const;

    VKL_CLASS_ALLOCATION

private:
    EVKLErrorCode ToString(CVKLTrace* trace);

    CVKLLazyHeap m_Heap{4000};
    CVKLASN1EncDecOSS m_Coder;
    void* m_pName = nullptr;
    CVKLString m_Text;
};
