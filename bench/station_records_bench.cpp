// The station's open-batch list reading the engine's data file: 100,000 two-line records parsed
// into list rows, beside a floor that only reads the lines and splits them at the separators.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/screen_templates.h"
#include "common/trans_list.h"
#include "floor.h"
#include "form/pending_view.h"
#include "shell/station_strings.h"
#include "win32/resource_module.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRecords = 100000;

struct DataFile {
    fs::path dir;
    DataFile() {
        std::string pattern = (fs::temp_directory_path() / "zov-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        std::ofstream out(dir / "vandrela.000", std::ios::binary);
        out << "\"12-28-2026\"\n";
        for (int i = 0; i < kRecords; ++i) {
            out << "\"" << (i % 2 ? "C1" : "C4")
                << "\",\"4111111111111111\",\"0512B4111111111111111"
                << "^DOE/JOHN^0512101;4111111111111111=0512101?\",\"" << i % 1000 << ".00\","
                << "\"\",\"\",\"123456\",\"REF" << i << "\",\"0\"";
            for (int f = 9; f < 22; ++f) out << ",\"\"";
            out << "\n\"12-28-2026\",\"10:15:00\",\"K" << i << "\",\"A\",\"\",\"" << i << "\"\n";
        }
    }
    ~DataFile() { fs::remove_all(dir); }
    std::string Path() const { return (dir / "vandrela.000").string(); }
};

const DataFile& File() {
    static const DataFile file;
    return file;
}

std::unique_ptr<station::CPageSet> CreditPages() {
    std::vector<station::TransactionTemplate> templates(2);
    const char* codes[] = {"C1", "C4"};
    const std::pair<const char*, int> fields[] = {{"ACT", 0},  {"EXP", 1}, {"AMT", 2},
                                                  {"005", 99}, {"APV", 5}, {"REF", 6}};
    for (int t = 0; t < 2; ++t) {
        templates[t].code = codes[t];
        templates[t].name = codes[t];
        templates[t].fieldCount = 9;
        for (auto [code, index] : fields) {
            station::FieldTemplate f;
            f.code = code, f.label = code, f.display = true;
            f.fieldIndex = static_cast<unsigned char>(index);
            templates[t].fields.push_back(f);
        }
    }
    auto set = std::make_unique<station::CPageSet>();
    station::BuildPageSet(*set, 'C', 'V', templates);
    return set;
}

void BM_StationListRows(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_StationListFloor", "3x");
    win32::load_module(station::kResourceModuleName, ZOV_STATION_DATA_DIR "/vandrell.dll");
    station::PendingView view;
    view.pageSets[0] = CreditPages();
    view.dataFileSet.m_strDataDir = File().dir.string() + "/";
    view.dataFileSet.m_strBatchLetters = "A";
    view.dataFileSet.m_bTrainingMode = 0;
    station::CTransListCtrl list;
    list.SetupColumns(0, &view);
    for (auto _ : state) {
        list.ReloadRows();
        benchmark::DoNotOptimize(list.GetItemCount());
    }
    if (list.GetItemCount() != kRecords) state.SkipWithError("not every record was listed");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StationListRows)->Unit(benchmark::kMillisecond);

// The floor: read every line and split it into its fields at the separators.
void BM_StationListFloor(benchmark::State& state) {
    std::vector<std::string_view> fields;
    for (auto _ : state) {
        std::ifstream in(File().Path(), std::ios::binary);
        std::string line;
        std::size_t count = 0;
        while (std::getline(in, line)) {
            fields.clear();
            std::size_t start = 0;
            for (std::size_t pos; (pos = line.find("\",\"", start)) != std::string::npos;
                 start = pos + 3)
                fields.emplace_back(line.data() + start, pos - start);
            fields.emplace_back(line.data() + start, line.size() - start);
            count += fields.size();
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StationListFloor)->Unit(benchmark::kMillisecond);

}  // namespace
