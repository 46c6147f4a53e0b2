// The recovery check of a batch-file run that was broken off after its last record: the work
// file compared record by record with the input, beside the floor of two plain ReadRecord loops
// over the same two files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "floor.h"
#include "program/batch_steps.h"
#include "record/record_line.h"
#include "runtime/numbered_files.h"
#include "sample_engine.h"

namespace {

const std::string& Dir() {
    static const std::string dir = [] {
        zov::bench::InitialisedEngine();
        return zov::bench::Folder();
    }();
    return dir;
}

std::string Group(std::int64_t n) { return Dir() + "GROUP" + std::to_string(n) + ".DAT"; }
std::string Done(std::int64_t n) { return Dir() + "DONE" + std::to_string(n); }

// The same records as input and as work file: a card record of 22 fields each.
void WriteFiles(std::int64_t n) {
    if (std::filesystem::exists(Done(n))) return;
    std::ofstream out(Group(n), std::ios::binary);
    for (std::int64_t i = 0; i < n; ++i) {
        out << "\"U1\",\"4111111111111111\",\"1228\",\"" << (i % 9000) + 100 << ".25\",\"INV"
            << i << "\",\"CLERK 7\"";
        for (int f = 5; f <= 20; ++f) out << ",\"\"";
        out << "\r\n";
    }
    out.close();
    std::filesystem::copy_file(Group(n), Done(n));
}

void Engine(std::int64_t n) {
    zov::bench::InitialisedEngine();
    auto& g = zov::G();
    g.FileDirectory = Dir();
    g.InboundFileName = Group(n);
    g.DataFileBase = Dir() + "VANDRELL";
    g.ExtensionSep = ".";
    g.EntryScreenFlag = 0;
    g.SwitchGPos = 0;
    g.QueuedRecordCount = 0;
}

void BM_RecoveryCheck(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_FloorTwoReadLoops", "3x,linear");
    const std::int64_t n = state.range(0);
    WriteFiles(n);
    Engine(n);
    auto& g = zov::G();
    const std::string work = Dir() + "BRW";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(Done(n), work,
                                   std::filesystem::copy_options::overwrite_existing);
        g.WorkString = "BR";
        g.ChainSubCode = ' ';
        g.ProgramChain.clear();
        state.ResumeTiming();
        // Every record is in the work file: the run resumes behind the last and ends.
        zov::BatchFileSteps();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RecoveryCheck)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FloorTwoReadLoops(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    WriteFiles(n);
    Engine(n);
    for (auto _ : state) {
        for (const std::string& name : {Group(n), Done(n)}) {
            zov::Str path = name;
            std::int32_t number = 0, mode = zov::kOpenRead, status = 0;
            zov::FileOpen(path, mode, number, status);
            while (zov::FileEof(number) == 0) {
                std::int32_t read = zov::kReadReplace;
                zov::ReadRecord(number, read);
            }
            zov::FileClose(number);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FloorTwoReadLoops)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
