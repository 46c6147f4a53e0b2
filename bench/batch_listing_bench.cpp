// The batch review over data files of 1,000, 10,000 and 100,000 records: a totals-only
// settlement check listing ("SU") and a detail listing to a report file, beside two floors: a
// plain ReadScrambledRecord loop over the same file, and a plain pass that reads the file and
// splits its quoted fields, made as many times as the listing passes over the file.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "floor.h"
#include "record/record_line.h"
#include "review/batch_listing.h"
#include "runtime/engine_globals.h"
#include "sample_engine.h"

namespace {

using zov::bench::Folder;

// The data file of card type "L" (processor letter), its base name. Each record has its own
// approval code and reply, as a day's batch has.
std::string DataFile(int records) {
    const std::string base = Folder() + "LST" + std::to_string(records);
    std::ofstream out(base + "L.000", std::ios::binary);
    out << "\"12-26-2026\"\r\n";
    for (int i = 0; i < records; ++i)
        out << "\"C1\",\"41111111" << 10000000 + i
            << "\",\"1227\",\"12.34\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
               "\"\",\"\","
               "\"\",\"\",\"\",\"\"\r\n\"12-26-2026\",\"10:00:00\",\"APPROVED "
            << 100000 + i % 900000 << " REF " << 700000 + i << "\",\"A\",\"\",\"\"\r\n";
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

void TotalsRequest() {
    auto& g = zov::G();
    g.WorkString = "SU";
    g.FieldValueArray.fill(zov::Str());
    g.FieldCodeList.clear();
    g.SettlementPhase = -1;
}

void DetailRequest() {
    std::filesystem::remove(Folder() + "listing.txt");
    auto& g = zov::G();
    g.WorkString = "RC";
    g.FieldValueArray.fill(zov::Str());
    g.FieldCodeList = "HRD ";
    g.FieldValueArray[0] = "listing.txt";
}

void RunListing() {
    zov::Str text1, text3, text6;
    std::int32_t n2 = 0, n4 = 0, n5 = 0, n7 = 0;
    zov::BatchListing(text1, n2, text3, n4, n5, text6, n7);
    zov::G().SettlementPhase = 0;
    benchmark::DoNotOptimize(n5);
}

// How many times one listing reads every record of the file (one pass per section it lists).
int ListingPasses(void (*request)(), int records) {
    const std::uint64_t before = zov::RecordReadNumber();
    request();
    RunListing();
    const std::uint64_t reads = zov::RecordReadNumber() - before;
    return static_cast<int>((reads + static_cast<std::uint64_t>(records) / 2) /
                            static_cast<std::uint64_t>(records));
}

constexpr std::size_t kMainItems = 22;  // the code and 21 fields

// The record benchmark's floor over the file: each line read and its quoted items split out,
// a record's second line continuing its items.
void SplitPass(const std::string& name, std::array<std::string, 28>& items) {
    std::ifstream in(name, std::ios::binary);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string_view text(line);
        if (text.empty() || text[0] != '"') continue;
        text.remove_prefix(1);
        std::size_t p = 0;
        while (p <= text.size() && n < items.size()) {
            std::size_t q = text.find('"', p);
            if (q == std::string_view::npos) q = text.size();
            items[n++].assign(text.data() + p, q - p);
            p = q + 3;
        }
        benchmark::DoNotOptimize(items.data());
        if (n != kMainItems) n = 0;  // the record ends after its second line
    }
}

void BM_SplitFloor(benchmark::State& state, void (*request)()) {
    const int records = static_cast<int>(state.range(0));
    const std::string base = DataFile(records);
    Engine(base);
    const int passes = ListingPasses(request, records);
    const std::string name = base + "L.000";
    std::array<std::string, 28> items;
    for (auto _ : state)
        for (int pass = 0; pass < passes; ++pass) SplitPass(name, items);
    // A label, not a counter: every run of a program must carry the same counters.
    state.SetLabel("passes=" + std::to_string(passes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_SplitFloor, totals, TotalsRequest)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SplitFloor, detail, DetailRequest)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_TotalsListing(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_SplitFloor/totals", "3x");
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
    zov::bench::AgainstFloor(state, "BM_SplitFloor/detail", "3x,linear");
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
