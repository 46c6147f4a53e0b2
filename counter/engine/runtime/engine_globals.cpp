#include "runtime/engine_globals.h"

#include <memory>

namespace zov {
namespace {
std::unique_ptr<EngineGlobals>& instance() {
    static std::unique_ptr<EngineGlobals> g = std::make_unique<EngineGlobals>();
    return g;
}
}  // namespace

EngineGlobals& G() { return *instance(); }

void ResetEngineGlobals() { instance() = std::make_unique<EngineGlobals>(); }

Str FileDirectoryBase() {
    const Str& path = G().FileDirectory;
    const auto cut = path.find_last_of("/\\");
    return cut == Str::npos ? path : path.substr(cut + 1);
}

}  // namespace zov
