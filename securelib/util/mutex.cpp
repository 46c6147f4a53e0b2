#include "util/mutex.h"

#include "win32/mutex.h"

CVKLMUTEX::CVKLMUTEX() = default;
CVKLMUTEX::~CVKLMUTEX() = default;

int CVKLMUTEX::Init(const char* name) {
    auto mutex = name == nullptr ? win32::Mutex::create() : win32::Mutex::open(name);
    if (!mutex) return 0;
    m_hMutex = std::move(mutex);
    return 1;
}

int CVKLMUTEX::Lock() {
    if (!m_hMutex) return 1;
    return m_hMutex->lock() == win32::Mutex::Wait::abandoned ? 0 : 1;
}

int CVKLMUTEX::UnLock() { return m_hMutex && m_hMutex->unlock() ? 1 : 0; }
