#pragma once
// Semaphore objects as the Windows programs know them: a count between 0 and a maximum, a wait
// that takes one and a release that gives some back; when named, shared by every process that
// opens the same name (the first creator's counts hold).
#include <memory>
#include <string>

namespace win32 {

class Semaphore {
  public:
    // Null when the counts are not 0 <= initial <= maximum, 0 < maximum.
    static std::unique_ptr<Semaphore> create(long initial, long maximum);
    // Creates or opens the semaphore of this name; null as create, or when the name cannot be a
    // shared-memory object name.
    static std::unique_ptr<Semaphore> open(const std::string& name, long initial, long maximum);
    // Removes the name; semaphores already open stay usable.
    static void remove(const std::string& name);

    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Takes one, waiting without limit while the count is 0. False when the wait failed.
    bool wait();
    // Takes one when the count is above 0.
    bool try_wait();
    // Adds count; false, with nothing added, when it would pass the maximum.
    bool release(long count = 1, long* previous = nullptr);

  private:
    struct Shared;
    struct Local;
    Semaphore(Shared* shared, Local* local) : m_shared(shared), m_local(local) {}

    Shared* m_shared;  // named: the mapped object
    Local* m_local;    // in-process: an atomic count, waited on without a lock
};

}  // namespace win32
