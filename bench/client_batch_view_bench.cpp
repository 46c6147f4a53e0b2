// The client's batch window over 9,999 transactions: its refill (every row's nine texts) and a
// refill followed by a sort on each column, beside a plain loop that reads the same keys from the
// same 748-byte records, formats the same row texts and std::sorts them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/diag_log.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "batch/batch_list.h"
#include "batch/batch_view.h"
#include "client_batch.h"
#include "client_strings.h"
#include "entry/auth_doc.h"
#include "floor.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace {

constexpr int kTransactions = 9999;
namespace txn = orlen::txn;

class Batch {
  public:
    Batch() {
        orlen::ResetEngineState();
        std::string pattern = (std::filesystem::temp_directory_path() / "client-view-XXXXXX").string();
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
        orlen::SetClientDownloadStarter([](bool) {});
        batch = std::make_unique<orlen::CClientBatch>(station, &list);
        for (int n = 0; n < kTransactions; ++n) {
            orlen::CTransaction t(station, batch.get());
            char account[20];
            std::snprintf(account, sizeof account, "4%015d", (n * 7919) % 1000003);
            t.SetText(txn::kAccount, txn::kAccountSlot, account, 16);
            t.SetText(txn::kExpiry, txn::kExpirySlot, "1229", 4);
            char invoice[12];
            std::snprintf(invoice, sizeof invoice, "%d", (n * 31) % 9973);
            t.SetText(txn::kInvoice, txn::kInvoiceSlot, invoice, std::strlen(invoice));
            t.SetText(txn::kApprovalCode, txn::kApprovalCodeSlot, invoice, std::strlen(invoice));
            t.SetField16(txn::kType, std::int16_t(1 + n % 5));
            t.SetField16(txn::kCategory, std::int16_t(1 + n % 6));
            t.SetField16(txn::kStatus, orlen::kStatusApproved);
            t.SetField16(txn::kSequence, std::int16_t(n + 1));
            t.SetAmount(txn::kTotal, double((n * 37) % 10007) / 100.0);
            batch->AddTransaction(&t);
            records.emplace_back(t.record, t.record + txn::kRecordSize);
        }
        document = std::make_unique<orlen::CAuthDoc>("Batch.trx");
        document->SetStation(station, batch.get());
    }
    ~Batch() {
        document.reset();
        batch.reset();
        orlen::SetClientDownloadStarter(nullptr);
        orlen::SetupFile().Close();
        orlen::ResetEngineState();
        orlen::FreePluginResources();
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    orlen::CWorkStation* station = nullptr;
    orlen::CBatchList list;
    std::unique_ptr<orlen::CClientBatch> batch;
    std::unique_ptr<orlen::CAuthDoc> document;
    std::vector<std::vector<orlen::Byte>> records;
};

Batch& TheBatch() {
    static Batch batch;
    return batch;
}

// Column -1: the refill alone.
void BM_ClientBatchView(benchmark::State& state) {
    Batch& b = TheBatch();
    orlen::CBatchView view(b.document.get(), nullptr);
    view.OnInitialUpdate();
    const int column = int(state.range(0));
    for (auto _ : state) {
        view.Refill();
        if (column >= 0) view.OnColumnClick(column);
        benchmark::DoNotOptimize(view.Rows().data());
    }
    view.OnClose();
    zov::bench::AgainstFloor(state, "BM_ClientBatchViewFloor", "3x");
}
BENCHMARK(BM_ClientBatchView)->DenseRange(-1, 8)->Unit(benchmark::kMillisecond);

struct FloorRow {
    const orlen::Byte* record;
    std::string texts[9];
};

std::string Text(const orlen::Byte* r, std::size_t offset, std::size_t slot) {
    const std::size_t n = r[offset] < slot ? r[offset] : slot - 1;
    return std::string(reinterpret_cast<const char*>(r + offset + 1), n);
}
double Amount(const orlen::Byte* r) {
    double v;
    std::memcpy(&v, r + txn::kTotal, sizeof v);
    return v;
}
std::int16_t Word(const orlen::Byte* r, std::size_t offset) {
    std::int16_t v;
    std::memcpy(&v, r + offset, sizeof v);
    return v;
}

void BM_ClientBatchViewFloor(benchmark::State& state) {
    Batch& b = TheBatch();
    const int column = int(state.range(0));
    const std::string cards[7] = {"", orlen::ClientString(2210), orlen::ClientString(2211),
                                  orlen::ClientString(2212), orlen::ClientString(2213),
                                  orlen::ClientString(2214), orlen::ClientString(2215)};
    const std::string types[6] = {"", orlen::ClientString(2216), orlen::ClientString(2217),
                                  orlen::ClientString(2218), orlen::ClientString(2219),
                                  orlen::ClientString(2220)};
    std::vector<FloorRow> rows;
    for (auto _ : state) {
        rows.clear();
        for (const auto& record : b.records) {
            const orlen::Byte* r = record.data();
            FloorRow row;
            row.record = r;
            row.texts[0] = Text(r, txn::kAccount, txn::kAccountSlot);
            orlen::MaskDigitRuns(reinterpret_cast<orlen::Byte*>(row.texts[0].data()), row.texts[0].size());
            row.texts[1] = Text(r, txn::kExpiry, txn::kExpirySlot);
            char amount[48];
            std::snprintf(amount, sizeof amount, "%.2f", Amount(r));
            row.texts[2] = amount;
            row.texts[3] = cards[Word(r, txn::kCategory) % 7];
            row.texts[4] = types[Word(r, txn::kType) % 6];
            row.texts[5] = Text(r, txn::kInvoice, txn::kInvoiceSlot);
            row.texts[6] = Text(r, txn::kCustomerCode, txn::kCustomerCodeSlot);
            row.texts[7] = Text(r, txn::kApprovalCode, txn::kApprovalCodeSlot);
            rows.push_back(std::move(row));
        }
        auto text = [](std::size_t offset, std::size_t slot) {
            return [=](const FloorRow& a, const FloorRow& c) {
                return Text(a.record, offset, slot) < Text(c.record, offset, slot);
            };
        };
        switch (column) {
            case 0: std::sort(rows.begin(), rows.end(), text(txn::kAccount, txn::kAccountSlot)); break;
            case 1: std::sort(rows.begin(), rows.end(), text(txn::kExpiry, txn::kExpirySlot)); break;
            case 2:
                std::sort(rows.begin(), rows.end(),
                          [](const FloorRow& a, const FloorRow& c) { return Amount(a.record) < Amount(c.record); });
                break;
            case 3:
            case 4: {
                const std::size_t offset = column == 3 ? txn::kCategory : txn::kType;
                std::sort(rows.begin(), rows.end(), [offset](const FloorRow& a, const FloorRow& c) {
                    return Word(a.record, offset) < Word(c.record, offset);
                });
                break;
            }
            case 5: std::sort(rows.begin(), rows.end(), text(txn::kInvoice, txn::kInvoiceSlot)); break;
            case 6: std::sort(rows.begin(), rows.end(), text(txn::kCustomerCode, txn::kCustomerCodeSlot)); break;
            case 7: std::sort(rows.begin(), rows.end(), text(txn::kApprovalCode, txn::kApprovalCodeSlot)); break;
            default: break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_ClientBatchViewFloor)->DenseRange(-1, 8)->Unit(benchmark::kMillisecond);

}  // namespace
