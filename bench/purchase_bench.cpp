// The line-item grids' and pages' read of the inventory, rows 1 to n in order through the
// purchase database, beside its floor: one ordered scan of the same table through SQLite, each
// row's columns joined into the same record text.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "floor.h"
#include "jet/jet.h"
#include "purchase/purchase_database.h"

namespace {

namespace fs = std::filesystem;
constexpr int kItems = 10000;

// The product's purchase database with 10,000 items inserted in no particular order.
const std::string& Database() {
    static const std::string path = [] {
        std::string pattern = (fs::temp_directory_path() / "zov-purchase-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { fs::remove_all(fs::path(Database()).parent_path()); });
        std::ifstream in(fs::path(ZOV_STATION_DATA_DIR) / "purchase.sql");
        std::string sql{std::istreambuf_iterator<char>(in), {}};
        sql += "BEGIN;";
        for (int i = 0; i < kItems; ++i) {
            const int key = (i * 7919) % kItems;
            sql += "INSERT INTO InventoryTable VALUES ('P-" + std::to_string(100000 + key) +
                   "', 'Item number " + std::to_string(key) + "', 'Each', 'UOM', '" +
                   std::to_string(key % 500) + ".25', 'Goods', '1234');";
        }
        sql += "COMMIT;";
        const std::string file = pattern + "/purchase.mdb";
        if (!jet::Database::Build(file, sql, nullptr)) std::abort();
        return file;
    }();
    return path;
}

void BM_PurchaseGetRecordInOrder(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_PurchaseOrderedScanFloor", "3x");
    station::CPurchaseDatabase db;
    if (db.Open(Database()) != 0) {
        state.SkipWithError("the database did not open");
        return;
    }
    std::string text;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const int count = db.GetRecordCount(station::kInventoryRows);
        for (int n = 1; n <= count; ++n) {
            db.GetRecord(n, text, station::kInventoryRows);
            bytes += text.size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PurchaseGetRecordInOrder)->Unit(benchmark::kMillisecond);

void BM_PurchaseOrderedScanFloor(benchmark::State& state) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("the database did not open");
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* scan = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT ProductCode, Description, UnitOfMeasure, UOMCode, UnitCost, "
                       "ItemType, CommodityCode FROM InventoryTable ORDER BY ProductCode",
                       -1, &scan, nullptr);
    std::string text;
    std::size_t bytes = 0;
    for (auto _ : state) {
        sqlite3_reset(scan);
        while (sqlite3_step(scan) == SQLITE_ROW) {
            text.clear();
            for (int c = 0; c < 7; ++c) {
                const unsigned char* v = sqlite3_column_text(scan, c);
                text.append(v ? reinterpret_cast<const char*>(v) : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(scan, c)));
                text += '\n';
            }
            bytes += text.size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kItems);
    sqlite3_finalize(scan);
    sqlite3_close(db);
}
BENCHMARK(BM_PurchaseOrderedScanFloor)->Unit(benchmark::kMillisecond);

}  // namespace
