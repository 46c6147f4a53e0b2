// 100,000 lines written and read back through the numbered-file runtime, beside a plain
// std::getline reader and std::ofstream writer of the same file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "floor.h"
#include "runtime/engine_globals.h"
#include "runtime/numbered_files.h"

namespace {

constexpr int kLines = 100000;
const std::string kLine = "\"SA\",\"4111111111111111\",\"1225\",\"12.34\",\"OK 123456\",\"\"";

// A folder of its own with the lines file in it, made once for all the benchmarks.
const std::string& LinesFile() {
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zov-bench-files-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::string file = pattern + "/lines.txt";
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < kLines; ++i) out << kLine << '\n';
        std::atexit(
            [] { std::filesystem::remove_all(std::filesystem::path(LinesFile()).parent_path()); });
        return file;
    }();
    return path;
}

void FreshEngine() {
    zov::ResetEngineGlobals();
    auto& g = zov::G();
    g.PathSeparator = "/";
    g.DataDirectory = std::filesystem::path(LinesFile()).parent_path().string() + "/";
}

void BM_NumberedFileWrite(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_FloorOfstreamWrite", "3x");
    FreshEngine();
    zov::Str name = zov::G().DataDirectory + "written.txt";
    for (auto _ : state) {
        std::int32_t mode = zov::kOpenWrite, number = 0, status = 0, quote = 0;
        zov::Str openName = name;
        zov::FileOpen(openName, mode, number, status);
        for (int i = 0; i < kLines; ++i) zov::FilePrintLine(number, kLine, quote);
        zov::FileClose(number);
    }
}
BENCHMARK(BM_NumberedFileWrite)->Unit(benchmark::kMillisecond);

void BM_FloorOfstreamWrite(benchmark::State& state) {
    FreshEngine();
    std::string name = zov::G().DataDirectory + "floor-written.txt";
    for (auto _ : state) {
        std::ofstream out(name, std::ios::binary);
        for (int i = 0; i < kLines; ++i) out << kLine << '\n';
    }
}
BENCHMARK(BM_FloorOfstreamWrite)->Unit(benchmark::kMillisecond);

void BM_NumberedFileReadItem(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_FloorGetline", "3x");
    FreshEngine();
    for (auto _ : state) {
        std::int32_t mode = zov::kOpenRead, number = 0, status = 0;
        zov::Str name = LinesFile();
        zov::FileOpen(name, mode, number, status);
        zov::Str line;
        std::size_t bytes = 0;
        do {
            mode = -1;
            zov::FileReadItem(number, line, mode);
            bytes += line.size();
        } while (mode == 0);
        zov::FileClose(number);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_NumberedFileReadItem)->Unit(benchmark::kMillisecond);

void BM_NumberedFileReadNextLine(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_FloorGetline", "3x");
    FreshEngine();
    for (auto _ : state) {
        zov::Str name = LinesFile(), line;
        std::int32_t status = 0;
        std::size_t bytes = 0;
        do {
            zov::FileReadNextLine(name, status, line);
            bytes += line.size();
        } while (status == 0);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_NumberedFileReadNextLine)->Unit(benchmark::kMillisecond);

void BM_FloorGetline(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(LinesFile(), std::ios::binary);
        std::string line;
        std::size_t bytes = 0;
        while (std::getline(in, line)) bytes += line.size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_FloorGetline)->Unit(benchmark::kMillisecond);

}  // namespace
