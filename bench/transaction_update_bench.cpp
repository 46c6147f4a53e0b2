// A stored-transaction update pass (every record read, checked and copied into the work file)
// over data files of 1,000, 10,000 and 100,000 records, beside a plain copy of the same file that
// is flushed to the disk once at its end (the floor).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "entry/transaction_update.h"
#include "floor.h"
#include "runtime/engine_globals.h"
#include "runtime/messages.h"
#include "sample_engine.h"
#include "zovdll32.h"

namespace {

using zov::bench::Folder;

std::string DataFile(int records) {
    const std::string name = Folder() + "VAN" + std::to_string(records);
    std::ofstream out(name + "C.000", std::ios::binary);
    out << "\"12-26-2026\"\n";
    for (int i = 0; i < records; ++i)
        out << "\"C1\",\"41111111" << 10000000 + i
            << "\",\"1299\",\"12.34\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
               "\"\",\"\",\"\",\"\"\n\"12-26-2026\",\"10:00:00\",\"APPROVED 123456\",\"A\",\"\",\"\"\n";
    return name;
}

// The initialised engine with its data files named after base.
void Engine(const std::string& base) {
    zov::bench::InitialisedEngine();
    auto& g = zov::G();
    g.DataFileBase = base;
    g.DataFileLetters = "C";
}

void BM_TransactionUpdate(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_PlainCopy", "3x,linear");
    const std::string base = DataFile(static_cast<int>(state.range(0)));
    Engine(base);
    for (auto _ : state) {
        std::int32_t result = -1;
        zov::TransactionFileUpdate(result, "CW");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransactionUpdate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
    const std::string base = DataFile(static_cast<int>(state.range(0)));
    const std::string copy = Folder() + "copy.000";
    for (auto _ : state) {
        {
            std::ifstream in(base + "C.000", std::ios::binary);
            std::ofstream out(copy, std::ios::binary);
            std::string line;
            while (std::getline(in, line)) out << line << '\n';
        }
        // Flushed to the disk once at the end, as the update's durable replace is.
        const int fd = ::open(copy.c_str(), O_RDONLY);
        if (fd < 0 || ::fsync(fd) != 0) std::abort();
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainCopy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
