// A keyed sale's host message for processors "V", "C" and "N" on the sample installation: the
// host message step's default entry up to the queued host session ("C AC", no session run), the
// message's header, body and trailer alone, and beside them std::string concatenation of the
// same message's fields (the floor). Each with the layout's three fields and with six.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "floor.h"
#include "hostmsg/host_message_state.h"
#include "hostmsg/host_message_step.h"
#include "runtime/engine_globals.h"
#include "sample_engine.h"

namespace {

using zov::EngineGlobals;
using zov::Str;

constexpr char kProcessors[] = {'V', 'C', 'N'};
constexpr std::int32_t kSlot = 1;

// The sale's layout: account, expiry and amount, or with three more fields before the amount.
void Arrange(char processor, std::int32_t fields) {
    zov::bench::InitialisedEngine();
    EngineGlobals& g = zov::G();
    g.AuthProcessorLetters[kSlot] = processor;
    g.CardTypeSlot = kSlot;
    g.CardTypeCode = "VI";
    g.WorkString = "C1";
    g.FormKind = 1;
    g.FormKindC = -1;
    g.FormKindD = g.FormKindG = g.FormKindE = 0;
    // The amount field comes last: several builders end the body with it.
    const char* codes[] = {"ACT", "EXP", "INV", "PON", "DEP", "AMT"};
    const char* values[] = {"4111111111111111", "1227", "INV0001", "PO12345", "DEPT7", "1.00"};
    if (fields == 3) {
        codes[2] = "AMT";
        values[2] = "1.00";
    }
    g.FieldCodeList.clear();
    for (std::int32_t k = 0; k < fields; ++k) {
        const auto i = static_cast<std::size_t>(k);
        g.FieldCodes[i][0] = codes[i];
        g.FieldValueArray[i] = values[i];
        g.FieldTypes[i] = 1;
        g.FieldMaxLengths[i] = 19;
        g.FieldCodeList += Str(codes[i]) + "|";
    }
    for (std::int32_t k = fields; k < 21; ++k) g.FieldValueArray[static_cast<std::size_t>(k)].clear();
    g.FormFieldTotal = fields;
    g.AccountFieldIndex = 0;
    g.ExpiryFieldIndex = 1;
    g.AmountFieldIndex = fields - 1;
    for (std::int32_t* role : {&g.TipFieldIndex, &g.CashBackFieldIndex, &g.RoleFieldIndexA,
                               &g.RoleFieldIndexB, &g.RoleFieldIndexC})
        *role = -1;
}

// One default entry: the message as the step hands it to the host session.
const Str& DefaultEntry() {
    EngineGlobals& g = zov::G();
    g.ExtensionValue4.clear();
    g.ProgramChain.clear();
    g.ChainSubCode = ' ';
    std::int32_t result = 0, outcome = 0;
    zov::HostMessageStep(result, outcome);
    return g.SendText;
}

std::int32_t Fields(const benchmark::State& state) {
    return static_cast<std::int32_t>(state.range(1));
}
char Processor(const benchmark::State& state) {
    return kProcessors[static_cast<std::size_t>(state.range(0))];
}

void BM_HostMessageDefaultEntry(benchmark::State& state) {
    Arrange(Processor(state), Fields(state));
    if (DefaultEntry().empty() || zov::G().ProgramChain.rfind("C AC", 0) != 0)
        state.SkipWithError("no message was queued");
    for (auto _ : state) benchmark::DoNotOptimize(DefaultEntry().data());
    zov::bench::AgainstFloor(state, "BM_HostMessageBuild", "3x", Str(1, Processor(state)));
}

void BM_HostMessageBuild(benchmark::State& state) {
    Arrange(Processor(state), Fields(state));
    const Str golden = DefaultEntry();
    EngineGlobals& g = zov::G();
    zov::HostMessageModuleState& s = zov::HostMessageModule();
    // The step's variables and host code as the checks before the message leave them.
    zov::ProcessorFieldArgs prepared = s.a;
    prepared.MessageSequence = g.ExtensionValue6;
    prepared.MessageText.clear();
    // The builder works on its variables in place, so each build needs a fresh set. Putting them
    // back is not part of building a message (the step fills them once per message), so sets are
    // made ready in batches outside the timed part and each build takes the next one.
    s.a = prepared;
    std::vector<zov::HostMessageModuleState> ready(64, s);
    std::size_t next = ready.size();
    for (auto _ : state) {
        if (next == ready.size()) {
            state.PauseTiming();
            for (zov::HostMessageModuleState& r : ready) r.a = prepared;
            next = 0;
            state.ResumeTiming();
        }
        zov::HostMessageModuleState& r = ready[next++];
        g.HostTxnCode = s.variants[1];
        zov::BuildMessage(g, r);
        benchmark::DoNotOptimize(r.a.MessageText.data());
    }
    if (next == 0 || ready[next - 1].a.MessageText != golden)
        state.SkipWithError("the build differs from the default entry");
    zov::bench::AgainstFloor(state, "BM_HostMessageConcatenation", "3x", Str(1, Processor(state)));
}

// C's fixed-width message has no separator between its fields, so its pieces are cut where the
// builder's fields end: the first value behind its FS, each layout field behind its one-character
// prefix at the width C's form gives it (the account 30, the expiry four characters and two
// blanks, the others their maximum length), the amount's 26-character block between the prefix
// the processor field leaves and the one it kept, and the FS-separated rest.
std::vector<Str> FixedWidthPieces(const Str& golden, std::int32_t fields) {
    const EngineGlobals& g = zov::G();
    std::vector<std::size_t> widths{1, g.HostTxnCode.size()};
    for (std::int32_t k = 0; k + 1 < fields; ++k) {
        widths.push_back(1);
        widths.push_back(k == 0 ? 30 : k == 1 ? 6 : static_cast<std::size_t>(g.FieldMaxLengths[k]));
    }
    for (std::size_t w : {1, 26, 1}) widths.push_back(w);
    std::vector<Str> pieces;
    std::size_t at = 0;
    for (std::size_t w : widths) {
        pieces.push_back(golden.substr(at, w));
        at += w;
    }
    for (std::size_t fs; (fs = golden.find('\x1c', at)) != Str::npos; at = fs + 1) {
        if (fs > at) pieces.push_back(golden.substr(at, fs - at));
        pieces.emplace_back(1, '\x1c');
    }
    if (at < golden.size()) pieces.push_back(golden.substr(at));
    return pieces;
}

// The floor: the same message put together from its fields by std::string appends.
void BM_HostMessageConcatenation(benchmark::State& state) {
    Arrange(Processor(state), Fields(state));
    const Str golden = DefaultEntry();
    if (Processor(state) == 'C') {
        const std::vector<Str> pieces = FixedWidthPieces(golden, Fields(state));
        Str out;
        for (auto _ : state) {
            out = pieces[0];
            for (std::size_t k = 1; k < pieces.size(); ++k) out += pieces[k];
            benchmark::DoNotOptimize(out.data());
        }
        if (out != golden) state.SkipWithError("the floor differs from the message");
        state.SetLabel("C");
        return;
    }
    std::vector<Str> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = golden.find('\x1c', start)) != Str::npos; start = at + 1)
        pieces.push_back(golden.substr(start, at - start));
    pieces.push_back(golden.substr(start));
    Str out;
    for (auto _ : state) {
        out = pieces[0];
        for (std::size_t k = 1; k < pieces.size(); ++k) {
            out += '\x1c';
            out += pieces[k];
        }
        benchmark::DoNotOptimize(out.data());
    }
    if (out != golden) state.SkipWithError("the floor differs from the message");
    state.SetLabel(Str(1, Processor(state)));
}

}  // namespace

BENCHMARK(BM_HostMessageDefaultEntry)->ArgsProduct({{0, 1, 2}, {3, 6}});
BENCHMARK(BM_HostMessageBuild)->ArgsProduct({{0, 1, 2}, {3, 6}});
BENCHMARK(BM_HostMessageConcatenation)->ArgsProduct({{0, 1, 2}, {3, 6}});
