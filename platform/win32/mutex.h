#pragma once
// Mutex objects as the Windows programs know them: recursive, owned by the locking thread, and
// when named shared by every process that opens the same name. A named mutex lives in a
// shared-memory object of its own; an owner that ends while holding it leaves it abandoned,
// which the next waiter is told once and then owns it as usual.
#include <memory>
#include <string>

namespace win32 {

class Mutex {
public:
    enum class Wait { acquired, abandoned, failed };

    // An in-process mutex.
    static std::unique_ptr<Mutex> create();
    // Creates or opens the mutex of this name; null when the name cannot be a shared-memory
    // object name or the object cannot be made.
    static std::unique_ptr<Mutex> open(const std::string& name);
    // Removes the name, as the last handle's close does on Windows; mutexes already open stay
    // usable.
    static void remove(const std::string& name);

    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    Wait lock();
    // False when the calling thread does not own the mutex.
    bool unlock();

private:
    struct Shared;
    Mutex(Shared* shared, bool mapped) : m_shared(shared), m_mapped(mapped) {}

    Shared* m_shared;
    bool m_mapped;
};

}  // namespace win32
