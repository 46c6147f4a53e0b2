#include "hostmsg/host_codes.h"

#include <array>
#include <cstring>
#include <functional>

#include "hostmsg/framing.h"
#include "hostmsg/processor_p.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "runtime/number_strings.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr char kFs = kFieldSeparator;

bool In(const char* letters, char c) { return c != 0 && std::strchr(letters, c) != nullptr; }

// Facts of the current transaction that the code rules read.
struct CodeInputs {
    char letter = 0;
    Str code;  // processor code text
    bool swiped = false, dual = false, check = false, addressData = false;
    char recordSecond = 0;  // second character of the transaction code
};

CodeInputs ReadInputs() {
    EngineGlobals& g = G();
    CodeInputs in;
    in.code = ProcessorCodeText();
    in.letter = in.code.empty() ? 0 : in.code[0];
    in.recordSecond = g.WorkString.size() > 1 ? g.WorkString[1] : 0;
    if (g.FormKindD != 0) g.CardSwiped = static_cast<unsigned char>(in.recordSecond) < 66 ? -1 : 0;
    in.swiped = g.CardSwiped != 0;
    in.dual = g.OptionsField5Mode != -1 && g.StepChainFlag != 0;
    in.check = g.FormKindG != 0;
    const std::int32_t a = g.RoleFieldIndexB, b = g.RoleFieldIndexA;  // address, ZIP
    if (a >= 0 && b >= 0 && a < 27 && b < 27 && !(in.letter == 'T' && g.CardTypeSlot >= 2))
        in.addressData = !StrLTrim(g.FieldValueArray[b]).empty() || !g.FieldValueArray[a].empty();
    return in;
}

using CodeRule = std::function<std::int32_t(const CodeInputs&)>;

struct LetterRule {
    const char* letters;
    CodeRule rule;
};

// While a batch is settled or sent.
const std::array<LetterRule, 7>& BatchRules() {
    static const std::array<LetterRule, 7> rules{{
        {"7",
         [](const CodeInputs& in) {
             if (G().IndustryFoodOrBar != 0) return -1;
             return (in.dual ? 31 : 29) + (in.swiped ? 1 : 0);
         }},
        {"B", [](const CodeInputs&) { return 112; }},
        {"FG", [](const CodeInputs&) { return 64; }},
        {"r", [](const CodeInputs& in) { return G().HostTxnCode != "00" && in.swiped ? 65 : 64; }},
        {"M", [](const CodeInputs&) { return 48; }},
        {"Nb", [](const CodeInputs&) { return 108; }},
        {"Ss", [](const CodeInputs&) { return StrValInt(G().HostTxnCode); }},
    }};
    return rules;
}

std::int32_t RuleWU(const CodeInputs& in) {
    const EngineGlobals& g = G();
    if (in.letter == 'U' && g.CardTypeCode == "MO") return 1;
    if (in.letter == 'U' && (g.CardTypeCode == "OC" || g.FormKindC == 0))
        return in.swiped ? 65 : 64;
    std::int32_t code = in.swiped ? 1 : 0;
    if ((in.letter == 'm' || in.letter == 'M') && g.Track2Present != 0) code = 2;
    if (in.letter == 'W' && g.StepChainFlag != 0 && g.StepChainFlagB == 0) code += 7;
    return code;
}

std::int32_t RuleMM(const CodeInputs& in) {
    const EngineGlobals& g = G();
    const Str& t = g.HostTxnCode;
    if (!t.empty() && t[0] == '8') return 48;
    if (g.FormKindD != 0) return g.WorkString == "Dt" ? 40 : 53;
    const bool lowZero = t.size() >= 1 && t[0] == '0' && t.back() >= '0' && t.back() <= '3';
    const bool amexKeyed = (g.WorkString == "C1" || g.WorkString == "CT" || g.WorkString == "C5") &&
                           g.CardTypeCode == "AX" && g.IndustryFoodOrBar != 0;
    const bool track2 = g.Track2Present != 0;
    if (lowZero || amexKeyed) return !in.swiped ? 0 : (track2 ? 2 : 1);
    if (t == "48") return 44;
    if (!t.empty() && (t[0] == '4' || t[0] == '2')) return 40;
    return !in.swiped ? 36 : (track2 ? 38 : 37);
}

std::int32_t RuleG(const CodeInputs& in) {
    EngineGlobals& g = G();
    std::int32_t code = 64;
    if (g.CardTypeSlot <= 1 && in.letter == 'T' && in.addressData) {
        StrMidAssign(g.SettlementHeaderText, 1, 1, "V");
        StrMidAssign(g.SettlementHeaderText, 12, 1, "0");
        code = 65;
    } else if (!in.swiped) {
        if (in.dual && !In("NbT", in.letter)) code = 66;
    } else if (!In("fhKLn", in.letter)) {
        code = (in.letter == 'T' || in.letter == 'G' || g.Track2Present == 0) ? 65 : 87;
    } else {
        code = in.dual ? 67 : 84;
    }
    const Str protocol = StrLeft(StrStore3x2A(g.CardTypeSlot, 0, 0), 2);
    if ((!protocol.empty() && protocol[0] == 'N' && in.letter == 'T') ||
        (in.letter == 'b' && in.check))
        code = -1;
    return code;
}

std::int32_t Rule7NoCheck(const CodeInputs& in) {
    std::int32_t code = 29;
    if (G().IndustryFoodOrBar != 0) {
        code = 8;
    } else {
        switch (in.recordSecond) {
            case '1':
            case '3':
                code = 8;
                break;
            case '6':
            case '4':
                code = 12;
                break;
            case 'R':
            case '2':
                code = 20;
                break;
            case '5':
                code = 16;
                break;
            default:
                code = 29;
        }
    }
    return code + (in.swiped ? 1 : 0) + (in.dual ? 2 : 0);
}

// Every other message, by the processor letter: first rule that fits. The first rows match the
// processor code against a set by the engine's text search.
struct ProcessorRule {
    const char* codeSet;  // the processor code is searched within this set
    std::function<bool(const CodeInputs&)> when;
    CodeRule rule;
};

const std::array<ProcessorRule, 4>& SetRules() {
    static const std::array<ProcessorRule, 4> rules{{
        {"2345", [](const CodeInputs& in) { return in.check; },
         [](const CodeInputs& in) { return in.dual ? 102 : 100; }},
        {"c", [](const CodeInputs& in) { return in.check; }, [](const CodeInputs&) { return 64; }},
        {"k", [](const CodeInputs& in) { return in.check; }, [](const CodeInputs&) { return 48; }},
        {"*@3CDOQSVYcgkloquvwxy", [](const CodeInputs&) { return true; },
         [](const CodeInputs&) { return -1; }},
    }};
    return rules;
}

const std::array<LetterRule, 16>& LetterRules() {
    static const std::array<LetterRule, 16> rules{{
        {"Z", [](const CodeInputs& in) { return in.check ? 58 : 64; }},
        {"0", [](const CodeInputs& in) { return in.swiped ? 65 : 64; }},
        {"1",
         [](const CodeInputs&) {
             return G().CardTypeCode == "TR" && G().FormKindC != 0 ? 76 : 64;
         }},
        {"4", [](const CodeInputs& in) { return in.swiped ? 112 : 108; }},
        {"7",
         [](const CodeInputs& in) { return in.check ? (in.dual ? 70 : 68) : Rule7NoCheck(in); }},
        {"A9", [](const CodeInputs& in) { return 64 + (in.swiped ? 1 : 0) + (in.dual ? 2 : 0); }},
        {"E",
         [](const CodeInputs& in) {
             if (!in.check) return -1;
             if (G().HostTxnCode == "16") return 83;
             return -2;  // depends on the message: see HostTransactionCode
         }},
        {"FrI", [](const CodeInputs& in) { return (in.swiped ? 65 : 64) + (in.dual ? 2 : 0); }},
        {"H",
         [](const CodeInputs& in) {
             if (in.check) return RuleG(in);
             const bool chained = G().StepChainFlag != 0 && G().StepChainFlagB == 0;
             return (in.swiped ? 65 : 64) + (chained ? 2 : 0);
         }},
        {"R", [](const CodeInputs& in) { return in.check ? 64 : -1; }},
        {"p",
         [](const CodeInputs& in) {
             if (!in.check) return 64;
             return G().StepChainFlag != 0 && G().StepChainFlagB == 0 ? 66 : -1;
         }},
        {"mM",
         [](const CodeInputs& in) {
             return StrRTrim(G().HostTxnCode).empty() ? RuleWU(in) : RuleMM(in);
         }},
        {"WU", [](const CodeInputs& in) { return RuleWU(in); }},
        {"e",
         [](const CodeInputs& in) {
             return CodeListIndex("DLNDL1DLIDLn") == 0 && in.check ? -1 : 64;
         }},
        {"si8", [](const CodeInputs&) { return G().FormKindC != 0 ? -1 : 64; }},
        {"t",
         [](const CodeInputs&) {
             const Str s = StrStore5x12(2, G().CardTypeSlot);
             return !s.empty() && s[0] == 'Y' ? 96 : 64;
         }},
    }};
    return rules;
}

}  // namespace

Str ProcessorCodeText() {
    const std::int32_t c = G().CurrentProcessorCode;
    return c == 0 ? Str() : Str(1, static_cast<char>(c));
}

std::int32_t HostTransactionCode(const Str& message) {
    EngineGlobals& g = G();
    const CodeInputs in = ReadInputs();
    if (g.SettlementPhase != 0) {
        const char batch = static_cast<char>(g.BatchProcessorCode);
        for (const LetterRule& r : BatchRules())
            if (In(r.letters, batch)) return r.rule(in);
        return -1;
    }
    for (const ProcessorRule& r : SetRules())
        if (StrFindInText(r.codeSet, in.code) > 0 && r.when(in)) return r.rule(in);
    for (const LetterRule& r : LetterRules()) {
        if (!In(r.letters, in.letter)) continue;
        std::int32_t code = r.rule(in);
        if (code == -2) {  // processor "E", a check
            code = StrFindText(message, "FM") > 0 ? 68 : 64;
            if (g.StepChainFlag != 0) code += 2;
        }
        return code;
    }
    return RuleG(in);
}

std::int32_t ComposeCodeAndHeader(HostMessageParts& p) {
    EngineGlobals& g = G();
    const Str fs(1, kFs);
    const Str code = ProcessorCodeText();
    const char letter = code.empty() ? 0 : code[0];
    const bool check = g.FormKindG != 0;

    p.code = HostTransactionCode(p.message);
    p.codeText = p.code >= 0 ? Str(1, static_cast<char>(p.code)) : Str();
    if ((letter == 'Z' && g.FormKindC != 0) || letter == 'U') {
        p.codeText = fs + p.codeText;
        if (!check && !((g.CardTypeSlot == 3 || g.CardTypeSlot == 4) && letter == 'U'))
            p.codeText = g.HostTxnCode + p.codeText;
    } else if (letter == 'g') {
        g.SettlementHeaderText =
            "*02" + g.ExtensionValue6 + fs + p.slotText4 + fs + StrLeft(p.slotText2, 3);
    } else if (letter == 't') {
        p.codeText = Str(1, '\x1b') + "A" + p.codeText;
    } else if (letter == 'I') {
        p.codeText = g.WorkString == "Ct" ? Str() : "w" + p.codeText + fs;
    }

    p.body = p.slotText4;
    const auto leftIn = [](const Str& s, std::size_t width) {
        return s.size() >= width ? s.substr(0, width) : s + Str(width - s.size(), ' ');
    };
    const bool settling = g.SettlementPhase != 0;
    const char batch = static_cast<char>(g.BatchProcessorCode);
    if ((letter == 'X' || letter == 'J') && check) {
        p.header = p.body + fs;
        if (letter == 'X' && g.WorkString != "GD") p.header += "@";
    } else if (letter == 'O') {
        p.header = leftIn(p.body, 21) + fs;
    } else if (letter == 'G') {
        p.header = "V4" + p.body + Str(12, '0') + g.HostTxnCode + Str(6, '0') + fs;
        Str mode = "0";
        if (g.MessageKind == 6)
            mode = "Z";
        else if (g.WorkString == "Et")
            mode = "I";
        else if (g.FormKind == 2)
            mode = "P";
        else if (g.FormKind == 5)
            mode = "R";
        else if (g.FormKind == 8)
            mode = "C";
        else if (g.FormKind == 3)
            mode = "J";
        StrMidAssign(p.header, 35, 1, mode);
    } else if (letter == 'P' || (settling && batch == 'P')) {
        // Settling in phase 2: the caller saves the message and queues "A " and "Cr".
        if (g.SettlementPhase == 2 && g.MessageKind != 6 && g.ChainSubCode != 'r') return -1;
        std::int32_t phase = g.SettlementPhase, kind = g.MessageKind, length = p.length, flag = 0;
        Str work, header, body = p.body;
        ProcessorPMessages(11, phase, kind, length, flag, p.message, header, body, work);
        p.length = length;
        p.header = header;
    } else if ((letter == '*' || letter == 'o') && g.FormKindC != 0) {
        p.header = leftIn(p.body, 26) + (letter == 'o' ? p.timeStamp : Str(12, '0'));
        const std::int32_t a2 = g.SecondAmountFieldIndex;
        if (g.HostTxnCode == "28" && g.FormKindD != 0 && a2 >= 0 && a2 < 27 &&
            StrSignOfAmount(g.FieldValueArray[a2]) == 0)
            g.HostTxnCode = "20";
        p.header += "FO" + g.HostTxnCode + Str(6, '0');
        if (g.FormFieldTotal >= 2 || g.FieldTypes[0] == 9 || settling) p.header += fs;
        const char second = g.WorkString.size() > 1 ? g.WorkString[1] : 0;
        if (g.MessageKind == 6 ||
            (!settling && (static_cast<unsigned char>(second) < 91 || g.WorkString == "Db"))) {
            if (g.MessageKind == 6) {
                p.header = StrMid(p.message, 2, 49);
                p.length -= 50;
                p.message = StrMid(p.message, 49, p.length);
                p.modeByte = 'C';
            } else {
                const bool plain =
                    g.FormKind != 7 && g.FormKind != 3 && g.FormKind != 5 && g.UpdateKind == 0;
                p.modeByte = letter == '*' || plain ? 'O' : 'F';
            }
            StrMidAssign(p.header, 40, 1, Str(1, static_cast<char>(p.modeByte)));
        } else {
            StrMidAssign(p.header, 39, 1, "A");
        }
        if (letter != '*' && g.StepChainFlagB == 0 && g.StepChainFlag != 0)
            StrMidAssign(p.header, 43, 1, "1");
        if (letter == 'o') {
            p.header = p.length > 0 ? StrLeft(p.message, p.length) : Str(" ");
            const std::int32_t h = StrFind(g.HostFieldText, fs + "h");
            if (h > 0) p.header += fs + "H" + StrRTrim(StrMid(g.HostFieldText, h + 2, 9));
            p.message = p.header + fs + "wVANDR650";
            p.length = static_cast<std::int32_t>(p.header.size()) + 10;
        }
    } else if (letter == '4' && g.MessageKind == 6) {
        const std::int32_t f = StrFind(p.message, fs);
        p.header = StrMid(p.message, 2, f + 8);
        p.length -= f + 10;
        p.message = " " + g.HostTxnCode + StrMid(p.message, f + 12, p.length - 2);
    } else {
        const std::int32_t k = g.MessageKind;
        if (k != 17 && k != 4 && k != 5 && k != 8 && k != 1 && k != 2) {
            p.body = batch == 0 ? Str() : Str(1, batch);
            const bool multi = StrFindInText("35AKTVkpmuv", p.body) > 0 ||
                               (StrFindInText("KLfhn", p.body) > 0 && g.HostTxnCode == "11");
            if (!settling || !multi) {
                p.header = g.SettlementHeaderText + p.codeText;
                if (letter == 'Q') {
                    if ((g.StepChainFlag != 0 && g.StepChainFlagB == 0) || g.SettlementPhase == -1)
                        StrMidAssign(p.header, 1, 1, "1");
                } else if (letter == 'y') {
                    char mode = '*', host = 'A';
                    if (g.WorkString == "Cy") {
                        host = 'M';
                    } else if (settling) {
                        if (StrMid(p.header, 16, 1) != "Y") {
                            host = 'E';
                            mode = '@';
                        } else {
                            host = 'M';
                        }
                    } else {
                        if (g.FormKindD != 0)
                            mode = '&';
                        else if (g.StepChainFlag != 0)
                            mode = '#';
                    }
                    p.header = Str(1, mode) + host + p.header;
                }
            }
        }
    }
    return 0;
}

void AssembleHostMessage(HostMessageParts& p) {
    EngineGlobals& g = G();
    g.CardSwiped = 0;
    g.Track2Present = 0;
    g.Track1Present = 0;
    const std::int32_t k = g.MessageKind;
    const bool settling = g.SettlementPhase != 0;
    const char batch = static_cast<char>(g.BatchProcessorCode);
    if (k == 7 || k == 8 || k == 17 || (k >= 12 && k <= 14) ||
        (settling && (batch == 'I' || batch == 'A')))
        return;  // sent as its routine prepared it
    p.message = p.header + (p.message.size() > 1 ? p.message.substr(1) : Str());
    FrameContext ctx;
    const Str code = ProcessorCodeText();
    ctx.processor = code.empty() ? 0 : code[0];
    ctx.foodOrBar = g.IndustryFoodOrBar != 0;
    ctx.entryKindC = g.FormKindC != 0;
    ctx.lineProtocol = p.lineProtocol;
    p.length = static_cast<std::int32_t>(p.message.size());
    if (In("3Vmvy", batch) && (g.SettlementPhase == 1 || g.SettlementPhase == -1))
        FrameMessageEtb(p.message, p.length, ctx);
    else
        FrameMessage(p.message, p.length, ctx);
}

}  // namespace zov
