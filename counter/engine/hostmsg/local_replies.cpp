#include "hostmsg/local_replies.h"

#include <cstdint>
#include <fstream>

#include "hostmsg/processor_p.h"
#include "hostmsg/special_fields.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

// The working values of one call; nothing outlives it.
struct Work {
    char p = 0;               // processor code
    std::int32_t settle = 0;  // 1 for a settlement record "ST"
    std::int32_t slotX = 0;
    char second = 0;
    bool check = false;
    std::int32_t approved = -1;
    Str ref, word, key, table4, amount, fs;
};

bool In(char c, const char* set) { return c != 0 && Str(set).find(c) != Str::npos; }

Str Blanks(std::int32_t n) { return n > 0 ? Str(n, ' ') : Str(); }

Str Fit(const Str& text, std::int32_t width) { return StrLeft(text + Blanks(width), width); }

Str ZeroRight(const Str& text, std::int32_t width) {
    return StrLen(text) >= width ? StrLeft(text, width) : Str(width - StrLen(text), '0') + text;
}

Str NowKey() {
    Str now = RtTimeText();
    return TimeToKey(now);
}

bool DialLike(const Work& w) { return In(w.p, "Lnh") || (w.p == 'f' && !w.check); }

Str ELayout(const Work& w, const Str& code, bool approved) {
    EngineGlobals& g = G();
    const Str c6 = Fit(code, 6);
    Str reply = Blanks(9) + "E" + StrRight(w.key, 4) + (approved ? "00" : "99") + c6 +
                StrLeft(w.ref, 6) + (approved ? "ACCEPTED" + Blanks(8) : c6 + Blanks(9)) + "0";
    if (approved && g.FormKind < 3) StrMidAssign(reply, 29, 15, w.word + " " + c6);
    if (StrLen(w.key) > 6) StrMidAssign(reply, 2, 8, StrLeft(w.key, 8));
    if (approved && g.WorkString == "C3") StrMidAssign(reply, 10, 1, "9");
    if (w.p == 's' || w.p == 'v') {
        reply = "L0." + StrLeft(reply, 28) + StrRight(w.ref, 6) + StrMidFrom(reply, 29) + w.ref +
                (approved ? "0" : " ");
        StrMidAssign(reply, 5, 8, StrMid(g.SettlementHeaderText, 22, 8));
    }
    return reply;
}

Str NonAuthorization(const Work& w, const Str& code) {
    EngineGlobals& g = G();
    const bool composed = g.SettlementPhase == 0 || g.TrainingMode != 0 || In(w.p, "OFM") ||
                          (g.HostTxnCode == "11" && !In(w.p, "Lnhf")) ||
                          (In(w.p, "Lnhf") && g.HostTxnCode == "19");
    if (!composed) return code;
    if (DialLike(w)) return "1111" + w.ref + "OK" + Blanks(30) + "12" + w.fs;
    switch (w.p) {
        case '0':
            return MsgText(577);
        case 'A':
            return MsgText(572);
        case 'R': {
            if (g.WorkString != "Ci") return code;
            // A fixed local file of the data directory, never a name from outside.
            std::ifstream in(g.DataDirectory + "vezadav.rsp", std::ios::binary);
            Str line;
            if (in) std::getline(in, line);
            StrStripEol(line);
            return line;
        }
        case 'W':
            return MsgText(615) + code + "--";
        case 'F':
            return "70 " + w.word;
        case 'O':
            return MsgText(693) + Str(8, '9');
        case 'r':
            return Str(7, '0') + w.fs + w.word + "  " + code;
        case 'v': {
            Str ref = w.ref;
            std::int32_t slot = g.CardTypeSlot, step = 0;
            return "K1.ZR" + Str(29, '0') + "GB00" + SequenceCounter(ref, slot, step);
        }
        default:
            return "OK " + code + (g.SettlementPhase != 0 ? Str(8, '1') : Str());
    }
}

Str Declined(const Work& w, const Str& code) {
    if (w.p == 'K')
        return StrMid(w.table4, 24, 8) + "0" + StrRight(w.key, 4) + "999" + Blanks(7) +
               StrLeft(w.ref, 6) + code + w.fs + StrLeft(G().FieldValueArray[0], 15) + w.fs + w.fs;
    if (DialLike(w)) return Str(14, '0') + "ER" + Blanks(6) + StrLeft(w.ref, 6) + code;
    if (w.p == 'O') return "RS10" + code;
    if (w.p == 'Y') {
        const Str first = StrLeft(code, 1);
        return "N" + (first == "D" || first.empty() ? first : Str("R"));
    }
    if (In(w.p, "sS") && w.settle == 1) return " " + code;
    if (w.p == 'S' && w.check) return "ER " + code;
    if (In(w.p, "kVv3sS")) return ELayout(w, code, false);
    return code;
}

Str Balance(const Work& w, const Str& code) {
    EngineGlobals& g = G();
    const Str t = StrLeft(StrStore3x2A(g.CardTypeSlot, 0, 0), 1);
    if (w.p == 'T' && t == "N") {
        Str reply = "4050" + code + Blanks(80);
        StrMidAssign(reply, 11, 24, StrZeroPadSigned(FieldAt(g.AccountFieldIndex), 24));
        StrMidAssign(reply, 48, 4, StrRight(w.key, 4));
        return reply;
    }
    if (In(w.second, "64A") || w.p == 'T') return w.word + " " + code;
    Str reply = MsgText(617) + " " + code + " >" + MsgText(422) + Blanks(11 - StrLen(w.amount)) +
                w.amount + ">" + MsgText(695) + " 99" + code + ">BAL         0.00";
    if (In(w.second, "2R")) StrMidAssign(reply, 9, 14, MsgText(723));
    if (w.second == 'T') StrMidAssign(reply, 9, 14, MsgText(628));
    return reply;
}

Str Approved(const Work& w, const Str& code) {
    EngineGlobals& g = G();
    const Str& word = w.word;
    const Str& fs = w.fs;
    if (DialLike(w))
        return Blanks(9) + "0" + StrRight(code, 4) + "AA" + StrLeft(code + w.ref, 12) + word + " " +
               StrLeft(code, 6);
    if (In(w.p, "sS") && w.settle == 1) return word + " " + code;
    if (w.p == 'S' && w.check) return "00 OK " + code;
    if (In(w.p, "kVv3sS")) return ELayout(w, code, true);
    if ((w.p == 'B' && !w.check) || In(w.p, "mMT")) return Balance(w, code);
    switch (w.p) {
        case '0':
            return StrLeft(word, 6) + "AL " + code;
        case 'E': {
            if (g.FormKindD == 0) return code;
            Str reply(108, '0');
            StrMidAssign(reply, 27, 16, word);
            return reply;
        }
        case '4':
            return StrLeft(word, 2) + StrLeft(code, 6);
        case '7': {
            if (w.check) return code;
            const Str amount = StrRight(Blanks(10) + w.amount, 10);
            Str reply = "#" + StrLeft(code, 6) + amount + "SALE " + StrRight(code, 11);
            if (g.WorkString == "CR" || g.WorkString == "C3") StrMidAssign(reply, 18, 4, "RETN");
            return reply;
        }
        case '9':
        case 'A':
            if (g.BatchRequest == 0) return "  " + StrLeft(word, 7) + "  " + Fit(StrRTrim(code), 6);
            return "0" + Fit(code, 7);
        case 'C':
            return Blanks(15) + "001" + StrLeft(code, 6) + Str(20, '1');
        case 'F': {
            Str reply = " " + MsgText(601) + " " + code;
            if (g.WorkString == "C5") StrMidAssign(reply, 2, 8, "TKT CODE");
            return reply;
        }
        case 'G':
            return word + "  " + StrLeft(code, 6);
        case 'I':
            return "Pp" + fs + "D" + word + " " + code + fs + "R" + "0000";
        case 'K':
            return StrMid(w.table4, 24, 8) + "0" + StrRight(w.key, 4) + "000" + StrLeft(code, 6) +
                   " " + StrLeft(w.ref, 6) + word + fs + StrLeft(g.FieldValueArray[0], 15) + fs +
                   fs;
        case 'b':
        case 'N': {
            std::int32_t dayOfYear = 0, dayNumber = 0;
            DateToDayNumber(g.TodayText, dayOfYear, dayNumber);
            Str reply =
                StrLeft(word, 2) + code + fs + StrRight(StrFromIntPlain(dayOfYear + 1000), 3);
            if (g.WorkString == "C3" || g.WorkString == "C5")
                StrMidAssign(reply, 10, 3, StrLeft(MsgText(461), 3));
            return reply;
        }
        case 'O':
            return "RS01A" + code + " S " + StrMid(w.ref, 7, 6);
        case 'W':
            return MsgText(648) + " " + code + Blanks(9) + "--REF 000" + StrMid(w.ref, 9, 4) + "--";
        case 'Y':
            return "AA" + code;
        case 'c':
            return ZeroRight(MsgText(35), 16) + ZeroRight(MsgText(648), 5) +
                   ZeroRight(FieldAt(g.AccountFieldIndex), 16) + StrZeroPadInt(3000, 12);
        case 'i':
            if (g.FormKindC == 0) return code;
            return "00-APR " + code + "   REF-01" + code;
        case 'o':
            return Str(46, '0') + fs + "F" + code + fs + "g" + word + code + fs + "h" + w.key;
        case 'r':
            return Str(7, '0') + fs + word + "  " + code;
        case 'u':
            return StrLeft(word, 2) + code;
        case 'y':
            return "AA1" + code + w.ref + StrRight(w.key, 3) + "0" + fs + word + code;
        default:
            break;
    }
    if (w.p == 'H' && !w.check) {
        if (g.AmountFieldIndex < 0) return code;
        return word + " EDS DEPOSITAUTH. NO.    " + w.ref + "EAMT." + word +
               Blanks(8 - StrLen(w.amount)) + w.amount + "REFERENCE#  " + StrLeft(code, 8);
    }
    if (w.p == 'R' && !w.check) return g.WorkString + "A1" + StrLeft(code, 16) + StrLeft(w.ref, 6);
    if (w.p == 'U' && !w.check) return "APROBADO " + code;
    return word + " " + code;
}

// Position of the address-verification "Y" by processor; the few that append first say so.
struct MarkPosition {
    const char* processors;
    std::int32_t position;  // 0: no mark
};
constexpr MarkPosition kMarkPositions[] = {{"4", 15},  {"C", 48},  {"H", 35}, {"K", 23}, {"mM", 36},
                                           {"bN", 14}, {"Tr", 25}, {"U", 0},  {"V", 45}, {"u", 2}};

void AvsMark(const Work& w, Str& reply) {
    EngineGlobals& g = G();
    const std::int32_t avsA = g.RoleFieldIndexB;
    if (g.TrainingMode == 0 || avsA == -1 || FieldAt(avsA).empty()) return;
    std::int32_t position = 54;
    if (In(w.p, "9A")) {
        position = g.ExtensionValue3Length;
    } else if (w.p == 'I') {
        reply += w.fs + "Z";
        position = StrLen(reply);
    } else if (w.p == 'Y') {
        reply += w.fs + w.fs + "YYY";
        position = 0;
    } else if (In(w.p, "sv")) {
        position = StrLen(reply);
    } else {
        for (const MarkPosition& m : kMarkPositions) {
            if (In(w.p, m.processors)) position = m.position;
        }
    }
    if (In(w.p, "bN")) reply += w.fs;
    if (position <= 0) return;
    if (StrLen(reply) < position) reply += Blanks(position - StrLen(reply));
    StrMidAssign(reply, position, 1, "Y");
}

void FinalWrapping(Work& w, Str& reply) {
    EngineGlobals& g = G();
    const bool approved = w.approved != 0;
    const Str& fs = w.fs;
    switch (w.p) {
        case '4':
            reply = Str(approved ? "1" : "0") + fs + reply + fs + StrLeft(w.ref, 4);
            if (approved && g.FormKind == 2) reply += fs + "A048P";
            break;
        case 'E':
            if (g.FormKindC != 0)
                reply = StrMid(w.table4, 20, 6) + fs + fs + StrRight(w.key, 3) + fs + w.word + fs +
                        StrLeft(reply, 6) + fs + fs + StrLeft(w.ref, 6) + fs +
                        StrMidFrom(w.ref, 7) + fs;
            break;
        case 'G':
            reply = "V4" + w.table4 + DateToKey(g.TodayText) + NowKey() + g.HostTxnCode + "000000" +
                    fs + "9" + reply;
            if (approved) StrMidAssign(reply, 38, 1, "1");
            break;
        case 'I':
            if (!approved && StrLen(reply) >= 4) StrMidAssign(reply, StrLen(reply) - 3, 4, "9999");
            break;
        case 'Y':
            if (g.SettlementPhase != 0) reply = "C000000";
            if (w.slotX == 0) {
                reply = MsgText(582) + reply;
            } else {
                reply = Blanks(51) + StrMidFrom(reply, 2) + (approved ? Str() : Str(8, '0'));
                StrMidAssign(reply, 1, StrLen(g.SettlementHeaderText), g.SettlementHeaderText);
            }
            break;
        case 'e':
            if (g.FormKindC != 0)
                reply = "X" + Str(approved ? "1" : "0") + "00" + w.key + "0" + StrRight(w.ref, 3) +
                        Blanks(132);
            break;
        case 'g':
            if (!approved) {
                w.ref = reply;
                w.word.clear();
            } else {
                w.ref = w.settle == 1 ? "OK" : "AP";
                w.word = StrMidFrom(reply, 10);
            }
            reply = w.key + fs + w.ref + fs + fs + fs + fs + fs + "Y" + fs + w.word + fs;
            break;
        default:
            break;
    }
}

// Option D declines by the amount's last digit, so that a test run can produce each refusal.
std::int32_t DeclineMessageByDigit(const Str& amount) {
    switch (StrValInt(StrRight(amount, 1))) {
        case 1:
            return 608;
        case 3:
            return 688;
        case 7:
            return 6;
        case 9:
            return G().AccountFPrefix == 0 ? 19 : 0;
        default:
            return 0;
    }
}

}  // namespace

void ParseProcessorResponse(Str& reply) {
    EngineGlobals& g = G();
    Work w;
    w.p = static_cast<char>(g.CurrentProcessorCode);
    w.fs = g.FieldSeparatorText;
    w.settle = g.WorkString == "ST" ? 1 : 0;
    w.slotX = StrLeft(StrStore3x2A(g.CardTypeSlot, w.settle, 0), 1) == "X" ? -1 : 0;
    const char first = StrLeft(g.WorkString, 1).empty() ? 0 : g.WorkString[0];
    w.second = StrLen(g.WorkString) >= 2 ? g.WorkString[1] : 0;
    w.check = g.FormKindG != 0;
    w.key = g.ExtensionValue6;
    w.table4 = StrStore5x12(4, g.CardTypeSlot);
    w.amount = FieldAt(g.AmountFieldIndex);
    const bool authorization =
        g.AmountFieldIndex != -1 &&
        (((first == 'G' || first == 'D') && static_cast<unsigned char>(w.second) <= 'Y') ||
         (g.ExpiryFieldIndex != -1 && first == 'C'));
    std::int32_t approvalIndex = CodeListIndex("Apv");
    if (approvalIndex != -1 && FieldAt(approvalIndex).empty()) approvalIndex = -1;

    if (g.TrainingMode != 0 && w.second != '5' && approvalIndex == -1 && authorization) {
        if (const std::int32_t message = DeclineMessageByDigit(w.amount)) {
            reply = MsgText(message);
            w.approved = 0;
        }
    }
    w.ref = g.TraceLevel == 11 ? "123456999999" : DateToMMDDYY(g.TodayText) + NowKey();

    if (w.approved != 0) {
        w.word = MsgText(35);
        const std::int32_t source = approvalIndex != -1 ? approvalIndex : g.ResponseFieldIndex;
        if (source < 0 || source > 26) {
            reply = g.TrainingMode == 0 ? "000001" : StrMid(w.ref, 6, 6);
        } else {
            reply = StrRTrim(StrLTrim(g.FieldValueArray[source]));
            if (StrLen(reply) < 6)
                reply = w.p == 'T' ? Blanks(6 - StrLen(reply)) + reply : Fit(reply, 6);
            if (source == approvalIndex) g.FieldValueArray[source].clear();
        }
    }

    if (w.p == 'P') {
        std::int32_t a2 = w.approved, a3 = w.settle, a4 = 0, a5 = 0;
        Str empty;
        ProcessorPMessages(4, a2, a3, a4, a5, reply, w.ref, w.word, empty);
    } else if (w.p == 'Q') {
        std::int32_t mode = 4, a2 = w.approved, a3 = w.settle, a4 = 0, a5 = 0;
        Str empty;
        HostSpecialFields(mode, a2, a3, a4, a5, reply, w.ref, w.word, empty);
    } else if (!authorization) {
        reply = NonAuthorization(w, reply);
    } else {
        reply = w.approved != 0 ? Approved(w, reply) : Declined(w, reply);
        AvsMark(w, reply);
    }
    FinalWrapping(w, reply);
    w.ref.clear();
    w.word.clear();
}

}  // namespace zov
