#pragma once
// Name/value text pairs, newest first; names compare without regard to case. Nothing is removed
// before the list is destroyed, so the texts handed out stay valid until then.
#include "util/heap.h"

class CVKLNVPairs {
public:
    CVKLNVPairs() = default;
    CVKLNVPairs(const CVKLNVPairs&) = delete;
    CVKLNVPairs& operator=(const CVKLNVPairs&) = delete;

    // 0 when either text is null or empty.
    int Insert(const char* name, const char* value);
    char* GetValueByName(const char* name) const;
    int GetCountByName(const char* name) const;
    // Copies the matching values, newest first, into buffers[0..]; 0 when more than maxCount
    // match. Each buffer must hold the value it receives.
    int GetValuesByName(const char* name, char** buffers, int maxCount) const;
    int GetTotalCount() const { return m_nCount; }

private:
    struct TPair {
        TPair* m_pNext;
        char* m_pszName;
        char* m_pszValue;
    };
    char* Copy(const char* text);

    CVKLHeap m_Heap{4000};
    TPair* m_pHead = nullptr;
    int m_nCount = 0;
};
