#include "local_memory.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace win32 {
namespace {
std::mutex g_mutex;
std::unordered_set<const void*>& blocks() {
    static std::unordered_set<const void*> b;
    return b;
}
}  // namespace

void* local_alloc(std::size_t size) {
    void* p = std::calloc(1, size ? size : 1);
    if (!p) return nullptr;
    std::lock_guard lock(g_mutex);
    blocks().insert(p);
    return p;
}

bool local_is_block(const void* block) {
    std::lock_guard lock(g_mutex);
    return block && blocks().count(block);
}

bool local_free(void* block) {
    {
        std::lock_guard lock(g_mutex);
        if (!block || !blocks().erase(block)) return false;
    }
    std::free(block);
    return true;
}

}  // namespace win32
