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

}  // namespace zov
