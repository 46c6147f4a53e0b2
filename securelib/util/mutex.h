#pragma once
// A mutex shared by every thread, and when named by every process, that initialises it with the
// same name. It is recursive and owned by the thread that locked it.
#include <memory>

namespace win32 {
class Mutex;
}

class CVKLMUTEX {
public:
    CVKLMUTEX();
    ~CVKLMUTEX();
    CVKLMUTEX(const CVKLMUTEX&) = delete;
    CVKLMUTEX& operator=(const CVKLMUTEX&) = delete;

    // Creates or opens the mutex, not owned; a null name gives an unnamed one. 1 on success.
    int Init(const char* name);
    // Waits without time-out; 0 when an owner ended without releasing it (the mutex is then
    // owned by the caller and usable again), 1 otherwise.
    int Lock();
    // 1 when released, 0 when the caller did not own it or no mutex was made.
    int UnLock();

private:
    std::unique_ptr<win32::Mutex> m_hMutex;
};
