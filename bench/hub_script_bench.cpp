// A tight 'ScrP' loop run by a connection's interpreter (Calc adds one to a register, NumIf leaves
// the loop at the count, Goto goes back to the loop's Tag) beside a bare switch over the same
// words in the same run, which finds its labels by the same search for the Tag's four words.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "floor.h"
#include "host.h"
#include "line/connection.h"
#include "script/script.h"
#include "shared/plugin_file.h"

namespace {

constexpr std::int32_t kRounds = 100000;
constexpr std::uint16_t kRegister = 0x0001;

std::vector<std::uint16_t> LoopWords() {
    return {
        24,
        kRegister,
        0,
        0,  // SetNumeric r1 = 0
        14,
        0xFEFE,
        0xFEFE,
        1,  // Tag 1
        18,
        kRegister,
        0,
        1,
        0,  // Calc r1 += 1
        16,
        2,
        kRegister,
        6,
        kRounds & 0xFFFF,
        kRounds >> 16,  // NumIf r1 >= n: label 2
        3,
        1,  // Goto 1
        14,
        0xFEFE,
        0xFEFE,
        2,  // Tag 2
        1,  // Exit
    };
}

std::string Plugin(const std::vector<std::uint16_t>& words) {
    std::string data;
    for (std::uint16_t w : words) data += {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
    std::string h(44, '\0');
    h.replace(0, 4, "ScrP", 4);
    h[4] = 1;
    h[6] = static_cast<char>(data.size() & 0xFF);
    h[7] = static_cast<char>(data.size() >> 8);
    return h + data;
}

// The floor: the same words by a switch; r is the register.
std::int32_t BareLoop(const std::vector<std::uint16_t>& words) {
    const std::uint16_t* begin = words.data();
    const std::uint16_t* end = begin + words.size();
    auto find = [&](std::uint16_t label) {
        for (const std::uint16_t* q = begin; end - q >= 4; ++q)
            if (q[0] == 14 && q[1] == 0xFEFE && q[2] == 0xFEFE && q[3] == label) return q;
        return static_cast<const std::uint16_t*>(nullptr);
    };
    std::int32_t r = 0;
    const std::uint16_t* p = begin;
    while (p != nullptr) {
        switch (p[0]) {
            case 24:
                r = static_cast<std::int32_t>(p[2] | (std::uint32_t{p[3]} << 16));
                p += 4;
                break;
            case 14:
                p += 4;
                break;
            case 18:
                r += static_cast<std::int32_t>(p[3] | (std::uint32_t{p[4]} << 16));
                p += 5;
                break;
            case 16: {
                const std::uint32_t v = p[4] | (std::uint32_t{p[5]} << 16);
                const auto u = static_cast<std::uint32_t>(r);
                const int bit = u < v ? 1 : u == v ? 2 : 4;
                p = (bit & p[3]) != 0 ? find(p[1]) : p + 6;
                break;
            }
            case 3:
                p = find(p[1]);
                break;
            default:
                p = nullptr;
                break;
        }
    }
    return r;
}

void BM_HubScriptLoop(benchmark::State& state, bool interpreter) {
    const std::vector<std::uint16_t> words = LoopWords();
    orlen::FreePluginResources();
    orlen::PluginResources().LoadBytes(Plugin(words));
    orlen::CConnection line;
    const orlen::Byte empty[1] = {0};
    for (auto _ : state) {
        if (interpreter) {
            orlen::ShowProgressWindow(nullptr, empty, 1);
            line.RunScriptResource(1);
            if (line.Registers().numeric[0] != kRounds) std::abort();
        } else {
            if (BareLoop(words) != kRounds) std::abort();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
    if (interpreter) zov::bench::AgainstFloor(state, "BM_HubScriptLoop/bare_switch", "3x");
    orlen::CloseProgressWindow();
    orlen::FreePluginResources();
}

BENCHMARK_CAPTURE(BM_HubScriptLoop, interpreter, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HubScriptLoop, bare_switch, false)->Unit(benchmark::kMillisecond);

}  // namespace
