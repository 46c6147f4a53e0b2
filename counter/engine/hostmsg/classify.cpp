#include "hostmsg/classify.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hostmsg/processor_p.h"
#include "hostmsg/special_fields.h"
#include "record/field_values.h"
#include "record/status.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr char kFs = kFieldSeparator;
// The field separator followed by a reply's tag.
constexpr char kSeparatorR[] = {kFs, 'R', '\0'};
const Str kSeparatorGB = kFieldSeparatorText + "GB";

struct Classification {
    Str H;                // the reply as received
    Str R;                // the text being tested
    std::int32_t c1 = 0;  // first counted character, before upper-casing
    std::int32_t count = 0;
    bool listed = false, specialCode = false, slotX = false, check = false;
    std::array<std::int32_t, 5> list{};
    bool skipKeywords = false;
    std::int32_t result = 0;

    void Approve() { result = -1; }
    void List(std::initializer_list<std::int32_t> numbers) {
        std::size_t i = 0;
        for (std::int32_t n : numbers) list[i++] = n;
    }
};

// Characters p to p + n - 1 of the text; empty when the text does not hold all of them, so a
// short reply never matches a piece a rule reads.
Str Piece(const Str& s, std::int32_t p, std::int32_t n) {
    if (p < 1 || static_cast<std::int32_t>(s.size()) < p + n - 1) return Str();
    return s.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(n));
}

bool PieceIs(const Str& s, std::int32_t p, const char* want) {
    return Piece(s, p, static_cast<std::int32_t>(std::strlen(want))) == want;
}

// A piece of n characters that occurs in a list text such as "AA 00 85".
bool PieceIn(const Str& piece, std::int32_t n, const char* listText) {
    return static_cast<std::int32_t>(piece.size()) == n && StrFindInText(listText, piece) > 0;
}

bool Begins(const Str& s, const Str& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool Contains(const Str& s, const Str& t) { return s.find(t) != Str::npos; }

// A message text found in the text; an empty message text is never taken as found.
bool HasMessage(const Str& text, std::int32_t n) {
    std::string_view m;
    if (!MsgTextView(n, m)) return Contains(text, MsgText(n));
    return !m.empty() && text.find(m) != Str::npos;
}

char RecordSecond() { return G().WorkString.size() > 1 ? G().WorkString[1] : 0; }

void RuleOther(Classification& c) {
    c.R = Piece(c.H, 1, 4);
    if (c.R.empty()) c.R = c.H.substr(0, 4);
    if (!c.check) {
        const Str spaced = " " + c.H;
        const Str m593 = MsgText(593);
        if ((!m593.empty() && Contains(spaced, " " + m593)) || Contains(spaced, " OK"))
            c.Approve();
        else
            c.List({648});
    } else {
        c.List({716});
    }
}

void RuleSVk(Classification& c, char letter) {
    if (letter == 'S' && c.check) {
        if (Begins(c.H, "00")) c.Approve();
        return;
    }
    if (letter == 's' && c.check) return;
    if (!c.listed) {
        const std::int32_t at = (letter == 's' || letter == 'v') ? 18 : 15;
        if (PieceIn(Piece(c.H, at, 2), 2, "AA 00 85")) c.Approve();
    } else if (letter == 'v') {
        if (PieceIs(c.H, 35, "G")) c.Approve();
    } else if (letter == '3' || letter == 'V' || letter == 'k') {
        if (c.c1 == 'G') c.Approve();
    } else {  // S, s
        const std::size_t app = c.H.find("APP");
        if ((app != Str::npos && app < 4) || Begins(c.H, "CLS"))
            c.Approve();
        else
            c.List({627});
    }
}

void DecideByMessageRoutine(Classification& c, bool processorP) {
    EngineGlobals& g = G();
    std::int32_t listed = c.listed ? -1 : 0, special = c.specialCode ? -1 : 0;
    std::int32_t length = g.ExtensionValue3Length;
    Str h = c.H, e1, e2, e3;
    std::int32_t action = 2;
    if (processorP)
        ProcessorPMessages(action, c.result, listed, special, length, h, e1, e2, e3);
    else
        HostSpecialFields(action, c.result, listed, special, length, h, e1, e2, e3);
}

struct ClassifyRule {
    const char* letters;
    std::function<void(Classification&, char)> apply;
};

// The rules in the order of their first letters: "0" to "Q", then "R" to "z".
std::vector<ClassifyRule> RulesZeroToQ() {
    return {
        {"0",
         [](Classification& c, char) {
             if (c.listed) return c.List({701});
             c.R = Piece(c.H, 1, 3);
             if (c.R == "00B")
                 c.Approve();
             else
                 c.List({594});
         }},
        {"1",
         [](Classification& c, char) {
             if (!c.check)
                 c.List({697});
             else
                 c.List({596, 649, 720});
         }},
        {"4",
         [](Classification& c, char) {
             const EngineGlobals& g = G();
             if (!c.listed) {
                 if (g.ExtensionValue3Length <= 4 && PieceIs(c.H, 2, kFieldSeparatorText.c_str()) &&
                     g.WorkString == "C6")
                     return c.Approve();
                 c.R = Piece(c.H, 3, 2);
                 c.List({593});
             } else if (PieceIs(c.H, 3, "OK") &&
                        StrLTrim(StrMid(c.H, 5, c.count - 4)).size() >= 12) {
                 c.Approve();
             }
         }},
        {"5",
         [](Classification& c, char) {
             if (c.c1 == 'G') c.Approve();
         }},
        {"7",
         [](Classification& c, char) {
             if (c.check) return;
             if (G().IndustryFoodOrBar == 0) {
                 if (G().ExtensionValue3Length > 23) c.Approve();
             } else if (!c.listed) {
                 if (c.c1 == '#') c.Approve();
             } else if (PieceIs(c.H, 1, "000")) {
                 c.Approve();
             }
         }},
        {"9A",
         [](Classification& c, char) {
             const std::int32_t n = G().ExtensionValue3Length;
             if ((n == 7 || n == 8) && !c.H.empty() && std::strchr(" 028", c.H[0]) && c.H[0])
                 c.Approve();
             else
                 c.List({594, 617});
         }},
        {"@",
         [](Classification& c, char) {
             std::int32_t p = 54;
             if (G().AccountFieldIndex != -1) p = PieceIs(c.R, 22, "A") ? 66 : 72;
             const Str two = Piece(c.R, p, 2);
             if (two == "10" || two == "00") c.Approve();
         }},
        {"C",
         [](Classification& c, char) {
             if (PieceIs(c.H, 16, "00")) c.Approve();
         }},
        {"D",
         [](Classification& c, char) {
             if (G().FormKindD == 0) {
                 if (Contains(c.H, "completed")) c.Approve();
             } else if (PieceIs(c.H, 1, "01"))
                 c.Approve();
         }},
        {"E",
         [](Classification& c, char) {
             if (!c.listed) {
                 if (G().FormKind == 0) c.Approve();
             } else
                 c.list[1] = 620;
         }},
        {"F",
         [](Classification& c, char) {
             const EngineGlobals& g = G();
             if (g.WorkString == "ST")
                 c.R = "70";
             else if (g.FormKind == 0)
                 c.R = g.WorkString == "Cp"   ? MsgText(637)
                       : g.WorkString == "Ci" ? MsgText(605)
                                              : "XXX";
             else
                 c.R = " ";
             if ((!c.R.empty() && Begins(c.H, c.R)) || PieceIs(c.H, 1, "OK"))
                 c.Approve();
             else
                 c.List({35, 597});
         }},
        {"G",
         [](Classification& c, char) {
             const Str ch = Piece(c.H, 38, 1);
             if (PieceIs(c.H, 36, "00") && (ch == "1" || ch == "9")) c.Approve();
         }},
        {"H",
         [](Classification& c, char) {
             if (c.check) return;
             if (Contains(c.H, "ONLY") || Contains(c.H, "OK")) return c.Approve();
             c.R = Piece(c.H, 1, 4);
             c.List({630, 595, 600});
         }},
        {"I",
         [](Classification& c, char) {
             if (c.specialCode) return;
             const std::size_t f = c.H.find(kSeparatorR);
             if (f != Str::npos && PieceIs(c.H, static_cast<std::int32_t>(f) + 3, "0000"))
                 c.Approve();
         }},
        {"K",
         [](Classification& c, char) {
             if (PieceIs(c.H, 14, "00")) c.Approve();
         }},
        {"Lfhn",
         [](Classification& c, char) {
             if (PieceIs(c.H, 15, "A") || PieceIs(c.H, 17, "OK") || Begins(c.H, "VER")) c.Approve();
         }},
        {"Mm",
         [](Classification& c, char) {
             const EngineGlobals& g = G();
             const Str first = Piece(StrLTrim(StrLeft(c.H, c.count)), 1, 3);
             if ((StrGreaterText(g.WorkString, "CZ") == 1 && g.FormKindC != 0 && !c.listed) ||
                 PieceIn(first, 3, "CLS APP CAP OK DEB OPN PND GOK"))
                 c.Approve();
             else
                 c.List({627});
         }},
        {"O",
         [](Classification& c, char) {
             if (PieceIs(c.H, 3, "0")) c.Approve();
         }},
        {"P", [](Classification& c, char) { DecideByMessageRoutine(c, true); }},
        {"Q", [](Classification& c, char) { DecideByMessageRoutine(c, false); }},
    };
}

std::vector<ClassifyRule> RulesRToZ() {
    return {
        {"R",
         [](Classification& c, char) {
             if (c.check) return c.List({692, 598});
             c.R = Piece(c.H, 3, 2);
             if (c.R.empty()) return;  // too short to tell
             if (!c.listed) {
                 if (c.R != "A0") c.Approve();
             } else if (c.R == "D1")
                 c.Approve();
         }},
        {"T",
         [](Classification& c, char) {
             const EngineGlobals& g = G();
             if (g.ExtensionValue3Length >= 60 && StrValInt(Piece(c.H, 1, 3)) == 405) {
                 if (PieceIs(c.H, 4, "0")) c.Approve();
                 return;
             }
             c.R = (c.listed && g.DeviceType == 4) ? Piece(c.R, 14, 2) : Piece(c.H, 1, 2);
             if (PieceIn(c.R, 2, "AP ZC OK")) c.Approve();
         }},
        {"U",
         [](Classification& c, char) {
             if (!Contains(c.H, "NOT ")) c.List({598, 595, 599, 590, 626});
         }},
        {"3SVksv",
         [](Classification& c, char letter) {
             if (letter == '3' && G().FormKindC == 0) return RuleOther(c);
             RuleSVk(c, letter);
         }},
        {"W",
         [](Classification& c, char) {
             const Str& t = G().WorkString;
             const bool lowerSecond = t.size() > 1 && static_cast<unsigned char>(t[1]) >= 91;
             if ((!t.empty() && std::strchr("CDG", t[0]) && lowerSecond) || Begins(c.H, "OK") ||
                 Begins(c.H, "GOOD"))
                 c.Approve();
             else
                 c.List({616});
         }},
        {"X",
         [](Classification& c, char) {
             const Str spaced = " " + c.H;
             if (Contains(spaced, " OK") || Contains(spaced, " AP") || Begins(c.H, "UND") ||
                 Begins(c.H, "Q   "))
                 c.Approve();
         }},
        {"Y",
         [](Classification& c, char) {
             if (!c.slotX) {
                 if ((PieceIs(c.H, 4, "00C") && c.listed) || G().WorkString == "CU" ||
                     c.H == "94900" || PieceIs(c.H, 6, "AA"))
                     c.Approve();
             } else if (PieceIs(c.H, 52, "A")) {
                 c.Approve();
             }
         }},
        {"c",
         [](Classification& c, char) {
             if (c.check) {
                 c.R = Piece(c.H, 1, 4);
                 return c.List({600});
             }
             if (!c.listed) {
                 c.result = 1;
                 return;
             }
             if (Begins(c.H, "~")) {
                 G().ExtensionValue3.erase(0, 1);
                 c.H.erase(0, 1);
             }
             if (PieceIs(c.H, 30, "1")) c.Approve();
         }},
        {"d",
         [](Classification& c, char) {
             if (c.check) return c.List({623});
             if (G().FormKind < 3) {
                 if (PieceIs(c.H, 16, "00")) c.Approve();
             } else if (PieceIs(c.H, 13, "000"))
                 c.Approve();
         }},
        {"e",
         [](Classification& c, char) {
             if (G().FormKindC == 0) {
                 if (c.check) c.List({632});
             } else if (PieceIs(c.H, 2, "1"))
                 c.Approve();
         }},
        {"g",
         [](Classification& c, char) {
             const std::size_t f = c.H.find(kFs);
             Str r = f == Str::npos ? c.H : c.H.substr(f + 1);
             const std::size_t n = r.find(kFs);
             if (n != Str::npos) r.resize(n);
             c.R = r;
             if (!c.listed) {
                 if ((Begins(r, "AP") && !Begins(r, "AP DUP")) || Begins(r, "RE")) c.Approve();
             } else if (Contains(r, "OK")) {
                 c.Approve();
             }
         }},
        {"i",
         [](Classification& c, char) {
             if (G().FormKindC != 0 && c.c1 == '0') c.Approve();
         }},
        {"l",
         [](Classification& c, char) {
             if (G().FormKindD == 0) {
                 if (StrValInt(Piece(c.H, 11, 3)) == 100) c.Approve();
             } else if (StrValInt(Piece(c.H, 46, 3)) == 5)
                 c.Approve();
         }},
        {"o*",
         [](Classification& c, char) {
             if (PieceIs(c.H, 46, "00")) c.Approve();
         }},
        {"p",
         [](Classification& c, char) {
             if (c.c1 == '1') c.Approve();
         }},
        {"r",
         [](Classification& c, char) {
             if (Begins(c.H, "00") && !Contains(c.H, "INVLD")) c.Approve();
             c.skipKeywords = true;
         }},
        {"u",
         [](Classification& c, char) {
             if (c.c1 == 'A') c.Approve();
         }},
        {"x",
         [](Classification& c, char) {
             if (PieceIs(c.H, 15, "0")) c.Approve();
         }},
        {"y",
         [](Classification& c, char) {
             if (!c.listed) {
                 if (RecordSecond() >= 'T' || Begins(c.H, "AA")) c.Approve();
             } else if (Contains(c.H, kSeparatorGB)) {
                 c.Approve();
             } else {
                 c.List({682});
             }
         }},
        {"z",
         [](Classification& c, char) {
             if (Begins(c.H, "-0-") || c.c1 == '-') c.Approve();
         }},
    };
}

const std::vector<ClassifyRule>& Rules() {
    static const std::vector<ClassifyRule> rules = [] {
        std::vector<ClassifyRule> all = RulesZeroToQ();
        for (ClassifyRule& rule : RulesRToZ()) all.push_back(std::move(rule));
        return all;
    }();
    return rules;
}

// The rule of each processor letter: the first whose letters hold it, -1 for none.
const std::array<std::int16_t, 256>& RuleOfLetter() {
    static const std::array<std::int16_t, 256> table = [] {
        std::array<std::int16_t, 256> t{};
        t.fill(-1);
        const auto& rules = Rules();
        for (std::size_t i = rules.size(); i-- > 0;)
            for (const char* l = rules[i].letters; *l != 0; ++l)
                t[static_cast<unsigned char>(*l)] = static_cast<std::int16_t>(i);
        return t;
    }();
    return table;
}

void ApplyProcessorRule(Classification& c, char letter) {
    if (letter != 0) {
        const std::int16_t rule = RuleOfLetter()[static_cast<unsigned char>(letter)];
        if (rule >= 0) return Rules()[static_cast<std::size_t>(rule)].apply(c, letter);
    }
    RuleOther(c);
}

void ApprovalCodeCheck(Classification& c, char letter) {
    if (c.result == 0) return;
    if (!(letter == '4' || ((letter == '2' || letter == '3' || letter == '5') && c.check))) return;
    std::size_t p = c.H.find(kFs);
    std::int32_t pos = p == Str::npos ? 0 : static_cast<std::int32_t>(p) + 1;
    if (c.check && Contains(c.H, "APPROVED") && pos == 0) pos = 8;
    if (pos == 0) return;
    Str r = StrLTrim(StrMidFrom(c.H, pos + 1));
    const std::size_t next = r.find(kFs);
    if (c.listed || next != Str::npos || c.check) {
        if (next != Str::npos) r = StrRTrim(r.substr(0, next));
        if (r.size() < 4) c.result = 0;
    }
}

}  // namespace

struct ClassifyMemoState {
    std::unordered_map<Str, std::int32_t> results;
    Str key, lastKey;  // the key in hand and the one decided before it
    std::int32_t lastResult = 0;
    // The last special-answer test: the counted reply, whether the kind handed in was nonzero,
    // and the messages as they stood: their block, and the tables' count, which every store,
    // load and block write of the messages steps.
    struct Special {
        bool used = false, kindGiven = false;
        std::uint64_t tables = 0;
        std::intptr_t block = 0;
        std::int32_t kind = 0;
        Str reply;
    } special;
};

namespace {

ClassifyMemoState& Memo() {
    auto& module = G().ClassifyMemoModule;
    if (!module) module = std::make_shared<ClassifyMemoState>();
    return *module;
}

}  // namespace

void CheckSpecialReply(std::int32_t& kind) {
    const EngineGlobals& g = G();
    // Every answer passes here, and a batch's answers are mostly the same: the last one's kind is
    // kept while the reply and the messages stay as they were.
    const std::size_t length =
        g.ExtensionValue3Length < 1 ? 0 : static_cast<std::size_t>(g.ExtensionValue3Length);
    const std::string_view t = std::string_view(g.ExtensionValue3).substr(0, length);
    ClassifyMemoState::Special& s = Memo().special;
    const bool given = kind != 0;
    if (s.used && s.kindGiven == given && s.tables == g.WalkTablesCount && s.block == g.MsgBlock &&
        s.reply.size() == t.size() && std::memcmp(s.reply.data(), t.data(), t.size()) == 0) {
        kind = s.kind;
        return;
    }
    // The reply and the messages are compared where they lie.
    if (MsgTextEquals(106, t))
        kind = -1;
    else if (MsgTextBegins(104, t))
        kind = 2;
    else if ((given && MsgTextBegins(657, t) && t.find("DATA") == std::string_view::npos) ||
             MsgTextEquals(168, t) || MsgTextEquals(172, t))
        kind = 1;
    else
        kind = 0;
    s.used = true;
    s.kindGiven = given;
    s.tables = g.WalkTablesCount;
    s.block = g.MsgBlock;
    s.reply.assign(t);
    s.kind = kind;
}

namespace {

// The memo forgets everything once it holds this many replies.
constexpr std::size_t kMemoLimit = 4096;

// Processors P and Q decide through routines of their own and rule c changes the reply: those
// are decided every time.
bool Memoisable(char letter) { return letter != 'P' && letter != 'Q' && letter != 'c'; }

// Everything the decision reads besides the processor's letter: the reply and its length, the
// record's code and status, its form's kinds and account field, the two switches, the message
// texts (by their generation) and, for the one rule that reads it, the slot's code text. The key
// is its head (the letter, the status and that slot's mark), these numbers, the code and the
// reply.
constexpr std::size_t kKeyNumbers = 10;
using KeyNumbers = std::array<std::int64_t, kKeyNumbers>;

// The slot's mark of the key's head, for the one letter whose rule reads it. Out of line: the
// head of every other letter is two plain characters.
[[gnu::noinline]] char SlotMark() {
    const EngineGlobals& g = G();
    const bool listed = StrFind(MsgText(326), g.WorkString) > 0;
    const Str slotText = StrStore3x2A(g.CardTypeSlot, listed ? 1 : 0, 0);
    return !slotText.empty() && slotText[0] == 'X' ? 'X' : '-';
}

std::size_t KeyHead(char (&head)[3], char letter) {
    const EngineGlobals& g = G();
    head[0] = letter;
    head[1] = !g.ExtensionValue4.empty() && g.ExtensionValue4[0] == 'D' ? 'D' : '-';
    if (letter != 'Y') return 2;
    head[2] = SlotMark();
    return 3;
}

KeyNumbers KeyNumbersNow() {
    const EngineGlobals& g = G();
    return {g.ExtensionValue3Length,
            g.FormKind,
            g.FormKindC,
            g.FormKindD,
            g.FormKindG,
            g.IndustryFoodOrBar,
            g.AccountFieldIndex,
            g.DeviceType,
            static_cast<std::int64_t>(g.MessageGeneration),
            static_cast<std::int64_t>(g.WorkString.size())};
}

void MemoKey(Str& key, char letter) {
    const EngineGlobals& g = G();
    char head[3];
    const std::size_t headSize = KeyHead(head, letter);
    const KeyNumbers numbers = KeyNumbersNow();
    key.assign(head, headSize);
    key.append(reinterpret_cast<const char*>(numbers.data()), sizeof numbers);
    key += g.WorkString;
    key += g.ExtensionValue3;
}

// Whether the n bytes at a and b, sizeof(Word) <= n <= 2 * sizeof(Word), are the same: the
// first and the last word, which overlap when n is short of two words.
template <typename Word>
inline bool SameEnds(const char* a, const char* b, std::size_t n) {
    Word a1, b1, a2, b2;
    std::memcpy(&a1, a, sizeof a1);
    std::memcpy(&b1, b, sizeof b1);
    std::memcpy(&a2, a + n - sizeof a2, sizeof a2);
    std::memcpy(&b2, b + n - sizeof b2, sizeof b2);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
}

// Whether the n bytes at a and b are the same. The key's texts are a code and a reply of a few
// characters: up to 16 bytes take two overlapping loads, which cost less than a call.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    if (n >= 8) return SameEnds<std::uint64_t>(a, b, n);
    if (n >= 4) return SameEnds<std::uint32_t>(a, b, n);
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Whether the key MemoKey would make now is the one given, compared piece by piece where the
// key lies: a run of equal records asks this for every record, and building the key costs more.
bool KeyIsNow(const Str& key, char letter) {
    const EngineGlobals& g = G();
    char head[3];
    const std::size_t headSize = KeyHead(head, letter);
    const KeyNumbers numbers = KeyNumbersNow();
    const std::size_t size =
        headSize + sizeof numbers + g.WorkString.size() + g.ExtensionValue3.size();
    if (key.size() != size) return false;
    const char* at = key.data();
    if (at[0] != head[0] || at[1] != head[1] || (headSize == 3 && at[2] != head[2])) return false;
    at += headSize;
    // The numbers as MemoKey lays them out, compared in one pass without a branch per number.
    std::uint64_t differ = 0;
    for (std::size_t i = 0; i < kKeyNumbers; ++i) {
        std::int64_t kept;
        std::memcpy(&kept, at + i * sizeof kept, sizeof kept);
        differ |= static_cast<std::uint64_t>(kept ^ numbers[i]);
    }
    if (differ != 0) return false;
    at += sizeof numbers;
    if (!SameBytes(at, g.WorkString.data(), g.WorkString.size())) return false;
    at += g.WorkString.size();
    return SameBytes(at, g.ExtensionValue3.data(), g.ExtensionValue3.size());
}

// The decision itself; reply is left holding the reply as the rules last saw it.
std::int32_t Decide(char letter, Str& reply) {
    EngineGlobals& g = G();
    Classification c;
    std::int32_t kind = -1;
    CheckSpecialReply(kind);
    c.H = g.ExtensionValue3;
    if (g.ExtensionValue4.empty() || g.ExtensionValue4[0] != 'D') {
        if (kind == 0) {
            c.count = std::max(0, std::min<std::int32_t>(g.ExtensionValue3Length,
                                                         static_cast<std::int32_t>(c.H.size())));
            c.check = g.FormKindG != 0;
            c.listed = StrFind(MsgText(326), g.WorkString) > 0;
            c.specialCode = g.WorkString == "Ct";
            const Str slotText = StrStore3x2A(g.CardTypeSlot, c.listed ? 1 : 0, 0);
            c.slotX = !slotText.empty() && slotText[0] == 'X';
            c.R = StrUpper(StrLeft(c.H, c.count));
            c.c1 = c.count > 0 ? static_cast<unsigned char>(c.H[0]) : 0;
            ApplyProcessorRule(c, letter);
            if (c.result == 0) {
                for (std::int32_t n : c.list) {
                    if (n != 0 && HasMessage(c.R, n)) {
                        c.Approve();
                        break;
                    }
                }
            }
            bool keywordsDone = c.skipKeywords;
            if (!c.skipKeywords) {
                c.R = StrUpper(c.H);
                if (c.result == 0) {
                    for (std::int32_t n : {35, 588, 598, 599, 629, 682, 648}) {
                        if (HasMessage(c.R, n)) {
                            c.Approve();
                            break;
                        }
                    }
                    keywordsDone = c.result == 0;  // no approval text: nothing more
                }
                if (!keywordsDone) {
                    for (std::int32_t n : {5, 609, 632, 673, 677, 713, 657, 606}) {
                        if (HasMessage(c.R, n)) {
                            c.result = 0;
                            break;
                        }
                    }
                }
            }
            if (!keywordsDone || c.skipKeywords) ApprovalCodeCheck(c, letter);
        }
    }
    reply.swap(c.H);
    return c.result;
}

// A reply unlike the one before: from the memo, or decided and kept there. Out of the path of
// a run of equal replies, which most records of a batch take.
[[gnu::noinline]] std::int32_t DecideOrRecall(ClassifyMemoState& memo, char letter, Str& shown) {
    MemoKey(memo.key, letter);
    std::int32_t result = 0;
    const auto found = memo.results.find(memo.key);
    if (found != memo.results.end()) {
        result = found->second;
    } else {
        result = Decide(letter, shown);
        if (memo.results.size() >= kMemoLimit) memo.results.clear();
        memo.results.emplace(memo.key, result);
    }
    memo.lastKey = memo.key;
    memo.lastResult = result;
    return result;
}

[[gnu::noinline]] void ShowClassification(std::int32_t result, char letter, const Str& shown) {
    const EngineGlobals& g = G();
    const Str processor = letter == 0 ? Str() : Str(1, letter);
    ShowStatus("AUTH" + StrFromInt(result) + StrFromInt(g.FormKind) + processor + g.BarText +
               shown);
}

}  // namespace

namespace {

// Every reply but one the same as the record before.
[[gnu::noinline]] void ClassifyAnew(std::int32_t& result, char letter) {
    EngineGlobals& g = G();
    Str shown;
    if (Memoisable(letter)) {
        result = DecideOrRecall(Memo(), letter, shown);
        if (StatusLineSilent()) return;
        shown = g.ExtensionValue3;  // these rules leave the reply as it is
    } else {
        result = Decide(letter, shown);
        if (StatusLineSilent()) return;
    }
    ShowClassification(result, letter, shown);
}

}  // namespace

void ClassifyHostResponse(std::int32_t& result) {
    const EngineGlobals& g = G();
    const char letter = static_cast<char>(g.CurrentProcessorCode);
    // A batch holds the same replies again and again: each reply and state is decided once, and
    // a run of equal ones takes the verdict of the record before.
    if (Memoisable(letter))
        if (const ClassifyMemoState* memo = g.ClassifyMemoModule.get();
            memo && !memo->lastKey.empty() && KeyIsNow(memo->lastKey, letter)) {
            result = memo->lastResult;
            if (!StatusLineSilent()) ShowClassification(result, letter, g.ExtensionValue3);
            return;
        }
    ClassifyAnew(result, letter);
}

bool ClassificationLeavesOnlyItsResult() {
    // The memoised rules are the ones that write nothing: a recalled verdict writes nothing
    // either.
    return Memoisable(static_cast<char>(G().CurrentProcessorCode)) && StatusLineSilent();
}

void AvsResultText(Str& text) {
    const EngineGlobals& g = G();
    // Trimmed where it stands, as StrRTrim trims.
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\t'))
        --end;
    text.resize(end);
    const std::int32_t length = StrLen(text);
    if (g.FormKindG != 0 || length < 7) return;
    auto entered = [&g](std::int32_t index) {
        return index >= 0 && index < static_cast<std::int32_t>(g.FieldValueArray.size()) &&
               !g.FieldValueArray[static_cast<std::size_t>(index)].empty();
    };
    Str wording;
    if (length >= 9 && length <= 16 && text[7] != ' ') {
        wording = MsgText(119);
    } else if (g.RoleFieldIndexA != -1 && g.RoleFieldIndexB != -1 &&
               (entered(g.RoleFieldIndexA) || entered(g.RoleFieldIndexB))) {
        const std::int32_t letter = StrFindInText("AENSWXYZ", StrMid(text, 7, 1));
        text = StrLeft(text, 6) + MsgText(190 + letter) + StrMidFrom(text, 8);
    }
    text = StrLeft(text, 6) + " " + wording + StrMidFrom(text, 7);
}

}  // namespace zov
