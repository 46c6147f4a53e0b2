// A 20-field packet built from a 'PacK' template and taken apart by a 'PpcK' template of the
// loaded plug-ins, beside hand-written code for the same fields in the same run (snprintf and
// copies out, strtol, strtod and copies back): ten numbers zero-padded to 8, nine texts and an
// amount in zero-padded cents, each ended by a field separator.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "floor.h"
#include "packet/packet.h"
#include "shared/plugin_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kFs = 0x1C;
constexpr int kPackets = 10000;

void Directive(Bytes& t, std::uint8_t code, std::uint16_t item, std::uint8_t width,
               std::uint8_t flags, std::uint8_t extra) {
    t.insert(t.end(), {code, static_cast<std::uint8_t>(item), static_cast<std::uint8_t>(item >> 8),
                       width, flags, extra});
}

Bytes Resource(const char* type, std::int16_t id, const Bytes& data) {
    const auto size = static_cast<std::uint16_t>(data.size());
    Bytes r{Bytes::value_type(type[0]),
            Bytes::value_type(type[1]),
            Bytes::value_type(type[2]),
            Bytes::value_type(type[3]),
            static_cast<std::uint8_t>(id),
            static_cast<std::uint8_t>(static_cast<std::uint16_t>(id) >> 8),
            static_cast<std::uint8_t>(size),
            static_cast<std::uint8_t>(size >> 8)};
    r.resize(44 + data.size());
    std::copy(data.begin(), data.end(), r.begin() + 44);
    return r;
}

void LoadTemplates() {
    Bytes build, parse;
    for (int r = 1; r <= 10; ++r) {
        Directive(build, orlen::kDirText, static_cast<std::uint16_t>(r), 8, 0x02 | 0x04, 0);
        build.push_back(kFs);
        Directive(parse, orlen::kDirText, static_cast<std::uint16_t>(r), 0, 0, kFs);
    }
    for (int s = 11; s <= 19; ++s) {
        Directive(build, orlen::kDirText, static_cast<std::uint16_t>(s), 0, 0, 0);
        build.push_back(kFs);
        Directive(parse, orlen::kDirText, static_cast<std::uint16_t>(s), 0, 0, kFs);
    }
    Directive(build, orlen::kDirText, 0x0508, 10, 0x08 | 0x02 | 0x04, 0);
    build.push_back(kFs);
    Directive(parse, orlen::kDirText, 0x0508, 0, 0x20, kFs);
    Directive(build, orlen::kDirEnd, 0, 0, 0, 0);
    Directive(parse, orlen::kDirEnd, 0, 0, 0, 0);
    Bytes file = Resource("PacK", 1, build);
    Bytes p = Resource("PpcK", 1, parse);
    file.insert(file.end(), p.begin(), p.end());
    orlen::FreePluginResources();
    orlen::PluginResources().LoadBytes(std::string(file.begin(), file.end()));
}

struct Fields {
    orlen::ScriptRegisters registers{};
    orlen::CallValues calls{};
};

void Arrange(Fields& f) {
    static const char* texts[9] = {"4111111111111111", "1227",  "APPROVED", "123456", "NORTH",
                                   "MAIN STREET 12",   "94107", "INV-0001", "CLERK"};
    for (int i = 0; i < 10; ++i) f.registers.numeric[i] = 1000 * i + 7;
    for (int i = 0; i < 9; ++i) {
        std::size_t n = std::strlen(texts[i]);
        f.registers.strings[i][0] = static_cast<std::uint8_t>(n);
        std::memcpy(f.registers.strings[i] + 1, texts[i], n);
    }
    f.calls.grossAmount = 1234.56;
}

// The floor: the same bytes out and the same values back by hand.
std::size_t HandBuild(const Fields& f, std::uint8_t* out) {
    char* p = reinterpret_cast<char*>(out);
    for (int i = 0; i < 10; ++i) {
        p += std::snprintf(p, 16, "%08d", f.registers.numeric[i]);
        *p++ = static_cast<char>(kFs);
    }
    for (int i = 0; i < 9; ++i) {
        std::memcpy(p, f.registers.strings[i] + 1, f.registers.strings[i][0]);
        p += f.registers.strings[i][0];
        *p++ = static_cast<char>(kFs);
    }
    p += std::snprintf(p, 16, "%010lld", std::llround(f.calls.grossAmount * 100));
    *p++ = static_cast<char>(kFs);
    return static_cast<std::size_t>(p - reinterpret_cast<char*>(out));
}

void HandParse(const std::uint8_t* data, std::size_t length, Fields& f) {
    char text[256];
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + length;
    auto field = [&] {
        const char* q =
            static_cast<const char*>(std::memchr(p, kFs, static_cast<std::size_t>(end - p)));
        std::size_t n = static_cast<std::size_t>(q - p);
        std::memcpy(text, p, n);
        text[n] = 0;
        p = q + 1;
        return n;
    };
    for (int i = 0; i < 10; ++i) {
        field();
        f.registers.numeric[i] = static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
    }
    for (int i = 0; i < 9; ++i) {
        std::size_t n = field();
        f.registers.strings[i][0] = static_cast<std::uint8_t>(n);
        std::memcpy(f.registers.strings[i] + 1, text, n);
    }
    field();
    f.calls.grossAmount = std::strtod(text, nullptr) * 0.01;
}

void CheckSameBytes() {
    Fields f, back, hand;
    Arrange(f);
    orlen::CPacket packet;
    packet.Bind(&f.registers, nullptr, nullptr, nullptr, nullptr, &f.calls, nullptr, nullptr);
    std::uint8_t built[512], expected[512];
    std::size_t n = static_cast<std::size_t>(packet.MakePacket(built, sizeof built, 1));
    if (n != HandBuild(f, expected) || std::memcmp(built, expected, n) != 0) std::abort();
    packet.Bind(&back.registers, nullptr, nullptr, nullptr, nullptr, &back.calls, nullptr, nullptr);
    if (!packet.ParsePacket(built, n, 1)) std::abort();
    HandParse(built, n, hand);
    if (std::memcmp(&back.registers, &f.registers, sizeof f.registers) != 0 ||
        std::memcmp(&hand.registers, &f.registers, sizeof f.registers) != 0 ||
        back.calls.grossAmount != hand.calls.grossAmount)
        std::abort();
}

void BM_HubPacket(benchmark::State& state, bool templates) {
    LoadTemplates();
    CheckSameBytes();
    Fields f, back;
    Arrange(f);
    orlen::CPacket out, in;
    out.Bind(&f.registers, nullptr, nullptr, nullptr, nullptr, &f.calls, nullptr, nullptr);
    in.Bind(&back.registers, nullptr, nullptr, nullptr, nullptr, &back.calls, nullptr, nullptr);
    std::uint8_t buffer[512];
    for (auto _ : state) {
        for (int i = 0; i < kPackets; ++i) {
            if (templates) {
                auto n = static_cast<std::size_t>(out.MakePacket(buffer, sizeof buffer, 1));
                benchmark::DoNotOptimize(in.ParsePacket(buffer, n, 1));
            } else {
                HandParse(buffer, HandBuild(f, buffer), back);
            }
            benchmark::DoNotOptimize(back.calls.grossAmount);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPackets);
    if (templates) zov::bench::AgainstFloor(state, "BM_HubPacket/hand_written", "3x");
    orlen::FreePluginResources();
}

BENCHMARK_CAPTURE(BM_HubPacket, templates, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HubPacket, hand_written, false)->Unit(benchmark::kMillisecond);

}  // namespace
