// The hub records of a 10 MB stream, 20 to 2048 bytes each and cut into chunks at random, taken
// from the record buffer and read (header test, fields split at TAB), beside a plain memchr
// splitter over the same chunks that finds each end byte and then each TAB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "floor.h"
#include "shared/hub_record.h"
#include "shared/record_buffer.h"

namespace {

struct Stream {
    std::string bytes;
    std::vector<std::size_t> chunks;  // lengths in order
    std::size_t records = 0;
};

const Stream& TheStream() {
    static const Stream stream = [] {
        Stream s;
        std::mt19937 random(62);
        std::uniform_int_distribution<std::size_t> length(20, 2048), field(1, 40), chunk(1, 4096);
        while (s.bytes.size() < (10u << 20)) {
            const std::size_t n = length(random);
            std::string record = "KifaRD002011";
            while (record.size() + 1 < n) {
                record += '\t';
                record.append(std::min(field(random), n - record.size() - 1), 'v');
            }
            record.resize(n - 1, 'v');
            record += '\x1e';
            s.bytes += record;
            ++s.records;
        }
        for (std::size_t at = 0; at < s.bytes.size();) {
            const std::size_t n = std::min(chunk(random), s.bytes.size() - at);
            s.chunks.push_back(n);
            at += n;
        }
        return s;
    }();
    return stream;
}

void BM_HubRecordStream(benchmark::State& state) {
    const Stream& s = TheStream();
    for (auto _ : state) {
        orlen::CRecordBuffer buffer(2048, 2048);
        std::size_t at = 0, records = 0, fields = 0;
        for (std::size_t chunk : s.chunks) {
            // A chunk bigger than the free area arrives over more than one receive.
            while (chunk > 0) {
                auto area = buffer.Reserve();
                const std::size_t n = std::min(chunk, area.size());
                std::memcpy(area.data(), s.bytes.data() + at, n);
                buffer.Commit(n);
                at += n;
                chunk -= n;
                for (auto r = buffer.Take(); !r.empty(); r = buffer.Take()) {
                    const std::string_view record(reinterpret_cast<const char*>(r.data()), r.size());
                    orlen::HubHeader header;
                    if (orlen::ReadHubHeader(record, header)) ++records;
                    std::string_view split[orlen::kMaxRecordFields];
                    fields += orlen::SplitRecordFields(record, split, orlen::kMaxRecordFields);
                }
            }
        }
        if (records != s.records) state.SkipWithError("records lost");
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes.size()));
    zov::bench::AgainstFloor(state, "BM_HubRecordMemchr", "1.5x");
}

// The floor: a carry of the unended rest, memchr for 0x1E, then memchr for each TAB up to ten
// fields, as the reader splits them.
void BM_HubRecordMemchr(benchmark::State& state) {
    const Stream& s = TheStream();
    for (auto _ : state) {
        std::vector<char> carry;
        carry.reserve(4096);
        std::size_t at = 0, records = 0, fields = 0;
        for (const std::size_t chunk : s.chunks) {
            carry.insert(carry.end(), s.bytes.data() + at, s.bytes.data() + at + chunk);
            at += chunk;
            const char* p = carry.data();
            const char* end = p + carry.size();
            while (const char* e = static_cast<const char*>(std::memchr(p, 0x1E, end - p))) {
                if (e - p >= 12 && std::memcmp(p, "Kifa", 4) == 0) ++records;
                const char* f = p;
                std::size_t n = 0;
                while (n < 10) {
                    ++n;
                    const char* t = static_cast<const char*>(std::memchr(f, '\t', e - f));
                    if (!t) break;
                    f = t + 1;
                }
                fields += n;
                p = e + 1;
            }
            carry.erase(carry.begin(), carry.begin() + (p - carry.data()));
        }
        if (records != s.records) state.SkipWithError("records lost");
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes.size()));
}

BENCHMARK(BM_HubRecordStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HubRecordMemchr)->Unit(benchmark::kMillisecond);

}  // namespace
