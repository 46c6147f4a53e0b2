// A stored-transaction update pass (every record read, checked and copied into the work file)
// over data files of 1,000, 10,000 and 100,000 records, beside a plain copy of the same file that
// is flushed to the disk once at its end (the floor).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/transaction_update.h"
#include "interface/request_entry.h"
#include "runtime/engine_globals.h"
#include "runtime/messages.h"
#include "zovdll32.h"

namespace {

const std::string& Folder() {
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zov-bench-stored-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return pattern + "/";
    }();
    return path;
}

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

// An engine initialised on a copy of the sample installation, its data files named after base.
void Engine(const std::string& base) {
    static const bool initialised = [] {
        for (const auto& entry : std::filesystem::directory_iterator(ZOV_ENGINE_DATA_DIR))
            std::filesystem::copy_file(entry.path(), Folder() + entry.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(Folder());
        // A library loaded afresh here: its program directory is this folder.
        zov::ResetEngineGlobals();
        while (zov::LibraryAttachCount() > 0) zov::LibraryDetach();
        zov::LibraryAttach();
        std::string text = "I1";
        ZQREQUEST r{};
        r.lpszRequestString = text.c_str();
        r.cbRequestStringSize = static_cast<std::int16_t>(text.size());
        r.nNotifyMode = 3;
        return D32ZQProcess(&r) == 0;
    }();
    if (!initialised) std::abort();
    auto& g = zov::G();
    g.DataFileBase = base;
    g.DataFileLetters = "C";
}

void BM_TransactionUpdate(benchmark::State& state) {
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
