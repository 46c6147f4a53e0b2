// The record reader and writer over 100,000 record lines, beside a plain quoted-split reader and
// a plain joiner of the same bytes (the floor).
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "floor.h"
#include "record/record_line.h"
#include "runtime/engine_globals.h"

namespace {

constexpr int kRecords = 100000;

struct Record {
    std::string code;
    std::array<std::string, 21> fields;
};

const std::vector<Record>& Records() {
    static const std::vector<Record> records = [] {
        std::vector<Record> out(kRecords);
        for (int n = 0; n < kRecords; ++n) {
            Record& r = out[static_cast<std::size_t>(n)];
            r.code = n % 2 ? "CR" : "SA";
            r.fields[0] = std::to_string(1000 + n % 977) + ".00";
            r.fields[1] = "";
            r.fields[2] = "41111111" + std::to_string(10000000 + n);
            r.fields[3] = "2512";
            r.fields[4] = "MERCHANT " + std::to_string(n % 31) + ", STORE";
            for (std::size_t i = 5; i < 21; ++i)
                r.fields[i] = i % 3 ? "" : std::to_string(i * n % 9973);
        }
        return out;
    }();
    return records;
}

// The lines as the writer makes them in memory (main and continuation line together).
const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = [] {
        zov::ResetEngineGlobals();
        auto& g = zov::G();
        g.ExtensionValue1 = std::string("12-26-2026");
        g.ExtensionValue2 = std::string("10:00:00");
        g.ExtensionValue3 = std::string("APPROVED 123456");
        g.ExtensionValue3Length = 15;
        g.ExtensionValue4 = std::string(1, 'A');
        g.ExtensionValue6 = std::string(1, '7');
        std::vector<std::string> out;
        out.reserve(kRecords);
        for (const Record& r : Records()) {
            g.WorkString = r.code;
            for (std::size_t i = 0; i < 21; ++i) g.FieldValueArray[i] = r.fields[i];
            std::int32_t memory = -1, extension = -1, scramble = 0;
            zov::WriteRecord(memory, extension, scramble);
            out.push_back(g.WorkString);
        }
        return out;
    }();
    return lines;
}

void BM_RecordParse(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_FloorQuotedSplit", "3x");
    const auto& lines = Lines();
    auto& g = zov::G();
    for (auto _ : state) {
        for (const std::string& line : lines) {
            g.WorkString = line;
            std::int32_t fromMemory = 0, mode = 0;
            zov::ReadRecord(fromMemory, mode);
            benchmark::DoNotOptimize(g.FieldValueArray.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RecordParse)->Unit(benchmark::kMillisecond);

void BM_FloorQuotedSplit(benchmark::State& state) {
    const auto& lines = Lines();
    std::string work;
    std::array<std::string, 28> items;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            work = line;
            std::string_view text(work);
            text.remove_prefix(1);
            std::size_t p = 0, n = 0;
            while (p <= text.size() && n < items.size()) {
                std::size_t q = text.find('"', p);
                if (q == std::string_view::npos) q = text.size();
                items[n++].assign(text.data() + p, q - p);
                p = q + 3;
            }
            for (; n < items.size(); ++n) items[n].clear();
            benchmark::DoNotOptimize(items.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FloorQuotedSplit)->Unit(benchmark::kMillisecond);

void BM_RecordCompose(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_FloorQuotedJoin", "3x");
    const auto& records = Records();
    Lines();
    auto& g = zov::G();
    for (auto _ : state) {
        for (const Record& r : records) {
            g.WorkString = r.code;
            for (std::size_t i = 0; i < 21; ++i) g.FieldValueArray[i] = r.fields[i];
            std::int32_t memory = -1, extension = -1, scramble = 0;
            zov::WriteRecord(memory, extension, scramble);
            benchmark::DoNotOptimize(g.WorkString.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RecordCompose)->Unit(benchmark::kMillisecond);

void BM_FloorQuotedJoin(benchmark::State& state) {
    const auto& records = Records();
    Lines();
    const auto& g = zov::G();
    std::string code;
    std::array<std::string, 21> fields;
    std::string out, previous;
    for (auto _ : state) {
        for (const Record& r : records) {
            code = r.code;
            for (std::size_t i = 0; i < 21; ++i) fields[i] = r.fields[i];
            out.clear();
            out += '"';
            out += code;
            for (const auto& f : fields) out.append("\",\"").append(f);
            for (const std::string* e :
                 {&g.ExtensionValue1, &g.ExtensionValue2, &g.ExtensionValue3, &g.ExtensionValue4,
                  &g.ExtensionValue5, &g.ExtensionValue6})
                out.append("\",\"").append(*e);
            out += '"';
            out.swap(previous);
            benchmark::DoNotOptimize(previous.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FloorQuotedJoin)->Unit(benchmark::kMillisecond);

}  // namespace
