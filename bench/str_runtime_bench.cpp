// The string runtime over record-like lines against the same work done with std::string alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "floor.h"
#include "runtime/str_runtime.h"

namespace {

std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back("\"CS\",\"4111111111111111\",\"1228\",\"" + std::to_string(1000 + i * 7) +
                        "\",\"000123\",\"APPROVED\"");
    return lines;
}

// Cut the fourth item out of each line and add up its value.
void BM_StrRuntimeFields(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_FloorStdStringFields", "3x");
    const auto lines = Lines();
    const zov::Str quote = "\",\"";
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& line : lines) {
            std::int32_t p = zov::StrFind(line, quote);
            p = zov::StrFindFrom(p + 3, line, quote);
            p = zov::StrFindFrom(p + 3, line, quote);
            std::int32_t q = zov::StrFindFrom(p + 3, line, quote);
            sum += zov::StrValInt(zov::StrMid(line, p + 3, q - p - 3));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_StrRuntimeFields);

void BM_FloorStdStringFields(benchmark::State& state) {
    const auto lines = Lines();
    const std::string quote = "\",\"";
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& line : lines) {
            std::size_t p = line.find(quote);
            p = line.find(quote, p + 3);
            p = line.find(quote, p + 3);
            std::size_t q = line.find(quote, p + 3);
            sum += std::strtol(line.substr(p + 3, q - p - 3).c_str(), nullptr, 10);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_FloorStdStringFields);

}  // namespace
