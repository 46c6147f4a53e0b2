// One pair over a 100 MB file with strswap beside sed doing the same replacement in place, both
// as programs, in wall time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "floor.h"
#include "win32/process.h"

namespace {

// The file, made once: 100 MB of lines of which every one holds the text twice.
const std::string& BigFile() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() /
                       ("strswap-bench-" + std::to_string(::getpid()) + ".txt");
        std::ofstream out(p, std::ios::binary);
        const std::string line = "the quick abcde fox jumps over the lazy abcde dog 0123456789\n";
        for (std::size_t written = 0; written < 100u * 1000 * 1000; written += line.size())
            out << line;
        return p.string();
    }();
    return path;
}

// Each run turns the text one way and the next turns it back, so every run replaces alike.
void Swap(benchmark::State& state, bool sed) {
    const std::string& file = BigFile();
    bool forward = true;
    for (auto _ : state) {
        const std::string from = forward ? "abcde" : "vwxyz", to = forward ? "vwxyz" : "abcde";
        const int rc = sed ? win32::run_and_wait("sed", {"sed", "-i", "s/" + from + "/" + to + "/g", file})
                           : win32::run_and_wait(STRSWAP_PROGRAM, {"strswap", file, from, to});
        if (rc != (sed ? 0 : 1)) state.SkipWithError("the program failed");
        forward = !forward;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 100 * 1000 * 1000);
}

void BM_StrswapFile(benchmark::State& state) {
    Swap(state, false);
    zov::bench::AgainstFloor(state, "BM_SedFile", "1.5x");
}
void BM_SedFile(benchmark::State& state) { Swap(state, true); }

}  // namespace

BENCHMARK(BM_StrswapFile)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(BM_SedFile)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
