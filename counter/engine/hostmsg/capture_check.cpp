#include "hostmsg/capture_check.h"

#include <array>

#include "record/field_values.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// The sale and capture codes, each followed by a letter no code holds.
bool CaptureCode() { return StrFindInText("C1xC3xCAxCTx", G().WorkString) > 0; }

bool RuleW(const Str& reply) {
    return (G().OptionWFlag != 0 && StrMid(reply, 46, 7) == Str(7, '0')) ||
           StrFind(reply, "REF 000000") != 0;
}
bool RuleMB(const Str& reply) { return CaptureCode() && StrLeft(reply, 6) != "CAPTUR"; }
bool Rule4(const Str& reply) { return CaptureCode() && StrLeft(reply, 1) == "0"; }
bool RuleNb(const Str& reply) { return StrLen(reply) > 10 && StrLeft(reply, 1) == " "; }
bool Ruleg(const Str& reply) {
    const Str& fs = kFieldSeparatorText;
    return StrFind(reply, fs + "0NC" + fs) != 0;
}

struct CaptureRule {
    const char* letters;
    bool (*notCaptured)(const Str& reply);
};
constexpr CaptureRule kRules[] = {
    {"W", RuleW}, {"MB", RuleMB}, {"4", Rule4}, {"Nb", RuleNb}, {"g", Ruleg},
};

using Rule = bool (*)(const Str& reply);

// The rules by letter, the first rule naming a letter taking it: every record of a listing asks.
const std::array<Rule, 256>& RulesByLetter() {
    static const std::array<Rule, 256> rules = [] {
        std::array<Rule, 256> byLetter{};
        for (const CaptureRule& rule : kRules)
            for (const char* c = rule.letters; *c != 0; ++c)
                if (Rule& r = byLetter[static_cast<unsigned char>(*c)]; r == nullptr)
                    r = rule.notCaptured;
        return byLetter;
    }();
    return rules;
}

}  // namespace

void ReplyNotCaptured(std::int32_t& result) {
    result = 0;
    const EngineGlobals& g = G();
    const char code = static_cast<char>(g.CurrentProcessorCode);
    if (code == '\0') return;
    if (const Rule rule = RulesByLetter()[static_cast<unsigned char>(code)];
        rule != nullptr && rule(g.ExtensionValue3))
        result = -1;
}

}  // namespace zov
