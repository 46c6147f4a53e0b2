// The request entry's own work (checks, tokenizing, answer) against copying the request alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "floor.h"
#include "interface/request_entry.h"
#include "runtime/engine_globals.h"
#include "sample_engine.h"
#include "zovdll32.h"

namespace {

void BM_PortOverrideRequest(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_FloorCopyRequest", "3x");
    zov::bench::FreshGlobals();
    zov::G().EngineInitialized = 1;  // the port override itself, not an initialisation run
    std::string text = "\"W2\",\"COM3\"";
    for (auto _ : state) {
        ZQREQUEST r{};
        r.cbRequestStringSize = static_cast<int16_t>(text.size());
        r.lpszRequestString = text.c_str();
        r.nNotifyMode = 3;
        benchmark::DoNotOptimize(D32ZQProcess(&r));
    }
}
BENCHMARK(BM_PortOverrideRequest);

void BM_FloorCopyRequest(benchmark::State& state) {
    std::string text = "\"W2\",\"COM3\"";
    char copy[256];
    for (auto _ : state) {
        std::strncpy(copy, text.c_str(), 255);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_FloorCopyRequest);

}  // namespace
