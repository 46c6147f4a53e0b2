// The 0200 message of the independent-packer test (fields 2, 3, 4, 7, 11, 41, 49) set, packed and
// unpacked under the 1987 profile, beside a hand-written packer of the same fixed layout (the
// floor): the type, a 16-byte bitmap, field 2 with its two-digit length, the others as they are.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>

#include "floor.h"
#include "jw_iso.h"
#include "jw_log.h"

namespace {

struct Field {
    int number;
    const char* value;
    bool llvar;
};
constexpr Field kFields[] = {{2, "4761739001010119", true},
                             {3, "000000", false},
                             {4, "000000005000", false},
                             {7, "0911131411", false},
                             {11, "000001", false},
                             {41, "12345678", false},
                             {49, "404", false}};

void BM_IsoPackUnpack(benchmark::State& state) {
    JwLog log("IsoBench", 0, nullptr, 0, 0, JwLog::kEventLog);
    JwIsoFmtMsg format(log);
    if (format.eGetFile(ZOV_ISO_PROFILES "/iso1987.ini") != GT_SUCCESS) {
        state.SkipWithError("the profile does not load");
        return;
    }
    unsigned char packed[256];
    for (auto _ : state) {
        JwIsoMsg message(log, &format);
        message.stGetHeader()[0].eSetString("0200");
        for (const Field& f : kFields) message.stGetData()[f.number - 1].eSetString(f.value);
        const int length = message.nPack(packed, sizeof packed);
        JwIsoMsg read(log, &format);
        benchmark::DoNotOptimize(read.nUnpack(packed, length));
        benchmark::DoNotOptimize(read.stGetData()[10].pszGetString());
    }
    zov::bench::AgainstFloor(state, "BM_HandPackUnpack", "3x");
}
BENCHMARK(BM_IsoPackUnpack)->Unit(benchmark::kMicrosecond);

// Field n's width: 0 for the one variable field.
int Width(int number) {
    switch (number) {
        case 3:
        case 11:
            return 6;
        case 4:
            return 12;
        case 7:
            return 10;
        case 41:
            return 8;
        case 49:
            return 3;
        default:
            return 0;
    }
}

void BM_HandPackUnpack(benchmark::State& state) {
    unsigned char packed[256];
    for (auto _ : state) {
        std::array<std::string, 129> values;
        for (const Field& f : kFields) values[static_cast<std::size_t>(f.number)] = f.value;
        // Pack.
        std::size_t at = 0;
        std::memcpy(packed, "0200", 4);
        at = 4;
        unsigned char* bitmap = packed + at;
        std::memset(bitmap, 0, 16);
        bitmap[0] = 0x80;
        at += 16;
        for (int n = 2; n <= 128; ++n) {
            const std::string& v = values[static_cast<std::size_t>(n)];
            if (v.empty()) continue;
            bitmap[(n - 1) / 8] |= static_cast<unsigned char>(0x80 >> ((n - 1) % 8));
            if (Width(n) == 0) {
                packed[at++] = static_cast<unsigned char>('0' + v.size() / 10);
                packed[at++] = static_cast<unsigned char>('0' + v.size() % 10);
            }
            std::memcpy(packed + at, v.data(), v.size());
            at += v.size();
        }
        // Unpack.
        std::array<std::string, 129> read;
        std::size_t from = 20;
        for (int n = 2; n <= 128 && from <= at; ++n) {
            if (!(packed[4 + (n - 1) / 8] & (0x80 >> ((n - 1) % 8)))) continue;
            std::size_t width = static_cast<std::size_t>(Width(n));
            if (width == 0) {
                width =
                    static_cast<std::size_t>((packed[from] - '0') * 10 + packed[from + 1] - '0');
                from += 2;
            }
            read[static_cast<std::size_t>(n)].assign(reinterpret_cast<const char*>(packed + from),
                                                     width);
            from += width;
        }
        benchmark::DoNotOptimize(read[11]);
    }
}
BENCHMARK(BM_HandPackUnpack)->Unit(benchmark::kMicrosecond);

}  // namespace
