// The batch review over data files of 1,000, 10,000 and 100,000 records: a totals-only
// settlement check listing ("SU") and a detail listing to a report file, beside the floor of a
// plain ReadScrambledRecord loop over the same file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "program/record_line.h"
#include "review/batch_listing.h"
#include "runtime/engine_globals.h"
#include "sample_engine.h"

namespace {

using zov::bench::Folder;

// The data file of card type "L" (processor letter), its base name.
std::string DataFile(int records) {
    const std::string base = Folder() + "LST" + std::to_string(records);
    std::ofstream out(base + "L.000", std::ios::binary);
    out << "\"12-26-2026\"\r\n";
    for (int i = 0; i < records; ++i)
        out << "\"C1\",\"41111111" << 10000000 + i
            << "\",\"1227\",\"12.34\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
               "\"\",\"\","
               "\"\",\"\",\"\",\"\"\r\n\"12-26-2026\",\"10:00:00\",\"APPROVED "
               "123456\",\"A\",\"\",\"\"\r\n";
    return base;
}

void Engine(const std::string& base) {
    zov::bench::InitialisedEngine();
    auto& g = zov::G();
    g.DataFileBase = base;
    g.DataFileLetters = "L";
    g.CardTypeSlot = 0;
}

void BM_ReadFloor(benchmark::State& state) {
    const std::string base = DataFile(static_cast<int>(state.range(0)));
    Engine(base);
    for (auto _ : state) {
        zov::Str name = base + "L.000";
        std::int32_t status = 0;
        do {
            std::int32_t mode = zov::kReadContinuation;
            zov::ReadScrambledRecord(name, mode, status);
        } while (status == 0);
        zov::Str none;
        std::int32_t mode = zov::kReadPlainLine;
        zov::ReadScrambledRecord(none, mode, status);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TotalsListing(benchmark::State& state) {
    const std::string base = DataFile(static_cast<int>(state.range(0)));
    Engine(base);
    auto& g = zov::G();
    for (auto _ : state) {
        g.WorkString = "SU";
        g.FieldValueArray.fill(zov::Str());
        g.FieldCodeList.clear();
        g.SettlementPhase = -1;
        zov::Str text1, text3, text6;
        std::int32_t n2 = 0, n4 = 0, n5 = 0, n7 = 0;
        zov::BatchListing(text1, n2, text3, n4, n5, text6, n7);
        g.SettlementPhase = 0;
        benchmark::DoNotOptimize(n5);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TotalsListing)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DetailListing(benchmark::State& state) {
    const std::string base = DataFile(static_cast<int>(state.range(0)));
    Engine(base);
    auto& g = zov::G();
    for (auto _ : state) {
        std::filesystem::remove(Folder() + "listing.txt");
        g.WorkString = "RC";
        g.FieldValueArray.fill(zov::Str());
        g.FieldCodeList = "HRD ";
        g.FieldValueArray[0] = "listing.txt";
        zov::Str text1, text3, text6;
        std::int32_t n2 = 0, n4 = 0, n5 = 0, n7 = 0;
        zov::BatchListing(text1, n2, text3, n4, n5, text6, n7);
        benchmark::DoNotOptimize(n5);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DetailListing)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
