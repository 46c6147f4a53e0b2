// A data-file run that takes no record (every record read, passed over and copied back through
// the copy file, which then replaces the data file) over 10,000 and 100,000 records, beside the
// floor: ReadRecord and WriteRecord of the same records in a plain loop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dispatch/dispatcher.h"
#include "floor.h"
#include "interface/request_entry.h"
#include "program/main_program.h"
#include "record/record_line.h"
#include "runtime/engine_globals.h"
#include "runtime/numbered_files.h"
#include "sample_engine.h"
#include "zovdll32.h"

namespace {

const std::string& Folder() {
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zov-bench-runs-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return pattern + "/";
    }();
    return path;
}

// Stored sales ("C1"): a review run in mode "X" takes only voids ("C4"), so it takes none.
std::string DataFile(int records) {
    const std::string base = Folder() + "RUN" + std::to_string(records);
    std::ofstream out(base + "A.000", std::ios::binary);
    out << "\"12-26-2026\"\r\n";
    for (int i = 0; i < records; ++i)
        out << "\"C1\",\"41111111" << 10000000 + i
            << "\",\"2912\",\"12.34\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
               "\"\","
               "\"\",\"\",\"\",\"\",\"\"\r\n\"12-26-2026\",\"10:00:00\",\"APPROVED "
            << 100000 + i % 900000 << " REF " << 700000 + i << "\",\"A\",\"\",\"\"\r\n";
    return base;
}

// An engine initialised on a copy of the sample installation, its data files named after base.
void Engine(const std::string& base) {
    zov::bench::InitialisedEngine();
    auto& g = zov::G();
    g.DataFileBase = base;
    g.DataFileLetters = "A" + std::string(11, ' ');
}

void BM_RunTakingNoRecord(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_ReadWriteRecordFloor", "3x,linear");
    const std::string base = DataFile(static_cast<int>(state.range(0)));
    Engine(base);
    auto& g = zov::G();
    for (auto _ : state) {
        zov::ResetRequestRunState();
        g.CurrentProcessorCode = 'X';
        g.ChainSubCode = 'B';
        zov::DispatchRequest();
        if (zov::RunState().runOpened == 0) state.SkipWithError("the run read no file");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunTakingNoRecord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadWriteRecordFloor(benchmark::State& state) {
    const std::string base = DataFile(static_cast<int>(state.range(0)));
    Engine(base);
    for (auto _ : state) {
        zov::Str in = base + "A.000", out = Folder() + "floor.000", header;
        std::int32_t readMode = zov::kOpenRead, writeMode = zov::kOpenWrite, from = 0, to = 0,
                     status = 0, whole = 1, quote = 0;
        zov::FileOpen(in, readMode, from, status);
        zov::FileOpen(out, writeMode, to, status);
        zov::FileReadItem(from, header, whole);
        zov::FilePrintLine(to, header, quote);
        while (zov::FileEof(from) == 0) {
            std::int32_t mode = zov::kReadContinuation, extra = -1, scramble = 0;
            zov::ReadRecord(from, mode);
            zov::WriteRecord(to, extra, scramble);
        }
        zov::FileClose(from);
        // Flushed to the disk once at the end, as the run's copy is before it replaces the file.
        if (!zov::FileSyncClose(to)) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadWriteRecordFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
