#include "win32/mutex.h"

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

struct Mutex::Shared {
    pthread_mutex_t mutex;
    std::atomic<int> ready;
};

namespace {

bool InitMutex(pthread_mutex_t* mutex, bool shared) {
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) return false;
    bool ok = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
              pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0;
    if (ok && shared) {
        ok = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0;
    }
    ok = ok && pthread_mutex_init(mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return ok;
}

// One object per name: Windows names may hold any character but the backslash's meaning, while
// a shared-memory name may hold no '/'.
std::string ObjectName(const std::string& name) {
    std::string object = "/zov-mutex-";
    for (char c : name) object += c == '/' ? '\\' : c;
    return object;
}

}  // namespace

std::unique_ptr<Mutex> Mutex::create() {
    auto* shared = new Shared;
    if (!InitMutex(&shared->mutex, false)) {
        delete shared;
        return nullptr;
    }
    return std::unique_ptr<Mutex>(new Mutex(shared, false));
}

std::unique_ptr<Mutex> Mutex::open(const std::string& name) {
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
        close(fd);
        shm_unlink(object.c_str());
        return nullptr;
    }
    // An opener may come before the creator has sized the object.
    struct stat status {};
    while (!creator && fstat(fd, &status) == 0 &&
           static_cast<std::size_t>(status.st_size) < sizeof(Shared)) {
        std::this_thread::yield();
    }
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (memory == MAP_FAILED) return nullptr;
    auto* shared = static_cast<Shared*>(memory);
    if (creator) {
        if (!InitMutex(&shared->mutex, true)) {
            munmap(memory, sizeof(Shared));
            shm_unlink(object.c_str());
            return nullptr;
        }
        shared->ready.store(1, std::memory_order_release);
    } else {
        while (shared->ready.load(std::memory_order_acquire) == 0) std::this_thread::yield();
    }
    return std::unique_ptr<Mutex>(new Mutex(shared, true));
}

void Mutex::remove(const std::string& name) { shm_unlink(ObjectName(name).c_str()); }

Mutex::~Mutex() {
    if (m_mapped) {
        munmap(m_shared, sizeof(Shared));
    } else {
        pthread_mutex_destroy(&m_shared->mutex);
        delete m_shared;
    }
}

Mutex::Wait Mutex::lock() {
    const int result = pthread_mutex_lock(&m_shared->mutex);
    if (result == 0) return Wait::acquired;
    if (result == EOWNERDEAD) {
        pthread_mutex_consistent(&m_shared->mutex);
        return Wait::abandoned;
    }
    return Wait::failed;
}

bool Mutex::unlock() { return pthread_mutex_unlock(&m_shared->mutex) == 0; }

}  // namespace win32
