#include "hostmsg/reply_layouts.h"

#include <cstring>

#include "hostmsg/classify.h"
#include "hostmsg/processor_p.h"
#include "hostmsg/special_fields.h"
#include "record/field_values.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

const Str& Fs() {
    static const Str& fs = kFieldSeparatorText;
    return fs;
}

Str Pad6(const Str& s) { return StrLeft(s + Str(6, ' '), 6); }

// The text before the first separator, or the whole text when it holds none.
Str CutAtSep(const Str& s) {
    const std::int32_t p = StrFind(s, Fs());
    return p != 0 ? StrLeft(s, p - 1) : s;
}

// The position of a message text in s; an empty message is never found.
std::int32_t FindMsg(const Str& s, std::int32_t n) {
    const Str m = MsgText(n);
    return m.empty() ? 0 : StrFind(s, m);
}

const Str& Reply() { return G().ExtensionValue3; }
Str Counted() { return StrLeft(G().ExtensionValue3, G().ExtensionValue3Length); }

Str Field(std::int32_t index) {
    return index >= 0 && index < 27 ? G().FieldValueArray[static_cast<std::size_t>(index)] : Str();
}

bool Check() { return G().FormKindG != 0; }

// R overwritten from its start with text, its length kept, blank-filled.
void OverwriteLeft(Str& r, const Str& text) { r = StrLeft(text + Str(r.size(), ' '), StrLen(r)); }

void Layout0(ReplyWork& w) {
    if (w.settlement)
        w.R = StrMidFrom(w.R, 3);
    else if (w.approved)
        w.R = StrMid(w.R, 10, 6);
}

void Layout1(ReplyWork& w) {
    const std::int32_t p = StrFind(w.R, "#");
    if (p != 0) w.R = StrLTrim(StrMidFrom(w.R, p + 1));
}

void SFamily(ReplyWork& w);

void Layout3(ReplyWork& w) {
    if (!Check()) return SFamily(w);
    if (w.approved) w.R = StrRight(StrRTrim(w.R), 6);
}

void Layout4(ReplyWork& w) {
    if (Check()) return;
    if (!w.settlement && w.approved) {
        if (StrLen(w.R) > 5) {
            w.R = StrMid(w.R, 5, 6);
            const std::int32_t p = StrFind(w.R, Fs());
            if (p != 0)
                w.R =
                    StrLeft(w.R, p - 1) + Str(static_cast<std::size_t>(7 - p > 0 ? 7 - p : 0), ' ');
        }
        const std::int32_t p = StrFind(Reply(), Fs() + "A014");
        if (p != 0) w.E = StrMid(Reply(), p + 5, 1) + "  " + StrMid(Reply(), p + 6, 19);
        return;
    }
    if (StrMid(w.R, 2, 1) == Fs()) w.R = StrMidFrom(w.R, 3);
    if (!w.settlement) w.R = CutAtSep(w.R);
}

void Layout5(ReplyWork& w) {
    if (!Check()) w.R = StrMidFrom(w.R, 2);
}

void Layout6(ReplyWork& w) {
    if (w.approved) w.R = StrMid(w.R, 12, 5);
}

void Layout7(ReplyWork& w) {
    if (Check()) return;
    const bool foodOrBar = G().IndustryFoodOrBar != 0;
    if (foodOrBar && w.settlement) {
        w.R = StrLeft(w.R, 19);
    } else if (w.approved) {
        if (StrLeft(w.R, 1) == "#")
            w.R = StrMid(w.R, 2, 6) + (foodOrBar ? StrMid(w.R, 23, 11) : StrRight(w.R, 11));
        else
            w.R = StrLeft(w.R, 6);
    }
}

// Short replies of processors 9 and A: a code letter and, for "E", an error digit.
struct ShortReplyText {
    char letter;
    std::int32_t message;
};
constexpr ShortReplyText kShortReplies[] = {{' ', 592}, {'1', 609}, {'4', 687}, {'5', 636}};
constexpr ShortReplyText kShortErrors[] = {
    {'1', 546}, {'2', 591}, {'3', 574}, {'4', 725}, {'5', 645}};

void ShortReply(ReplyWork& w) {
    const EngineGlobals& g = G();
    if (g.BatchRequest != 0 && g.ProcessorLetter1 == '9') {
        w.R = StrMid(w.R, 2, 7) + StrLeft(w.R, 1);
        return;
    }
    const char first = w.R.empty() ? '\0' : w.R[0];
    for (const ShortReplyText& t : kShortReplies)
        if (t.letter == first) {
            w.R = Pad6(MsgText(t.message));
            return;
        }
    if (first == 'E') {
        const Str digit = StrMid(w.R, 7, 1);
        for (const ShortReplyText& t : kShortErrors)
            if (Str(1, t.letter) == digit) {
                w.R = "INV" + MsgText(t.message);
                return;
            }
        w.R = "INV???";
        return;
    }
    w.R = StrMid(w.R, 2, 6);
}

void LayoutA(ReplyWork& w) {
    if (Check()) return;
    if (!((w.R != "OK" && !w.settlement) || w.code == 'Z')) return;
    const std::int32_t length = G().ExtensionValue3Length;
    if ((length == 7 || length == 8) && w.code != 'Z') return ShortReply(w);
    if (!w.approved) return;
    w.R = StrRTrim(StrLTrim(w.R));
    std::int32_t p = StrFind(w.R, " ");
    if (p == 0) {
        p = FindMsg(w.R, 596);
        if (p != 0) p += 9;
    }
    if (p >= 1 && p <= 5) {
        const std::int32_t q = StrFind(w.R, "ID ");
        if (q != 0) w.R = Pad6(StrLTrim(StrMidFrom(w.R, q + 2))) + Str(6, ' ') + w.R;
        p = 0;
    }
    if (p != 0) w.R = Pad6(StrLTrim(StrMidFrom(w.R, p)));
    if (StrLen(w.R) < 6) w.R = Pad6(w.R);
}

void LayoutAt(ReplyWork& w) {
    const EngineGlobals& g = G();
    if (g.AccountFieldIndex == -1)
        w.R = StrMidFrom(w.R, 68);
    else if (w.approved)
        w.R = g.ResponseFieldIndex != -1 ? Field(g.ResponseFieldIndex) : StrMid(w.R, 66, 6);
    else
        w.R = StrMidFrom(w.R, 83);
}

void LayoutB(ReplyWork& w) {
    const EngineGlobals& g = G();
    w.R = StrLTrim(w.R);
    const std::int32_t n = FindMsg(w.R, 695);
    const Str& rc = w.requestCode;
    if (!w.approved || !(rc > "Cz" || rc < "Ca") || rc == "Dt") return;
    w.A = n != 0 ? StrMid(w.R, n + 7, 8) : Str();
    const std::int32_t q = StrFind(w.R, "AVS R");
    if (q != 0) {
        const Str u = StrMidFrom(w.R, q + 5);
        const std::int32_t blank = StrFind(u, " ");
        if (blank != 0) w.A += StrLeft(StrLTrim(StrMidFrom(u, blank)), 1);
    }
    std::int32_t p = StrFind(w.R, " ") + 1;
    if (p > 12) p = 8;
    w.R = StrRTrim(StrLeft(StrLTrim(StrMidFrom(w.R, p)), 6));
    if (w.code == 'm' && StrLen(w.R) == 5) w.R += "0";
    w.R = StrRight(Str(6, ' ') + w.R, 6) + w.A;
    if (g.ResponseFieldIndex != -1) {
        const Str given = StrLTrim(Field(g.ResponseFieldIndex));
        if (!given.empty()) StrMidAssign(w.R, 1, 6, Pad6(given));
    }
    const std::int32_t p654 = FindMsg(Reply(), 654);
    if (p654 == 0) return;
    const Str v = StrRTrim(StrMidFrom(Reply(), p654 + 4));
    const std::int32_t gt = StrFind(v, ">");
    if (v.empty() || static_cast<unsigned char>(v[0]) <= ' ' || gt == 0) return;
    std::int32_t r = FindMsg(v, 624);
    if (r == 0) r = StrFind(v, "VALC=");
    if (r != 0) w.E = StrLeft(v, 3) + StrMid(v, gt + 1, 15) + StrMid(v + Str(4, ' '), r + 5, 4);
}

void LayoutC(ReplyWork& w) {
    if (w.approved && StrLen(w.R) > 22)
        w.R = StrMid(w.R, 19, 6);
    else if (!w.approved && StrLen(w.R) > 25)
        w.R = StrMidFrom(w.R, 26);
    const std::int32_t p = StrFind(Reply(), Fs() + "P4");
    if (p == 0) return;
    Str e = StrMidFrom(Reply(), p + 3);
    if (G().CardTypeSlot == 1) StrMidAssign(e, 3, 13, StrMid(e, 7, 9) + StrMid(e, 3, 4));
    w.E = StrMid(e, 2, 1) + StrMid(e, 23, 2) + StrMid(e, 3, 19);
}

void LayoutD(ReplyWork& w) {
    if (G().FormKindD != 0) {
        w.R = StrMidFrom(w.R, 4);
        const std::int32_t eq = StrFind(w.R, "=");
        if (eq != 0) w.R = StrLeft(w.R, eq - 1);
    } else if (w.approved) {
        const std::int32_t p = StrFind(w.R, " ");
        if (p != 0) w.R = StrMidFrom(w.R, p + 1);
    }
}

void LayoutE(ReplyWork& w) {
    const EngineGlobals& g = G();
    if (g.FormKindD != 0) {
        if (w.approved && StrLen(w.R) > 50)
            w.R = StrMid(w.R, 49, 4) + "  ";
        else if (!w.approved && StrLen(w.R) > 40)
            w.R = StrMid(w.R, 27, 16);
    } else if (g.FormKindC != 0) {
        w.A = w.R;
        for (int pass = 0; pass < 5; ++pass) {
            const std::int32_t p = StrFind(w.R, Fs());
            w.B = w.A;
            if (p != 0) {
                w.A = StrLeft(w.R, p - 1);
                w.R = StrMidFrom(w.R, p + 1);
            }
        }
        if (w.approved) {
            w.E = CutAtSep(w.R);
            w.R = w.A;
        } else {
            w.R = w.B;
        }
    } else if (w.approved) {
        w.R = StrMid(w.R, 4, 6);
    }
}

void LayoutF(ReplyWork& w) {
    if (w.approved && StrMid(w.R, 10, 1) == " ") w.R = StrMid(w.R, 11, 6);
}

void LayoutG(ReplyWork& w) {
    std::int32_t p = StrFind(w.R, Fs() + "9");
    if (p == 0) return;
    w.R = CutAtSep(StrRTrim(StrMidFrom(w.R, p + 2)));
    if (!w.approved) return;
    p = StrFind(w.R, " ");
    if (p != 0) w.R = CutAtSep(StrLTrim(StrMidFrom(w.R, p)));
    p = StrFind(Reply(), Fs() + "5");
    if (p != 0) w.R = CutAtSep(Pad6(w.R) + StrMidFrom(Reply(), p + 2) + StrMidFrom(w.R, 7));
}

void LayoutH(ReplyWork& w) {
    const EngineGlobals& g = G();
    if (Check() || g.FormKind <= 0 || !w.approved) return;
    std::int32_t p = StrFind(w.R, "NCE#");
    if (p == 0) p = StrFind(w.R, "F.#");
    w.A = p != 0 ? StrLeft(StrLTrim(StrMidFrom(w.R, p + 6)), 8) : Str();
    if (g.ResponseFieldIndex != -1) {
        w.R = Field(g.ResponseFieldIndex);
    } else {
        p = FindMsg(w.R, 571);
        if (p == 0) p = FindMsg(w.R, 600);
        w.R = p != 0 ? StrLeft(StrLTrim(StrMidFrom(w.R, p + 8)), 6) : Str("000000");
    }
    w.R = Pad6(w.R) + w.A;
}

void LayoutI(ReplyWork& w) {
    const std::int32_t p = StrFind(w.R, Fs() + "D");
    if (p == 0) return;
    w.R = StrMidFrom(w.R, p + 2);
    const std::int32_t gs = StrFind(w.R, Str(1, '\x1d'));
    if (gs != 0) w.R = StrLeft(w.R, gs - 1);
    w.R = CutAtSep(w.R);
    if (w.approved) w.R = StrRight(w.R, 6);
}

void LayoutJ(ReplyWork& w) {
    if (w.approved) w.R = StrRight(w.R, 6);
}

void LayoutK(ReplyWork& w) {
    if (G().FormKindC == 0) return;
    if (w.approved)
        w.R = StrMid(w.R, 17, 6);
    else if (StrLen(w.R) > 29)
        w.R = CutAtSep(StrMidFrom(w.R, 30));
}

void LayoutL(ReplyWork& w) {
    if (w.settlement || (w.code == 'f' && Check())) return;
    if (w.approved && StrLen(w.R) > 22)
        w.R = StrMid(w.R, 17, 6);
    else if (!w.approved && StrLen(w.R) > 30)
        w.R = StrMidFrom(w.R, 29);
}

void LayoutN(ReplyWork& w) {
    std::int32_t p = FindMsg(w.R, 35);
    if (p != 0)
        p = StrFindFrom(p, w.R, " ") - 1;
    else
        p = StrFind(StrLeft(w.R, 4), "AP");
    if (p != 0) w.R = StrLeft(StrMidFrom(w.R, p + 2) + Str(12, ' '), 6);
}

void LayoutO(ReplyWork& w) {
    const Str kind = StrMid(w.R, 3, 2);
    if (kind == "02" || kind == "01")
        w.R = StrMid(w.R, 6, 6) + StrMid(w.R, 15, 6);
    else if (kind == "03")
        w.R = StrMid(w.R, 14, 6);
}

// Processors P and Q hand the reply to their own message routine (P action 3, Q mode 3).
void LayoutP(ReplyWork& w) {
    std::int32_t cls = w.resultClass, length = G().ExtensionValue3Length,
                 settle = w.settlement ? 1 : 0;
    Str reply = Reply(), code = w.requestCode;
    ProcessorPMessages(3, cls, w.avsPosition, length, settle, reply, w.R, w.E, code);
}

void LayoutQ(ReplyWork& w) {
    std::int32_t mode = 3, cls = w.resultClass, length = G().ExtensionValue3Length,
                 settle = w.settlement ? 1 : 0;
    Str reply = Reply(), code = w.requestCode;
    HostSpecialFields(mode, cls, w.avsPosition, length, settle, reply, w.R, w.E, code);
}

void LayoutR(ReplyWork& w) {
    if (G().FormKindC != 0) {
        w.R = w.approved ? StrMid(w.R, 21, 6) + StrRTrim(StrMidFrom(w.R, 70)) : StrMid(w.R, 5, 16);
    } else if (w.approved && StrLen(w.R) > 6) {
        w.R = StrRight(w.R, 6);
    }
}

// The PS/2000 data of an S-family authorization from W (the reply, or its pieces for s and v).
Str SFamilyExtra(const Str& w) {
    Str e = StrLeft(w, 1) + StrMid(w, 15, 2);
    if (StrLen(w) < 50) return e + Str(15, '0') + Str(4, ' ');
    e += StrMidFrom(w, 46);
    std::int32_t p = StrFind(e, Fs());
    if (p == 0) {
        p = 19;
        e = StrLeft(e, 19) + StrMidFrom(e, 19);
    }
    e = StrLeft(StrLeft(e, p - 1) + Str(static_cast<std::size_t>(19 - p > 0 ? 19 - p : 0), '0') +
                    StrMid(e, p + 1, 4) + Str(4, ' '),
                22);
    if (G().CardTypeSlot == 1)
        e = StrLeft(e, 1) + StrMid(e, 19, 2) + StrMid(e, 8, 9) + StrMid(e, 4, 4) + StrMid(e, 2, 2) +
            StrMid(e, 17, 2) + StrMid(e, 21, 2);
    return e;
}

// S, s, V, v, k and (for a request that is not a check) 3.
void SFamily(ReplyWork& w) {
    const EngineGlobals& g = G();
    const bool sv = w.code == 's' || w.code == 'v';
    if (w.code == 'S' || w.code == 's') {
        if (Check()) {
            if (w.approved) w.R = StrRight(w.R, 6);
            return;
        }
        if (w.settlement && !w.approved) return;
        if (w.settlement && StrLeft(StrStore5x12(4, g.CardTypeSlot), 1) != "J") {
            const std::int32_t blank = StrFind(w.R, " ");
            w.R = blank != 0 ? StrLTrim(StrMidFrom(w.R, blank)) : Str();
            const std::int32_t p = StrFind(Reply(), Fs());
            if (p != 0) w.E = StrMidFrom(Counted(), p + 1);
            return;
        }
    }
    if (w.settlement) {
        if (sv && StrLen(w.R) > 35) w.R = StrMidFrom(w.R, 35);
        return;
    }
    const std::int32_t length = g.ExtensionValue3Length;
    if (w.approved && length > 20) {
        const Str counted = Counted();
        const Str piece =
            sv ? StrMid(counted, 4, 28) + StrMid(counted, 38, 17) + StrMidFrom(counted, 68)
               : counted;
        w.R = StrMid(piece, 17, 6);
        if (w.code == 'k') {
            if (g.FormKind == 5)
                OverwriteLeft(w.R, "T#" + StrMid(piece, 12, 3));
            else if (g.ResponseFieldIndex != -1)
                OverwriteLeft(w.R, Field(g.ResponseFieldIndex));
            return;
        }
        if (g.AccountFieldIndex != -1) w.E = SFamilyExtra(piece);
        if (sv) w.R += StrMid(Reply(), 55, 12);
    } else if (w.approved) {
        w.R = StrRight(w.R, 6);
    } else if (StrLen(w.R) > 40) {
        w.R = sv ? StrMid(w.R, 18, 2) + ":" + StrLTrim(StrMid(w.R, 38, 16)) : StrMid(w.R, 29, 16);
    }
}

void LayoutT(ReplyWork& w) {
    const bool n = StrLeft(Reply(), 3) == "405" && G().ExtensionValue3Length > 59;
    if (w.approved) {
        if (w.settlement) {
            w.R = "OK";
            return;
        }
        const std::int32_t length = StrLen(w.R);
        const std::int32_t s = n ? 5 : length > 9 ? 10 : length > 6 ? 3 : 1;
        w.R = Pad6(StrMid(w.R, s, 6));
    } else if (n) {
        const Str c = StrMid(Reply(), 4, 1);
        const std::int32_t m = c == "4"   ? 696
                               : c == "5" ? 688
                               : c == "6" ? 694
                               : c == "7" ? 6
                                          : 685;
        w.R = MsgText(m);
    }
}

void LayoutU(ReplyWork& w) {
    if (w.approved) w.R = StrRight(StrRTrim(w.R), 6);
}

void LayoutW(ReplyWork& w) {
    if (!w.approved) return;
    if (w.requestCode == "Ce") {
        w.R = "TEST OK";
        return;
    }
    if (FindMsg(w.R, 629) == 0 && StrFind(w.R, "GOOD") == 0) return;
    const std::int32_t ref = StrFind(w.R, "--REF");
    w.A = ref != 0 ? StrMid(w.R, ref + 6, 7) : Str();
    const std::int32_t q = StrFind(w.R, " ");
    const EngineGlobals& g = G();
    if (g.ResponseFieldIndex != -1 && g.WorkString == "C5")
        w.R = Pad6(Field(g.ResponseFieldIndex));
    else
        w.R = StrMid(w.R, q + 1, 6);
    w.R += w.A;
    // The letter stands three characters after "AV-" in the reply as received.
    const std::int32_t av = StrFind(Reply(), "AV-");
    if (av != 0) w.avsPosition = av + 3;
}

void LayoutX(ReplyWork& w) {
    if (w.approved && w.R != MsgText(132) && StrLen(w.R) > 6 && FindMsg(w.R, 629) == 0)
        w.R = StrMidFrom(w.R, StrLen(w.R) - 6);
}

void LayoutY(ReplyWork& w) {
    std::int32_t m = 0;
    if (w.slotX) {
        if (w.approved) {
            w.R = StrMid(Reply(), 53, 6);
        } else {
            const Str c = StrMid(Reply(), 52, 1);
            if (c == "X")
                m = 171;
            else if (c == "R")
                m = 609;
            else if (c == "D")
                m = 635;
            else
                w.R = MsgText(5) + StrMid(Reply(), 59, 2);
        }
    } else if (w.approved) {
        if (w.settlement) {
            m = 629;
        } else {
            w.R = StrMid(w.R, 8, 6);
            const Str counted = Counted();
            const std::int32_t p = StrFind(counted, Fs());
            w.E = p != 0 ? StrMidFrom(counted, p + 1) : Str();
        }
    } else if (w.settlement && w.R == MsgText(583)) {
        m = 653;
    } else if (StrMid(w.R, 4, 2) != "00") {
        w.R = MsgText(650) + StrMidFrom(w.R, 4);
    } else if (StrMid(w.R, 6, 2) == "ND") {
        m = 635;
    } else if (StrMid(w.R, 6, 2) == "NR") {
        m = 609;
    }
    if (m != 0) w.R = MsgText(m);
}

void Layoutc(ReplyWork& w) {
    if (G().FormKindC != 0) {
        std::int32_t p = StrFind(w.R, "~~");
        if (p == 0) return;
        if (StrLen(w.R) > p + 10) w.R = StrMidFrom(w.R, p + 2);
        p = StrFind(w.R, "~~");
        if (p != 0) w.R = StrLeft(w.R, p - 1);
    } else if (w.approved) {
        w.R = StrMid(w.R, 8, 7);
    }
}

void Layoutd(ReplyWork& w) {
    if (Check()) {
        if (w.approved) w.R = StrMidFrom(w.R, 5);
        return;
    }
    if (StrLen(w.R) != 28) return;
    if (w.approved) {
        w.R = G().FormKind == 3 ? MsgText(638) : StrLeft(w.R, 6);
        return;
    }
    // The host's response code: characters 13-15 of the reply.
    const Str c = StrMid(w.R, 13, 3);
    w.R = MsgText(6) + G().ColonText + StrMid(w.R, 16, 2);
    if (c != "001") w.R += " " + c;
}

void Layoute(ReplyWork& w) {
    if (G().FormKindC != 0) w.R = StrMid(w.R, 11, 6);
}

// The PS/2000 data of processor g: tag letters in field 10, each followed by its value.
Str TagExtra(const Str& f) {
    struct Tag {
        const char* letter;
        std::int32_t start, length;
    };
    static constexpr Tag kTags[] = {
        {"a", 1, 1}, {"b", 4, 15}, {"c", 19, 4}, {"d", 23, 1}, {"e", 2, 2}};
    Str e(23, ' ');
    for (const Tag& t : kTags) {
        const std::int32_t q = StrFind(f, t.letter);
        if (q != 0) StrMidAssign(e, t.start, t.length, StrMidFrom(f, q + 1));
    }
    return e;
}

void Layoutg(ReplyWork& w) {
    const EngineGlobals& g = G();
    w.B.clear();
    w.E = w.R;
    for (std::int32_t k = 0;; ++k) {
        const std::int32_t p = StrFind(w.E, Fs());
        if (p == 0) {
            w.E.clear();
            return;
        }
        const Str f = StrLeft(w.E, p - 1);
        const bool closing = !w.approved || w.settlement;
        if ((k == 7 && w.approved && g.FormKindC != 0) || (k == 1 && closing)) {
            w.R = f;
            if (closing) {
                w.E.clear();
                return;
            }
        }
        if (k == 6) {
            w.B = f;
        } else if (g.FormKindD != 0 && k == 9) {
            w.R = f;
        } else if (k == 10) {
            if (g.FormKindD != 0)
                w.R += f;
            else
                w.E = TagExtra(f);
            return;
        }
        w.E = StrMidFrom(w.E, p + 1);
    }
}

void Layouti(ReplyWork& w) {
    if (G().FormKindC != 0) w.R = StrMid(w.R, 8, 6) + StrMid(w.R, 22, 8);
}

void Layoutl(ReplyWork& w) {
    if (G().FormKindD != 0 && StrLen(w.R) > 60) w.R = StrMidFrom(w.R, 61);
}

void Layouto(ReplyWork& w) {
    if (w.approved) {
        if (w.settlement) {
            w.R = "OK";
            return;
        }
        std::int32_t p = StrFind(w.R, Fs() + "l");
        if (p != 0) {
            w.R = StrMidFrom(w.R, p + 2);
            return;
        }
        p = StrFind(w.R, Fs() + "F");
        if (p != 0) w.R = StrMid(w.R, p + 2, 6);
        return;
    }
    const std::int32_t p = StrFind(w.R, Fs() + "g");
    if (p != 0) w.R = CutAtSep(StrMidFrom(w.R, p + 2));
}

void Layoutp(ReplyWork& w) {
    if (G().CardTypeSlot > 6) {
        if (w.approved) w.R = "0" + StrMid(w.R, 6, 5);
    } else if (Check()) {
        if (w.approved) w.R = StrRight(w.R, 6);
    } else {
        w.R = StrRTrim(StrMid(w.R, 17, 31));
    }
}

void Layoutr(ReplyWork& w) {
    if (StrLen(w.R) <= 9) return;
    for (int pass = 1; pass <= 3; ++pass) {
        const std::int32_t p = StrFind(w.R, Fs());
        w.B = w.A;
        if (p != 0) {
            w.A = StrLeft(w.R, p - 1);
            w.R = StrMidFrom(w.R, p + 1);
        } else if (pass == 2) {
            w.A = w.R;
            w.R.clear();
        }
    }
    if (!w.settlement && w.requestCode != "Ci" && w.approved) {
        if (StrLen(w.R) >= 15) {
            w.E = (w.A.empty() ? Str(" ") : StrLeft(w.A, 1)) + StrRight(w.B, 1) + " " +
                  StrLeft(w.R, 15) + Str(4, ' ');
            if (StrFind(w.E, Fs()) != 0) w.E.clear();
        }
        w.R = StrLeft(StrLTrim(StrMidFrom(w.B, 10)), 6);
    } else if (!w.approved) {
        w.R = w.B;
    }
}

void Layoutu(ReplyWork& w) {
    if (StrLen(w.R) <= 5) return;
    if (!w.approved) {
        w.R = StrMid(w.R, 29, 32);
        return;
    }
    if (Check()) {
        w.R = StrMid(w.R, 3, 6);
    } else if (w.settlement) {
        w.R = StrMid(w.R, 32, 12);
    } else {
        w.R = StrMid(w.R, 3, 6) + StrMid(w.R, 15, 8);
        const Str tail = StrRight(w.R, 8);
        if (tail == Str(8, '0') || tail == Str(8, ' ')) w.R = StrLeft(w.R, 6);
    }
    const std::int32_t p = StrFind(Reply(), Fs());
    if (p == 0) return;
    const Str rest = StrMidFrom(Counted(), p + 1);
    const std::int32_t q = StrFind(rest, Fs());
    if (q != 0) w.E = StrLeft(rest, q - 1);
}

void Layoutx(ReplyWork& w) {
    if (StrLen(w.R) <= 20) return;
    w.A.clear();
    w.R = StrMidFrom(w.R, 16);
    for (std::int32_t k = 1;; ++k) {
        const std::int32_t p = StrFind(w.R, Fs());
        if (p == 0) break;
        if (k == 3) {
            w.R = StrLeft(w.R, p - 1);
            break;
        }
        if (w.A.empty()) w.A = StrLeft(w.R, p - 1);
        w.R = StrMidFrom(w.R, p + 1);
    }
    if (!w.approved)
        w.R = w.A;
    else if (!Check() && StrLen(w.R) > 7)
        w.R = StrMid(w.R, 7, 6);
}

void Layouty(ReplyWork& w) {
    if (G().FormKindD != 0 && !w.settlement) {
        if (StrLen(w.R) > 45) w.R = StrMid(w.R, 28, 16);
        return;
    }
    const std::int32_t n = w.settlement ? 15 : 2;
    for (std::int32_t k = 0; k <= n; ++k) {
        const std::int32_t p = StrFind(w.R, Fs());
        if (p == 0) continue;
        if (k == n) {
            w.E = StrMid(w.R, p + 1, 20);
            w.R = StrLeft(w.R, p - 1);
        } else {
            w.R = StrMidFrom(w.R, p + 1);
        }
    }
    if (!w.settlement && w.approved && StrMid(G().WorkString, 2, 1) < "T")
        w.R = StrMid(Reply(), 6, 6);
}

using Layout = void (*)(ReplyWork&);
struct LayoutRow {
    const char* letters;  // the processor letter and the twins that share its row
    Layout cut;
};

constexpr LayoutRow kLayouts[] = {
    {"0", Layout0},     {"1", Layout1}, {"3", Layout3},   {"4", Layout4},  {"5", Layout5},
    {"6", Layout6},     {"7", Layout7}, {"9AZ", LayoutA}, {"@", LayoutAt}, {"BMm", LayoutB},
    {"C", LayoutC},     {"D", LayoutD}, {"E", LayoutE},   {"F", LayoutF},  {"G", LayoutG},
    {"H", LayoutH},     {"I", LayoutI}, {"J", LayoutJ},   {"K", LayoutK},  {"Lfhn", LayoutL},
    {"Nb", LayoutN},    {"O", LayoutO}, {"P", LayoutP},   {"Q", LayoutQ},  {"R", LayoutR},
    {"SsVvk", SFamily}, {"T", LayoutT}, {"U", LayoutU},   {"W", LayoutW},  {"X", LayoutX},
    {"Y", LayoutY},     {"c", Layoutc}, {"d", Layoutd},   {"e", Layoute},  {"g", Layoutg},
    {"i", Layouti},     {"l", Layoutl}, {"o*", Layouto},  {"p", Layoutp},  {"r", Layoutr},
    {"u", Layoutu},     {"x", Layoutx}, {"y", Layouty},
};

// Where a processor's address-verification letter stands in the reply (0: none); `kept` is the
// position the layout left.
struct AvsRow {
    const char* letters;
    std::int32_t fixed;                               // used when where is null
    std::int32_t (*where)(ReplyWork&, std::int32_t);  // may also change R (processor 4)
};

std::int32_t AvsAt4(ReplyWork& w, std::int32_t) {
    const EngineGlobals& g = G();
    if (StrMid(Reply(), 2, 1) == Fs() && g.ExtensionValue3Length < 5) {
        w.R = "AVSONL";
        return 3;
    }
    return StrMid(Reply(), 7, 1) == Fs() ? 13 : 17;
}
std::int32_t AvsAtA(ReplyWork&, std::int32_t kept) {
    const std::int32_t length = G().ExtensionValue3Length;
    return length >= 8 ? length : kept;
}
std::int32_t AvsAtC(ReplyWork&, std::int32_t) {
    const std::int32_t f = StrFind(Reply(), Fs());
    return f != 0 ? f + 27 : 48;
}
std::int32_t AvsAtI(ReplyWork&, std::int32_t kept) {
    const std::int32_t p = StrFind(Reply(), Fs() + "J");
    return p != 0 ? p + 2 : kept;
}
std::int32_t AvsAtY(ReplyWork&, std::int32_t kept) {
    const Str counted = Counted();
    const std::int32_t f = StrFind(counted, Fs());
    if (f == 0) return kept;
    const std::int32_t second = StrFind(StrMidFrom(counted, f + 1), Fs());
    return second != 0 ? f + second + 3 : kept;
}
std::int32_t AvsAtg(ReplyWork& w, std::int32_t) { return StrFind(Reply(), Fs() + w.B + Fs()) + 1; }
std::int32_t AvsAtLast(ReplyWork&, std::int32_t) { return G().ExtensionValue3Length; }

constexpr AvsRow kAvsPositions[] = {
    {"4", 0, AvsAt4},    {"9A", 0, AvsAtA},  {"C", 0, AvsAtC},    {"E", 65, nullptr},
    {"H", 35, nullptr},  {"I", 0, AvsAtI},   {"K", 23, nullptr},  {"m", 36, nullptr},
    {"bN", 14, nullptr}, {"T", 25, nullptr}, {"U", 0, nullptr},   {"V", 45, nullptr},
    {"Y", 0, AvsAtY},    {"d", 18, nullptr}, {"g", 0, AvsAtg},    {"h", 30, nullptr},
    {"r", 25, nullptr},  {"u", 2, nullptr},  {"sv", 54, nullptr}, {"x", 0, AvsAtLast},
    {"y", 27, nullptr},
};

template <typename Row, std::size_t N>
const Row* RowOf(const Row (&rows)[N], char code) {
    if (code == '\0') return nullptr;
    for (const Row& row : rows)
        if (std::strchr(row.letters, code) != nullptr) return &row;
    return nullptr;
}

}  // namespace

void ApplyReplyLayout(ReplyWork& w) {
    if (const LayoutRow* row = RowOf(kLayouts, w.code)) row->cut(w);
}

void AddAvsLetter(ReplyWork& w) {
    const EngineGlobals& g = G();
    const std::int32_t a = g.RoleFieldIndexB, b = g.RoleFieldIndexA;
    if (a == -1 || b == -1 || (Field(a).empty() && Field(b).empty())) return;
    std::int32_t pos = w.avsPosition;
    if (const AvsRow* row = RowOf(kAvsPositions, w.code))
        pos = row->where != nullptr ? row->where(w, pos) : row->fixed;
    else if (g.TrainingMode != 0)
        pos = g.ExtensionValue3Length;
    if (pos < 1 || pos > g.ExtensionValue3Length) return;
    Str letter = StrMid(Reply(), pos, 1);
    if (letter.empty() || letter > "Z" || letter <= "@") letter = "U";
    if (w.approved) {
        w.R = StrLeft(w.R, 6) + letter + " " + StrMidFrom(w.R, 7);
        return;
    }
    Str wording = Str(6, ' ') + letter;
    AvsResultText(wording);
    w.R += StrMidFrom(wording, 7);
}

}  // namespace zov
