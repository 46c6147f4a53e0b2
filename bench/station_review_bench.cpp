// The station's review over the engine's files, each beside its floor: the settled-transaction
// search over ten years of monthly history files against a plain getline-and-split loop with the
// same prefix test; the rewrite of a data file against a plain copy, flush and rename; the export
// to a new database table against raw prepared inserts in one transaction.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/screen_templates.h"
#include "floor.h"
#include "form/pending_view.h"
#include "review/data_file_rewrite.h"
#include "review/import_export.h"
#include "review/trans_lookup.h"
#include "shell/station_strings.h"
#include "win32/clock.h"
#include "win32/resource_module.h"

namespace {

namespace fs = std::filesystem;
constexpr int kHistoryRecords = 100, kDataRecords = 100000;

std::string RecordLine(int i) {
    std::string line =
        "\"C1\",\"4111111111111111\",\"0512\",\"" + std::to_string(i % 1000) + ".00\",\"CLERK\"";
    for (int f = 5; f < 22; ++f) line += ",\"\"";
    return line;
}

struct Folder {
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    fs::path dir;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zov-review-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
    }
    ~Folder() { fs::remove_all(dir); }
};

// Ten years of history: 1,200 files of 100 two-line records.
const Folder& History() {
    static const Folder f;
    static const bool filled = [] {
        for (int y = 1988; y <= 1997; ++y)
            for (int m = 1; m <= 12; ++m)
                for (char letter : std::string("cavms12345")) {
                    char name[32];
                    std::snprintf(name, sizeof name, "vandrel%c.%d%02d", letter, y % 10, m);
                    std::ofstream out(f.dir / name, std::ios::binary);
                    char date[16];
                    std::snprintf(date, sizeof date, "%02d-15-%04d", m, y);
                    for (int i = 0; i < kHistoryRecords; ++i)
                        out << RecordLine(i) << "\n\"" << date << "\",\"10:00:00\",\"K" << i
                            << "\",\"A\",\"\",\"17\"\n";
                }
        return true;
    }();
    (void)filled;
    return f;
}

const Folder& Data() {
    static const Folder f;
    static const bool filled = [] {
        std::ofstream out(f.dir / "vandrela.000", std::ios::binary);
        for (int i = 0; i < kDataRecords; ++i)
            out << RecordLine(i) << "\n\"A12345\",\"\",\"K" << i << "\",\"A\",\"\",\"17\"\n";
        return true;
    }();
    (void)filled;
    return f;
}

std::unique_ptr<station::CPageSet> Pages() {
    std::vector<station::TransactionTemplate> templates(1);
    templates[0].code = "C1", templates[0].name = "Sale", templates[0].fieldCount = 21;
    const std::pair<const char*, int> fields[] = {{"ACT", 0}, {"EXP", 1}, {"AMT", 2}, {"CMc", 3}};
    for (auto [code, index] : fields) {
        station::FieldTemplate f;
        f.code = code, f.label = code, f.display = true;
        f.fieldIndex = static_cast<unsigned char>(index);
        templates[0].fields.push_back(f);
    }
    auto set = std::make_unique<station::CPageSet>();
    station::BuildPageSet(*set, 'C', 'V', templates);
    return set;
}

struct CreditView : station::PendingView {
    int CurrentListKind() const override { return 0; }
};

void BM_SettledSearch(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_SettledSearchFloor", "3x");
    win32::load_module(station::kResourceModuleName, ZOV_STATION_DATA_DIR "/vandrell.dll");
    win32::clock::use_manual({1997, 12, 23, 10, 0, 0, 2});
    CreditView view;
    view.pageSets[0] = Pages();
    view.dataFileSet.m_strDataDir = History().dir.string() + "/";
    view.dataFileSet.m_bTrainingMode = 0;
    station::CTransLookupDlg dlg(&view);
    dlg.ShowLookup(true);
    dlg.m_strStartDate = "01-01-1988";
    dlg.m_criteria.account = "4*";
    dlg.OnFind();
    if (dlg.m_list.GetItemCount() != 1200 * kHistoryRecords)
        state.SkipWithError(("found " + std::to_string(dlg.m_list.GetItemCount())).c_str());
    dlg.ClearResults();
    dlg.m_criteria.account = "5*";  // no account matches: every record is read and tested
    for (auto _ : state) {
        dlg.OnFind();
        dlg.ClearResults();
        benchmark::DoNotOptimize(dlg.m_list.GetItemCount());
    }
    win32::clock::use_real();
}
BENCHMARK(BM_SettledSearch)->Unit(benchmark::kMillisecond);

void BM_SettledSearchFloor(benchmark::State& state) {
    const std::string dir = History().dir.string() + "/";
    std::vector<std::string> names;
    for (int y = 1988; y <= 1997; ++y)
        for (int m = 1; m <= 12; ++m)
            for (char letter : std::string("cavms12345")) {
                char name[32];
                std::snprintf(name, sizeof name, "vandrel%c.%d%02d", letter, y % 10, m);
                names.push_back(dir + name);
            }
    for (auto _ : state) {
        int found = 0;
        std::string first, second;
        for (const std::string& name : names) {
            std::ifstream in(name, std::ios::binary);
            // The account is the record's second field, after its quote.
            while (std::getline(in, first) && std::getline(in, second)) {
                const std::size_t comma = first.find(',');
                if (comma != std::string::npos && comma + 2 < first.size() &&
                    first[comma + 2] == '5')
                    ++found;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SettledSearchFloor)->Unit(benchmark::kMillisecond);

void BM_RewriteDataFile(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_RewriteDataFileFloor", "3x");
    const std::string file = (Data().dir / "vandrela.000").string();
    std::ifstream in(file, std::ios::binary);
    std::string line;
    long position = 0, target = 0;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i == kDataRecords) target = position;  // the middle record line
        position += static_cast<long>(line.size()) + 1;
    }
    station::DataFileRewrite r;
    r.fileName = file;
    r.recordPosition = target;
    r.isRecordCode = [](std::string_view code) { return code == "C1"; };
    bool deleted = true;
    for (auto _ : state) {
        r.mode = deleted ? station::RewriteMode::kMarkDeleted : station::RewriteMode::kMarkRestored;
        deleted = !deleted;
        benchmark::DoNotOptimize(station::RewriteDataFile(r));
    }
}
BENCHMARK(BM_RewriteDataFile)->Unit(benchmark::kMillisecond);

void BM_RewriteDataFileFloor(benchmark::State& state) {
    const std::string file = (Data().dir / "vandrela.000").string();
    const std::string work = (Data().dir / "vandrela.tmp").string();
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fsync(fd);
        ::close(fd);
        std::rename(work.c_str(), file.c_str());
    }
}
BENCHMARK(BM_RewriteDataFileFloor)->Unit(benchmark::kMillisecond);

void BM_ExportTable(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_ExportTableFloor", "3x");
    win32::load_module(station::kResourceModuleName, ZOV_STATION_DATA_DIR "/vandrell.dll");
    CreditView view;
    view.pageSets[0] = Pages();
    view.dataFileSet.m_strDataDir = Data().dir.string() + "/";
    view.dataFileSet.m_bTrainingMode = 0;
    view.dataFileSet.m_strBatchLetters = "A";
    station::CImportExportDlg dlg(true, &view);
    dlg.OnInitDialog();
    dlg.AddAllFields();
    const std::string target = (Data().dir / "out.db").string();
    for (auto _ : state) {
        std::remove(target.c_str());
        dlg.HasExportData(0);
        benchmark::DoNotOptimize(dlg.ExportTransactions(target));
    }
}
BENCHMARK(BM_ExportTable)->Unit(benchmark::kMillisecond);

void BM_ExportTableFloor(benchmark::State& state) {
    const std::string source = (Data().dir / "vandrela.000").string();
    const std::string target = (Data().dir / "floor.db").string();
    for (auto _ : state) {
        std::remove(target.c_str());
        sqlite3* db = nullptr;
        sqlite3_open(target.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE T (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT); BEGIN", nullptr,
                     nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
        std::ifstream in(source, std::ios::binary);
        std::string line;
        std::vector<std::string> fields;
        while (std::getline(in, line)) {
            if (line.compare(0, 4, "\"C1\"") != 0) continue;
            fields.clear();
            std::stringstream split(line);
            for (std::string f; fields.size() < 5 && std::getline(split, f, ',');)
                fields.push_back(f);
            sqlite3_reset(insert);
            for (int i = 0; i < 5; ++i)
                sqlite3_bind_text(insert, i + 1, fields[i].data(),
                                  static_cast<int>(fields[i].size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_ExportTableFloor)->Unit(benchmark::kMillisecond);

}  // namespace
