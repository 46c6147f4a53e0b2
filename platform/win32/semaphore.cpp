#include "win32/semaphore.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <thread>

namespace win32 {

struct Semaphore::Shared {
    pthread_mutex_t mutex;
    pthread_cond_t changed;
    long count;
    long maximum;
    std::atomic<int> ready;
};

struct Semaphore::Local {
    std::atomic<long> count;
    long maximum;
    std::atomic<int> waiters{0};  // a release without waiters skips the wake-up
};

namespace {

std::string ObjectName(const std::string& name) {
    std::string object = "/zov-semaphore-";
    for (char c : name) object += c == '/' ? '\\' : c;
    return object;
}

bool ValidCounts(long initial, long maximum) {
    return maximum > 0 && initial >= 0 && initial <= maximum;
}

}  // namespace

namespace {
bool Init(pthread_mutex_t* mutex, pthread_cond_t* changed, bool process_shared) {
    pthread_mutexattr_t mutex_attributes;
    pthread_condattr_t cond_attributes;
    if (pthread_mutexattr_init(&mutex_attributes) != 0) return false;
    if (pthread_condattr_init(&cond_attributes) != 0) {
        pthread_mutexattr_destroy(&mutex_attributes);
        return false;
    }
    bool ok = true;
    if (process_shared) {
        ok = pthread_mutexattr_setpshared(&mutex_attributes, PTHREAD_PROCESS_SHARED) == 0 &&
             pthread_mutexattr_setrobust(&mutex_attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
             pthread_condattr_setpshared(&cond_attributes, PTHREAD_PROCESS_SHARED) == 0;
    }
    ok = ok && pthread_mutex_init(mutex, &mutex_attributes) == 0 &&
         pthread_cond_init(changed, &cond_attributes) == 0;
    pthread_condattr_destroy(&cond_attributes);
    pthread_mutexattr_destroy(&mutex_attributes);
    return ok;
}

// A holder that died inside the few instructions under the lock left the counts consistent.
int Lock(pthread_mutex_t* mutex) {
    int result = pthread_mutex_lock(mutex);
    if (result == EOWNERDEAD) {
        pthread_mutex_consistent(mutex);
        result = 0;
    }
    return result;
}
}  // namespace

std::unique_ptr<Semaphore> Semaphore::create(long initial, long maximum) {
    if (!ValidCounts(initial, maximum)) return nullptr;
    return std::unique_ptr<Semaphore>(new Semaphore(nullptr, new Local{{initial}, maximum}));
}

std::unique_ptr<Semaphore> Semaphore::open(const std::string& name, long initial, long maximum) {
    if (!ValidCounts(initial, maximum)) return nullptr;
    const std::string object = ObjectName(name);
    if (object.size() > NAME_MAX || name.find('\0') != std::string::npos) return nullptr;
    bool creator = true;
    int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
        creator = false;
        fd = shm_open(object.c_str(), O_RDWR, 0600);
    }
    if (fd < 0) return nullptr;
    if (creator && ftruncate(fd, sizeof(Shared)) != 0) {
        ::close(fd);
        shm_unlink(object.c_str());
        return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) return nullptr;
    auto* shared = static_cast<Shared*>(memory);
    if (creator) {
        shared->count = initial;
        shared->maximum = maximum;
        if (!Init(&shared->mutex, &shared->changed, true)) {
            munmap(memory, sizeof(Shared));
            shm_unlink(object.c_str());
            return nullptr;
        }
        shared->ready.store(1, std::memory_order_release);
    } else {
        // The creator may still be initialising the object it just made.
        while (shared->ready.load(std::memory_order_acquire) == 0) std::this_thread::yield();
    }
    return std::unique_ptr<Semaphore>(new Semaphore(shared, nullptr));
}

void Semaphore::remove(const std::string& name) { shm_unlink(ObjectName(name).c_str()); }

Semaphore::~Semaphore() {
    if (m_shared) munmap(m_shared, sizeof(Shared));
    delete m_local;
}

bool Semaphore::wait() {
    if (m_local) {
        for (long count = m_local->count.load(std::memory_order_relaxed);;) {
            if (count == 0) {
                m_local->waiters.fetch_add(1, std::memory_order_seq_cst);
                m_local->count.wait(0, std::memory_order_seq_cst);
                m_local->waiters.fetch_sub(1, std::memory_order_relaxed);
                count = m_local->count.load(std::memory_order_relaxed);
            } else if (m_local->count.compare_exchange_weak(count, count - 1,
                                                            std::memory_order_acquire)) {
                return true;
            }
        }
    }
    if (Lock(&m_shared->mutex) != 0) return false;
    while (m_shared->count == 0) {
        int result = pthread_cond_wait(&m_shared->changed, &m_shared->mutex);
        if (result == EOWNERDEAD) {
            pthread_mutex_consistent(&m_shared->mutex);
        } else if (result != 0) {
            pthread_mutex_unlock(&m_shared->mutex);
            return false;
        }
    }
    --m_shared->count;
    pthread_mutex_unlock(&m_shared->mutex);
    return true;
}

bool Semaphore::try_wait() {
    if (m_local) {
        long count = m_local->count.load(std::memory_order_relaxed);
        while (count > 0) {
            if (m_local->count.compare_exchange_weak(count, count - 1, std::memory_order_acquire)) {
                return true;
            }
        }
        return false;
    }
    if (Lock(&m_shared->mutex) != 0) return false;
    const bool taken = m_shared->count > 0;
    if (taken) --m_shared->count;
    pthread_mutex_unlock(&m_shared->mutex);
    return taken;
}

bool Semaphore::release(long count, long* previous) {
    if (count <= 0) return false;
    if (m_local) {
        long now = m_local->count.load(std::memory_order_relaxed);
        do {
            if (count > m_local->maximum - now) return false;
        } while (!m_local->count.compare_exchange_weak(now, now + count, std::memory_order_seq_cst));
        if (previous) *previous = now;
        if (m_local->waiters.load(std::memory_order_seq_cst) != 0) m_local->count.notify_all();
        return true;
    }
    if (Lock(&m_shared->mutex) != 0) return false;
    const bool ok = count <= m_shared->maximum - m_shared->count;
    if (ok) {
        if (previous) *previous = m_shared->count;
        m_shared->count += count;
        pthread_cond_broadcast(&m_shared->changed);
    }
    pthread_mutex_unlock(&m_shared->mutex);
    return ok;
}

}  // namespace win32
