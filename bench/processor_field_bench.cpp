// The amount field of the host message built for one case per processor, head included, beside
// a hand packer that writes the same bytes with plain appends from the same prepared values (the
// floor).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "floor.h"
#include "hostmsg/processor_field.h"
#include "runtime/engine_globals.h"

namespace {

using zov::EngineGlobals;
using zov::ProcessorFieldArgs;
using zov::Str;

constexpr std::int32_t kAmount = 2, kFields = 6;
const Str kFs(1, '\x1c');

// The values both sides start from, as the host message step and the head have them.
struct Prepared {
    Str total = "1234", display = "12.34", sequence = "000123", cash = "500", street = "12 MAIN ST",
        zip = "94107", stampYMD = "981231235959", stampMDY = "123198235959", behind3 = "T2",
        behind4 = "PB", account = "4111111111111111", customer;
};

struct Case {
    const char* processor;
    std::function<void(EngineGlobals&, ProcessorFieldArgs&)> setup;
    std::function<void(const Prepared&, Str&)> hand;  // the floor: the same bytes by appends
};

Str Padded(const Str& text, std::size_t width) {
    Str t = text.substr(0, width);
    t.append(width - t.size(), ' ');
    return t;
}

void Address(EngineGlobals&, ProcessorFieldArgs& a) {
    a.HasAvsData = -1;
    a.AvsStreet = "12 MAIN ST";
    a.AvsZip = "94107";
}
void Debit(EngineGlobals& g) {
    g.FormKindC = 0;
    g.FormKindD = -1;
    g.FieldValueArray[kFields + 3] = "T2";
    g.FieldValueArray[kFields + 4] = "PB";
}

// The general form of the S group for a retail sale: empty slot code, "000", the descriptor.
void GeneralS(const Prepared& p, Str& out) {
    out = kFs;
    out += kFs;
    out += p.total;
    out += kFs;
    out += "000";
    out += kFs;
    out += kFs;
    out += "VANDRELL DEMONSTRATION ST";
    out += "SPRINGFIELD  IL";
    out += kFs;
    out += kFs;
    out += kFs;
}

void SevenDigitAddress(const Prepared& p, Str& out) {
    out = Padded(p.street, 20);
    out += Padded(p.zip, 9);
    out += kFs;
    out += "000";
    out += p.total;
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"0",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.TipFieldIndex = 3;
             g.CashBackFieldIndex = 4;
             a.CashBackCents = "500";
         },
         [](const Prepared& p, Str& out) {
             out = p.display;
             out += kFs;
             out += p.cash;
         }},
        {"D",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             Debit(g);
             g.DebitSurcharge = "100";
             a.CashBackCents = "500";
             a.StampYMDhms = "981231235959";
         },
         [](const Prepared& p, Str& out) {
             out = "0001334";
             out += p.stampYMD.substr(6);
             out += "000";
             out += p.cash;
             out += kFs;
             out += p.behind3;
             out += kFs;
             out += p.behind4;
             out += kFs;
             out += "1";
         }},
        {"E", Address,
         [](const Prepared& p, Str& out) {
             out = p.total;
             out += kFs;
             out += Padded(p.street, 20);
             out += kFs;
             out += Padded(p.zip, 9);
         }},
        {"G", [](EngineGlobals& g, ProcessorFieldArgs&) { g.WorkString = "G1"; },
         [](const Prepared& p, Str& out) {
             out = "3";
             out += p.sequence;
             out += kFs;
             out += "0";
             out += p.display;
             out += kFs;
             out += "6";
             out += p.display;
         }},
        {"M", nullptr,
         [](const Prepared& p, Str& out) {
             out = p.total;
             out += kFs;
             out += "00";
             out += p.sequence;
         }},
        {"S",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.FormKindC = 0;
             g.FormKindG = -1;
         },
         [](const Prepared& p, Str& out) {
             out = p.display;
             out += kFs;
             out += "1";
             out += kFs;
             out += p.sequence.substr(2);
         }},
        {"v", nullptr, GeneralS},
        {"3", nullptr, GeneralS},
        {"V", nullptr, GeneralS},
        {"k", nullptr,
         [](const Prepared& p, Str& out) {
             GeneralS(p, out);
             out += "0VC1";
             out += Padded("", 8);
             out += kFs;
         }},
        {"s", nullptr,
         [](const Prepared& p, Str& out) {
             out = kFs;
             out += kFs;
             out += p.total;
             for (int i = 0; i < 6; ++i) out += kFs;
         }},
        {"g", nullptr,
         [](const Prepared& p, Str& out) {
             out = p.total;
             out += kFs;
             out += kFs;
             out += "aY";
             for (int i = 0; i < 4; ++i) out += kFs;
             out += "C1";
             out += kFs;
         }},
        {"r", Address,
         [](const Prepared& p, Str& out) {
             out = p.display;
             out += kFs;
             out += p.account.substr(0, 8);
             out += kFs;
             out += p.sequence.substr(3);
             out += "0";
             out += kFs;
             out += "6";
             for (int i = 0; i < 5; ++i) out += kFs;
             out += p.zip;
             out += kFs;
             out += "12";
             for (int i = 0; i < 4; ++i) out += kFs;
             out += p.customer;
             for (int i = 0; i < 5; ++i) out += kFs;
         }},
        {"u", Address,
         [](const Prepared& p, Str& out) {
             out = p.display;
             for (int i = 0; i < 7; ++i) out += kFs;
             out += p.street;
             out += kFs;
             out += p.zip;
             out += "9999";
         }},
        {"W", [](EngineGlobals&, ProcessorFieldArgs& a) { a.AvsZip = "94107"; },
         [](const Prepared& p, Str& out) {
             out = p.total;
             out += kFs;
             out += p.zip;
         }},
        {"X", [](EngineGlobals& g, ProcessorFieldArgs&) { g.HostTxnCode = "55"; },
         [](const Prepared& p, Str& out) {
             out = p.display;
             out += kFs;
             out += p.sequence;
         }},
        {"Z", nullptr, [](const Prepared& p, Str& out) { out = p.display; }},
        {"h", Address, SevenDigitAddress},
        {"f", Address, SevenDigitAddress},
        {"n", Address, SevenDigitAddress},
        {"K", Address,
         [](const Prepared& p, Str& out) {
             out = Padded(p.zip, 9);
             out += p.street;
             out += kFs;
             out += "000";
             out += p.total;
         }},
        {"c",
         [](EngineGlobals& g, ProcessorFieldArgs&) {
             g.SettlementHeaderText = "ABCDEFG";
             g.FieldValueArray[0] = "123";
         },
         [](const Prepared& p, Str& out) {
             out = "ABCDE";
             out += "000000123";
             out += Padded("", 16);
             out += "00";
             out += p.total.substr(0, 2);
             out += "\r";
         }},
        {"*", nullptr,
         [](const Prepared& p, Str& out) {
             out = "B";
             out += p.total;
         }},
        {"o", nullptr,
         [](const Prepared& p, Str& out) {
             out = "B";
             out += p.total;
         }},
        {"p", [](EngineGlobals& g, ProcessorFieldArgs&) { g.CardTypeSlot = 7; },
         [](const Prepared& p, Str& out) {
             out = p.display;
             out += kFs;
         }},
        {"w", [](EngineGlobals&, ProcessorFieldArgs& a) { a.StampMDYhms = "123198235959"; },
         [](const Prepared& p, Str& out) {
             out = p.total;
             out += kFs;
             out += p.stampMDY.substr(0, 6);
             out += kFs;
             out += p.stampMDY.substr(6, 4);
         }},
        {"x", Address,
         [](const Prepared& p, Str& out) {
             out = p.total;
             out += kFs;
             out += kFs;
             out += kFs;
             out += Padded(p.zip, 9);
             out += p.street;
         }},
        {"4",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.HostTxnCode = "01";
             a.MessageText = "Hxyz";
         },
         [](const Prepared& p, Str& out) {
             out = "@@@@";
             out += kFs;
             out += "01";
             out += kFs;
             out += p.total;
             out += kFs;
             out += "xyz";
         }},
        {"7", [](EngineGlobals& g, ProcessorFieldArgs&) { g.HostTxnCode = "05"; },
         [](const Prepared& p, Str& out) {
             out = "05";
             out += kFs;
             out += p.display;
         }},
        {"@",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.CardSwiped = -1;
             g.HostTxnCode = "01";
             a.MessageText = "ABC";
             a.MessageSequence = "000123";
             a.StampYMDhms = "981231235959";
             a.SlotSetup = "12345678MERCHxxxxxxxxxxxx";
         },
         [](const Prepared& p, Str& out) {
             out = "01";
             out += "300";
             out += "0";
             out += "00000000";
             out += p.total;
             out += p.sequence;
             out += p.stampYMD.substr(6);
             out += p.stampYMD.substr(2, 4);
             out += "022";
             out += "MERCH";
             out += "03ABC";
             out += "xxxxxxxxxxxx";
             out += "   ";
         }},
        {"9", [](EngineGlobals&, ProcessorFieldArgs& a) { a.BaseCents = "1234"; },
         [](const Prepared& p, Str& out) { out = p.display; }},
        {"A", [](EngineGlobals&, ProcessorFieldArgs& a) { a.BaseCents = "1234"; },
         [](const Prepared& p, Str& out) { out = p.display; }},
        {"C", [](EngineGlobals&, ProcessorFieldArgs& a) { a.FieldPrefix.clear(); },
         [](const Prepared& p, Str& out) {
             out = "000";
             out += p.total;
             out += "1";
             out += Padded("", 18);
             out += kFs;
             out += "CS";
             out += p.sequence;
         }},
        {"I",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.FormatSettings[21] = "1.5";
             a.SlotSetup = std::string(36, 'x') + "XYZ";
         },
         [](const Prepared& p, Str& out) {
             out = "a";
             out += p.total;
             out += kFs;
             out += "oXYZ000015";
             out += kFs;
             out += "s";
             out += p.sequence;
             out += kFs;
             out += "bG";
         }},
        {"O",
         [](EngineGlobals& g, ProcessorFieldArgs& a) {
             g.HostTxnCode = "01";
             a.StampYMDhms = "981231235959";
         },
         [](const Prepared& p, Str& out) {
             out = kFs;
             out += p.total;
             out += kFs;
             out += "000";
             out += kFs;
             out += "01";
             out += kFs;
             out += p.stampYMD;
             out += kFs;
             out += "2";
             for (int i = 0; i < 6; ++i) out += kFs;
             out += "C  ";
             out += kFs;
             out += "000122";
             out += kFs;
         }},
        {"R", [](EngineGlobals&, ProcessorFieldArgs& a) { a.StampMDYhms = "123198235959"; },
         [](const Prepared& p, Str& out) {
             out = "00";
             out += "000000";
             out += p.account.substr(0, 10);
             out += p.stampMDY.substr(0, 6);
             out += "000";
             out += p.total;
         }},
        {"T",
         [](EngineGlobals&, ProcessorFieldArgs& a) {
             a.SlotSetup = std::string(20, 'x') + "ABCDEFGHIJKLMNOPQR";
         },
         [](const Prepared& p, Str& out) {
             out = "0000";
             out += p.total;
             out += "ABCDEFGHIJKLMN1PQR";
         }},
        {"Y", nullptr,
         [](const Prepared& p, Str& out) {
             out = "000";
             out += p.total;
             out += "000000";
             out += "10";
             out += "40";
         }},
        {"y", nullptr,
         [](const Prepared& p, Str& out) {
             out = p.total;
             out += kFs;
             out += "000";
             out += kFs;
             out += p.sequence.substr(2);
             out += "00000000";
             out += kFs;
             out += p.sequence;
             out +=
                 "\x1e"
                 "0"
                 "\x1e";
         }},
    };
    return cases;
}

// The engine as the host message step leaves it for the case, and the step's arguments.
ProcessorFieldArgs Arrange(const Case& c) {
    zov::ResetEngineGlobals();
    EngineGlobals& g = zov::G();
    g.FormatSettings[1] = "VANDRELL DEMONSTRATION STORE";
    g.FormatSettings[5] = "SPRINGFIELD";
    g.FormatSettings[6] = "IL";
    g.FormatSettings[31] = "..";
    g.ExtensionValue6 = g.SequenceNumberText = "000123";
    g.ExtensionValue1 = "12-26-2026";
    g.ExtensionValue2 = "10:00:00";
    g.WorkString = "C1";
    g.FieldCodeList = "ACT|EXP|AMT|TIP|INV|CMx|";
    g.ExpiryFieldIndex = 1;  // a keyed sale: no track waits behind the expiry
    g.FormFieldTotal = kFields;
    g.AmountFieldIndex = kAmount;
    g.FieldValueArray[0] = "4111111111111111";
    g.FieldValueArray[kAmount] = "12.34";
    for (std::int32_t* role : {&g.TipFieldIndex, &g.CashBackFieldIndex, &g.RoleFieldIndexA,
                               &g.RoleFieldIndexB, &g.RoleFieldIndexC})
        *role = -1;
    g.FormKind = 1;
    g.FormKindC = -1;
    g.ProcessorLetter = c.processor;
    ProcessorFieldArgs a;
    a.TotalCents = "1234";
    a.FieldCursor = kAmount;
    a.FieldText = "12.34";
    if (c.setup) c.setup(g, a);
    return a;
}

// The field the case produces: FieldText, or the message for processor "c".
const Str& Result(const Case& c, const ProcessorFieldArgs& a) {
    const Str p = c.processor;
    return p == "c" || p == "4" ? a.MessageText : a.FieldText;
}

void BM_ProcessorField(benchmark::State& state) {
    const Case& c = Cases()[static_cast<std::size_t>(state.range(0))];
    const ProcessorFieldArgs start = Arrange(c);
    Prepared p;
    {
        ProcessorFieldArgs a = start;
        p.customer = zov::PrepareProcessorField(a).CustomerCode;
        ProcessorFieldArgs b = start;
        zov::BuildProcessorField(b);
        Str golden;
        c.hand(p, golden);
        if (Result(c, b) != golden) state.SkipWithError("the builder and the hand packer differ");
    }
    for (auto _ : state) {
        ProcessorFieldArgs a = start;
        zov::BuildProcessorField(a);
        benchmark::DoNotOptimize(a.FieldText.data());
    }
    zov::bench::AgainstFloor(state, "BM_ProcessorFieldHandPacker", "3x", c.processor);
}

void BM_ProcessorFieldHandPacker(benchmark::State& state) {
    const Case& c = Cases()[static_cast<std::size_t>(state.range(0))];
    const ProcessorFieldArgs start = Arrange(c);
    Prepared p;
    {
        ProcessorFieldArgs a = start;
        p.customer = zov::PrepareProcessorField(a).CustomerCode;
    }
    for (auto _ : state) {
        ProcessorFieldArgs a = start;
        const Str code = c.processor;
        c.hand(p, code == "c" || code == "4" ? a.MessageText : a.FieldText);
        benchmark::DoNotOptimize(a.FieldText.data());
    }
    state.SetLabel(c.processor);
}

const int kCaseCount = static_cast<int>(Cases().size());

}  // namespace

BENCHMARK(BM_ProcessorField)->DenseRange(0, kCaseCount - 1);
BENCHMARK(BM_ProcessorFieldHandPacker)->DenseRange(0, kCaseCount - 1);
