#include "runtime/engine_globals.h"

#include <memory>

namespace zov {
namespace {
std::unique_ptr<EngineGlobals>& instance() {
    static std::unique_ptr<EngineGlobals> g = std::make_unique<EngineGlobals>();
    return g;
}
}  // namespace

namespace detail {
std::atomic<EngineGlobals*> engineGlobalsInstance{nullptr};

// The first access may come from any thread: the static's guarded start makes one instance.
EngineGlobals& CreateEngineGlobals() {
    EngineGlobals& g = *instance();
    engineGlobalsInstance.store(&g, std::memory_order_release);
    return g;
}
}  // namespace detail

void ResetEngineGlobals() {
    instance() = std::make_unique<EngineGlobals>();
    detail::engineGlobalsInstance.store(instance().get(), std::memory_order_release);
}

Str FileDirectoryBase() {
    const Str& path = G().FileDirectory;
    const auto cut = path.find_last_of("/\\");
    return cut == Str::npos ? path : path.substr(cut + 1);
}

}  // namespace zov
