#include "util/pairs.h"

#include <strings.h>

#include <cstring>

namespace {

bool Missing(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

char* CVKLNVPairs::Copy(const char* text) {
    const std::size_t length = std::strlen(text) + 1;
    auto* copy = reinterpret_cast<char*>(m_Heap.MemAlloc(static_cast<unsigned>(length)));
    if (copy != nullptr) std::memcpy(copy, text, length);
    return copy;
}

int CVKLNVPairs::Insert(const char* name, const char* value) {
    if (Missing(name) || Missing(value)) return 0;
    auto* pair = reinterpret_cast<TPair*>(m_Heap.MemAlloc(sizeof(TPair)));
    if (pair == nullptr) return 0;
    pair->m_pszName = Copy(name);
    pair->m_pszValue = Copy(value);
    if (pair->m_pszName == nullptr || pair->m_pszValue == nullptr) return 0;
    pair->m_pNext = m_pHead;
    m_pHead = pair;
    ++m_nCount;
    return 1;
}

char* CVKLNVPairs::GetValueByName(const char* name) const {
    if (Missing(name)) return nullptr;
    for (TPair* pair = m_pHead; pair != nullptr; pair = pair->m_pNext) {
        if (strcasecmp(pair->m_pszName, name) == 0) return pair->m_pszValue;
    }
    return nullptr;
}

int CVKLNVPairs::GetCountByName(const char* name) const {
    if (Missing(name)) return 0;
    int count = 0;
    for (TPair* pair = m_pHead; pair != nullptr; pair = pair->m_pNext) {
        if (strcasecmp(pair->m_pszName, name) == 0) ++count;
    }
    return count;
}

int CVKLNVPairs::GetValuesByName(const char* name, char** buffers, int maxCount) const {
    if (Missing(name) || GetCountByName(name) > maxCount) return 0;
    int copied = 0;
    for (TPair* pair = m_pHead; pair != nullptr; pair = pair->m_pNext) {
        if (strcasecmp(pair->m_pszName, name) == 0) {
            std::strcpy(buffers[copied++], pair->m_pszValue);
        }
    }
    return copied;
}
