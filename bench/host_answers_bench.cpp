// Entry "C" of the host message step on a reply of several answers joined by "~`~" (split, key of
// each answer, pairing with its waiting request), beside a plain split of the same text into the
// same keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "floor.h"
#include "hostmsg/host_message_state.h"
#include "hostmsg/host_message_step.h"
#include "hostmsg/transaction_snapshots.h"
#include "interface/request_entry.h"
#include "runtime/engine_globals.h"
#include "sample_engine.h"

namespace {

using zov::Str;

// Answer n: its key at characters 5 to 12 and 14 to 17.
Str AnswerPart(int n) {
    char key[32];
    std::snprintf(key, sizeof key, "K%07d %04d", n, n);
    return Str("ANS ") + key + " APPROVED 123456";
}
Str KeyOf(int n) {
    char key[32];
    std::snprintf(key, sizeof key, "K%07d%04d", n, n);
    return key;
}

Str Reply(int answers) {
    Str reply;
    for (int n = 0; n < answers; ++n) reply += (n ? "~`~" : "") + AnswerPart(n);
    return reply;
}

void BM_EntryCAnswers(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_PlainAnswerSplit", "3x");
    const int answers = static_cast<int>(state.range(0));
    // Bare globals: the entry reads no setting of an installation.
    zov::bench::FreshGlobals();
    auto& g = zov::G();
    const Str reply = Reply(answers);
    // Each pass needs the table filled again; the pass alone is timed, by a clock read on each
    // side (the benchmark's own pause reads the process clock, which costs more than the pass).
    for (auto _ : state) {
        Str none;
        std::int32_t clear = zov::kSaveClear;
        zov::TransactionSaveQueue(none, clear);
        for (int n = 0; n < answers; ++n) {
            Str key = KeyOf(n);
            std::int32_t mode = zov::kQueueSent;
            zov::TransactionSaveQueue(key, mode);
        }
        auto& s = zov::HostMessageModule();
        s.processor = 'V';
        s.a.MessageText.clear();
        g.QueuedRecordCount = answers;
        g.ExtensionValue3 = reply;
        g.ExtensionValue3Length = static_cast<std::int32_t>(reply.size());
        g.ChainSubCode = 'C';
        std::int32_t result = 0, outcome = 0;
        const auto start = std::chrono::steady_clock::now();
        zov::HostMessageStep(result, outcome);
        benchmark::DoNotOptimize(outcome);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetComplexityN(answers);
}
BENCHMARK(BM_EntryCAnswers)->Arg(10)->Arg(20)->UseManualTime()->Complexity();

// The floor: the same text cut at its separators and the keys taken out.
void BM_PlainAnswerSplit(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    const Str reply = Reply(answers);
    for (auto _ : state) {
        std::vector<Str> keys;
        std::size_t start = 0;
        for (;;) {
            const std::size_t at = reply.find("~`~", start);
            const Str part = reply.substr(start, at == Str::npos ? Str::npos : at - start);
            keys.push_back(part.substr(4, 8) + part.substr(13, 4));
            if (at == Str::npos) break;
            start = at + 3;
        }
        benchmark::DoNotOptimize(keys);
    }
    state.SetComplexityN(answers);
}
BENCHMARK(BM_PlainAnswerSplit)->Arg(10)->Arg(20)->Complexity();

}  // namespace
