// The upgrade's installation search over a tree of 10,000 folders (one installation with set
// files in it), beside fts(3) walking the same tree without following links. The search must
// stay within 1.5 times the fts walk.
#include <benchmark/benchmark.h>
#include <fts.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "floor.h"
#include "installation.h"

namespace {

namespace fs = std::filesystem;

const std::string& Tree() {
    static const std::string root = [] {
        std::string pattern = (fs::temp_directory_path() / "zov-bench-scan-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b)
                for (int c = 0; c < 100; ++c) {
                    const fs::path leaf = fs::path(pattern) / std::to_string(a) /
                                          std::to_string(b) / ("f" + std::to_string(c));
                    fs::create_directories(leaf);
                    if (c % 10 == 0) std::ofstream(leaf / "batch.dat") << "x";
                }
        const fs::path install = fs::path(pattern) / "5" / "5" / "f55";
        for (const char* name : {"ZOVGUI32", "vr.txm", "VANDRELL.SET"})
            std::ofstream(install / name) << "2.1\r\n";
        std::atexit([] { fs::remove_all(Tree()); });
        return pattern;
    }();
    return root;
}

void BM_ScanDirectory(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_FtsWalk", "1.5x");
    const std::string& root = Tree();
    for (auto _ : state) {
        std::vector<migrwiz::FoundInstallation> found;
        migrwiz::ScanDirectory(root, found);
        if (found.size() != 1) state.SkipWithError("installation not found");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ScanDirectory)->Unit(benchmark::kMillisecond);

void BM_FtsWalk(benchmark::State& state) {
    std::string root = Tree();
    for (auto _ : state) {
        char* paths[] = {root.data(), nullptr};
        FTS* fts = ::fts_open(paths, FTS_PHYSICAL | FTS_XDEV | FTS_NOCHDIR, nullptr);
        std::size_t entries = 0;
        while (FTSENT* e = ::fts_read(fts)) entries += e->fts_info == FTS_F ? 1 : 0;
        ::fts_close(fts);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_FtsWalk)->Unit(benchmark::kMillisecond);

}  // namespace
