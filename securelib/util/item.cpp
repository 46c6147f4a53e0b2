#include "util/item.h"

#include <cstring>

CVKLItem::CVKLItem() = default;

CVKLItem::CVKLItem(const unsigned char* bytes, unsigned length) { Init(bytes, length); }

CVKLItem::CVKLItem(const CVKLItem& other) { Init(other.GetBuffer(), other.GetLength()); }

CVKLItem& CVKLItem::operator=(const CVKLItem& other) {
    if (this != &other) {
        m_pBuffer = nullptr;
        m_uLength = 0;
        Init(other.GetBuffer(), other.GetLength());
    }
    return *this;
}

CVKLItem::~CVKLItem() {
    m_pBuffer = nullptr;
    m_uLength = 0;
}

int CVKLItem::Init(const unsigned char* bytes, unsigned length) {
    CleanUp();
    if (bytes == nullptr) return 0;
    auto* block = reinterpret_cast<unsigned char*>(MemAlloc(length));
    if (block == nullptr) {
        m_pBuffer = nullptr;
        m_uLength = 0;
        return 0;
    }
    if (length > 0) std::memcpy(block, bytes, length);
    m_pBuffer = block;
    m_uLength = length;
    return 1;
}

int CVKLItem::Init(const CVKLItem* other) {
    if (other == nullptr) return 0;
    return Init(other->GetBuffer(), other->GetLength());
}

int CVKLItem::CopyTo(unsigned char** out, unsigned* outLength, CVKLHeap* heap) const {
    *out = heap == nullptr ? nullptr : reinterpret_cast<unsigned char*>(heap->MemAlloc(m_uLength));
    if (*out == nullptr) return 0;
    if (m_uLength > 0) std::memcpy(*out, m_pBuffer, m_uLength);
    *outLength = m_uLength;
    return 1;
}

int CVKLItem::IsEqual(const CVKLItem* other) const {
    if (other == nullptr || m_pBuffer == nullptr || other->m_pBuffer == nullptr) return 0;
    if (m_uLength != other->m_uLength) return 0;
    return std::memcmp(m_pBuffer, other->m_pBuffer, m_uLength) == 0 ? 1 : 0;
}

CVKLOList::TNode* CVKLOList::NewNode(void* element) {
    auto* node = reinterpret_cast<TNode*>(m_Heap.MemAlloc(sizeof(TNode)));
    if (node != nullptr) {
        node->m_pNext = nullptr;
        node->m_pElement = element;
    }
    return node;
}

int CVKLOList::AddLast(void* element) {
    TNode* node = NewNode(element);
    if (node == nullptr) return 0;
    TNode** link = &m_pHead;
    while (*link != nullptr) link = &(*link)->m_pNext;
    *link = node;
    return 1;
}

int CVKLOList::AddFirst(void* element) {
    TNode* node = NewNode(element);
    if (node == nullptr) return 0;
    node->m_pNext = m_pHead;
    m_pHead = node;
    return 1;
}

int CVKLOList::AddOList(CVKLOList* other) {
    if (other == nullptr) return 0;
    if (other == this) return 1;
    for (TNode* node = other->m_pHead; node != nullptr; node = node->m_pNext) {
        if (AddLast(node->m_pElement) == 0) return 0;
    }
    for (int last = other->GetLength() - 1; last >= 0; --last) other->DeleteItem(last);
    return 1;
}

void* CVKLOList::GetItem(unsigned index) const {
    TNode* node = m_pHead;
    for (unsigned i = 0; node != nullptr && i < index; ++i) node = node->m_pNext;
    return node == nullptr ? nullptr : node->m_pElement;
}

int CVKLOList::DeleteItem(unsigned index) {
    TNode** link = &m_pHead;
    for (unsigned i = 0; *link != nullptr && i < index; ++i) link = &(*link)->m_pNext;
    if (*link == nullptr) return 0;
    *link = (*link)->m_pNext;
    return 1;
}

int CVKLOList::GetLength() const {
    int count = 0;
    for (TNode* node = m_pHead; node != nullptr; node = node->m_pNext) ++count;
    return count;
}

CVKLString& CVKLString::operator=(const CVKLString& other) {
    if (this != &other) m_Item.Init(&other.m_Item);
    return *this;
}

int CVKLString::Init(const char* text) {
    if (text == nullptr) return 0;
    m_Item.Init(reinterpret_cast<const unsigned char*>(text),
                static_cast<unsigned>(std::strlen(text) + 1));
    return 1;
}

int CVKLString::Init(const CVKLItem* item) {
    m_Item.Init(item);
    return 1;
}

int CVKLString::operator==(const CVKLString& other) const {
    const char* a = *this;
    const char* b = other;
    if (a == nullptr || b == nullptr) return a == b ? 1 : 0;
    return std::strcmp(a, b) == 0 ? 1 : 0;
}
