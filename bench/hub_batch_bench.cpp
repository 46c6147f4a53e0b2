// A workstation engine batch of 10,000 approved sales: appended with a flush each, updated in
// place with a flush each, loaded with its totals, and compacted into a new file renamed over
// the old one; beside plain loops on the same 748-byte records with the same fsyncs and rename
// in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "base/platform.h"
#include "floor.h"
#include "plugins/plugin_tables.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace {

constexpr int kSales = 10000;
constexpr std::size_t kRecord = orlen::txn::kRecordSize;

// A started engine (the sample plug-in, Setup.orl, one station) in a fresh folder.
class Engine {
  public:
    Engine() {
        orlen::ResetEngineState();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "hub-batch-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        orlen::E().programFolder = folder;
        orlen::E().engineMode = 2;
        std::ifstream in(ORLEN_SAMPLE_PLUGIN, std::ios::binary);
        orlen::PluginResources().LoadBytes(std::string(std::istreambuf_iterator<char>(in), {}));
        orlen::SetupFile().Open(orlen::SetupFilePath());
        orlen::LoadGlobalOptions();
        orlen::SetWord(orlen::GlobalOptions(), 14, 7);
        orlen::SetupFile().PutResource(orlen::GlobalOptions(), "Opts", orlen::kGlobalOptionsId,
                                       orlen::kGlobalOptionsSize, "Global");
        orlen::LoadSetup();
        station = orlen::LocalWorkStation();
    }
    ~Engine() {
        orlen::SetupFile().Close();
        orlen::ResetEngineState();
        orlen::FreePluginResources();
        std::filesystem::remove_all(folder);
    }
    std::unique_ptr<orlen::CTransaction> Sale(orlen::CBatch* batch, int n) const {
        auto t = std::make_unique<orlen::CTransaction>(station, batch);
        const char* account = "4111111111111111";
        t->SetText(orlen::txn::kAccount, orlen::txn::kAccountSlot, account, 16);
        t->ResolveIssuer();
        t->SetField16(orlen::txn::kType, orlen::kTypeSale);
        t->SetField16(orlen::txn::kStatus, orlen::kStatusApproved);
        const double amount = 1.0 + n % 100;
        t->SetAmount(orlen::txn::kLineAmount, amount);
        t->SetAmount(orlen::txn::kTotal, amount);
        return t;
    }
    // A batch of kSales sales, closed; its name.
    std::string Filled() {
        orlen::CBatch batch(station, nullptr);
        batch.CreateNew(folder.c_str(), nullptr);
        for (int n = 0; n < kSales; ++n) batch.AddTransaction(Sale(&batch, n).get(), true);
        return std::string(reinterpret_cast<const char*>(batch.Name() + 1), batch.Name()[0]);
    }

    std::string folder;
    orlen::CWorkStation* station = nullptr;
};

// The floor's records: the same bytes the engine writes.
std::vector<std::vector<orlen::Byte>> Records(Engine& engine) {
    orlen::CBatch batch(engine.station, nullptr);
    std::vector<std::vector<orlen::Byte>> records;
    for (int n = 0; n < kSales; ++n) {
        auto t = engine.Sale(&batch, n);
        t->SetField16(orlen::txn::kItemNumber, std::int16_t(n + 1));
        std::vector<orlen::Byte> r(kRecord);
        t->RecordForFile(r.data());
        records.push_back(std::move(r));
    }
    return records;
}

void BM_HubBatchAppend(benchmark::State& state) {
    Engine engine;
    for (auto _ : state) {
        state.PauseTiming();
        orlen::CBatch batch(engine.station, nullptr);
        batch.CreateNew(engine.folder.c_str(), nullptr);
        std::vector<std::unique_ptr<orlen::CTransaction>> sales;
        for (int n = 0; n < kSales; ++n) sales.push_back(engine.Sale(&batch, n));
        state.ResumeTiming();
        for (auto& sale : sales) benchmark::DoNotOptimize(batch.AddTransaction(sale.get()));
        state.PauseTiming();
        batch.CloseFile();
        std::filesystem::remove(
            engine.folder + "/" +
            std::string(reinterpret_cast<const char*>(batch.Name() + 1), batch.Name()[0]));
        state.ResumeTiming();
    }
    zov::bench::AgainstFloor(state, "BM_HubBatchAppendFloor", "1.5x");
}
BENCHMARK(BM_HubBatchAppend)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HubBatchAppendFloor(benchmark::State& state) {
    Engine engine;
    const auto records = Records(engine);
    const std::string path = engine.folder + "/floor.TRX";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        off_t at = 0;
        for (const auto& r : records) {
            benchmark::DoNotOptimize(::pwrite(fd, r.data(), kRecord, at));
            at += off_t(kRecord);
            ::fsync(fd);
        }
        ::close(fd);
    }
}
BENCHMARK(BM_HubBatchAppendFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HubBatchUpdate(benchmark::State& state) {
    Engine engine;
    orlen::CBatch batch(engine.station, nullptr);
    batch.CreateNew(engine.folder.c_str(), nullptr);
    std::vector<std::unique_ptr<orlen::CTransaction>> sales;
    for (int n = 0; n < kSales; ++n) {
        sales.push_back(engine.Sale(&batch, n));
        batch.AddTransaction(sales.back().get(), true);
    }
    for (auto _ : state) {
        for (auto& sale : sales) {
            sale->SetAmount(orlen::txn::kTip, 1.0);
            benchmark::DoNotOptimize(batch.UpdateTransaction(sale.get()));
        }
    }
    zov::bench::AgainstFloor(state, "BM_HubBatchUpdateFloor", "1.5x");
}
BENCHMARK(BM_HubBatchUpdate)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HubBatchUpdateFloor(benchmark::State& state) {
    Engine engine;
    const auto records = Records(engine);
    const std::string path = engine.folder + "/floor.TRX";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    for (std::size_t i = 0; i < records.size(); ++i)
        ::pwrite(fd, records[i].data(), kRecord, off_t(i * kRecord));
    for (auto _ : state) {
        // Each record read back at its place, its amounts out of the totals and in again, and
        // rewritten from byte 24 on.
        std::vector<orlen::Byte> stored(kRecord);
        double total = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const off_t at = off_t(i * kRecord);
            ::pread(fd, stored.data(), kRecord, at);
            double amount;
            std::memcpy(&amount, stored.data() + orlen::txn::kTotal, 8);
            total += amount - amount;
            benchmark::DoNotOptimize(::pwrite(fd, records[i].data() + 24, kRecord - 24, at + 24));
            ::fsync(fd);
        }
        benchmark::DoNotOptimize(total);
    }
    ::close(fd);
}
BENCHMARK(BM_HubBatchUpdateFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HubBatchLoad(benchmark::State& state) {
    Engine engine;
    const std::string name = engine.Filled();
    orlen::Byte pname[64];
    pname[0] = orlen::Byte(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    for (auto _ : state) {
        orlen::CBatch batch(engine.station, nullptr);
        benchmark::DoNotOptimize(batch.OpenByName(pname, engine.folder.c_str(), nullptr));
        benchmark::DoNotOptimize(batch.ItemCount());
    }
    zov::bench::AgainstFloor(state, "BM_HubBatchLoadFloor", "3x");
}
BENCHMARK(BM_HubBatchLoad)->Unit(benchmark::kMillisecond);

// Reads every record by its header and keeps a copy, summing the amounts by status.
void BM_HubBatchLoadFloor(benchmark::State& state) {
    Engine engine;
    const std::string path = engine.folder + "/" + engine.Filled();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::vector<std::vector<orlen::Byte>> loaded;
        double byStatus[9] = {};
        int counts[9] = {};
        orlen::Byte header[24];
        off_t at = 0;
        while (::pread(fd, header, 24, at) == 24) {
            const std::uint16_t size = std::uint16_t(header[4] | header[5] << 8);
            std::vector<orlen::Byte> r(kRecord);
            ::pread(fd, r.data(), size, at);
            at += size;
            const int status = r[orlen::txn::kStatus] % 9;
            double amount;
            std::memcpy(&amount, r.data() + orlen::txn::kTotal, 8);
            byStatus[status] += amount;
            ++counts[status];
            loaded.push_back(std::move(r));
        }
        ::close(fd);
        benchmark::DoNotOptimize(byStatus);
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(loaded.data());
    }
}
BENCHMARK(BM_HubBatchLoadFloor)->Unit(benchmark::kMillisecond);

void BM_HubBatchCompact(benchmark::State& state) {
    Engine engine;
    const std::string name = engine.Filled();
    orlen::Byte pname[64];
    pname[0] = orlen::Byte(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    orlen::CBatch batch(engine.station, nullptr);
    batch.OpenByName(pname, engine.folder.c_str(), nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(batch.CompactAndReplace());
    zov::bench::AgainstFloor(state, "BM_HubBatchCompactFloor", "2x");
}
BENCHMARK(BM_HubBatchCompact)->UseRealTime()->Unit(benchmark::kMillisecond);

// The records written one by one into a new file, flushed, renamed over the old one and the
// folder flushed.
void BM_HubBatchCompactFloor(benchmark::State& state) {
    Engine engine;
    const auto records = Records(engine);
    const std::string path = engine.folder + "/floor.TRX", work = engine.folder + "/$$New";
    for (auto _ : state) {
        const int fd = ::open(work.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        off_t at = 0;
        for (const auto& r : records) {
            benchmark::DoNotOptimize(::pwrite(fd, r.data(), kRecord, at));
            at += off_t(kRecord);
        }
        ::fsync(fd);
        ::rename(work.c_str(), path.c_str());
        const int dir = ::open(engine.folder.c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(dir);
        ::close(dir);
        ::close(fd);
    }
}
BENCHMARK(BM_HubBatchCompactFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
