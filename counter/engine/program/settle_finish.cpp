// The finishing of a settlement record by processor: one row per processor group, tried from the
// top; the first row whose letters hold the pass's processor applies.
#include <array>

#include "host/transfer_blocks.h"
#include "hostmsg/stored_answer_walk.h"
#include "program/batch_file.h"
#include "program/settle_records.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

const Str& kFs = kFieldSeparatorText;

Str Blanks(std::int32_t n) { return n > 0 ? Str(static_cast<std::size_t>(n), ' ') : Str(); }

struct Finish {
    SettleModuleState& s;
    char processor;
    Str& rec;
    Str& saved;
    Str& tag;
    Str& type;
    bool empty() const { return s.recordEmpty != 0; }
    std::int32_t& count() { return s.recordCounter; }
};

// Row results: the loop goes on, or ends with "OK" and nothing sent.
enum class Row { Done, OkWithoutRecords };

Row Upload9A(Finish& f) {
    if (f.empty()) {
        std::int32_t kind = kBatchFileTrailer, slot = f.s.passSlot;
        Str none;
        BatchFileRecord(f.s.uploadFile, kind, f.s.sequenceText, f.saved, f.s.batchCounter,
                        f.s.nextBatchNumber, none, none, none, none, slot, f.rec);
        f.s.pending = 0;
        f.type = "99";
    } else if (f.count() == -1) {
        f.count() = 1;
    }
    return Row::Done;
}

Row UploadD(Finish& f) {
    if (!f.empty()) return Row::Done;
    const auto& s = f.s;
    if (f.count() == -1) {
        f.rec = "05" + StrMid(FormatSetting(8), 8, 8) + Blanks(15) + s.todayKey + "000001" +
                Blanks(123);
        StrMidAssign(f.rec, 63, 20, StrUpper(FormatSetting(1)));
        f.saved = StrMidFrom(f.rec, 3);
        f.count() = 0;
    } else if (f.s.pending == 0) {
        f.rec = "90" + f.saved;
        const Str totals = StrZeroPadInt(f.count() + 2, 5) + (s.netSign == -1 ? "-" : "+") +
                           StrZeroPadSigned(s.netAbs, 10) + Blanks(90);
        StrMidAssign(f.rec, 63, StrLen(totals), totals);
        f.saved = StrMid(f.rec, 68, 11);
        f.s.pending = -1;
    } else {
        f.rec = "95 " + StrMid(FormatSetting(8), 2, 6) + Blanks(15) + s.todayKey + s.nowHHMMSS +
                StrRight(s.sequenceText, 3) + Blanks(121);
        StrMidAssign(f.rec, 55, 5, StrZeroPadInt(f.count() + 4, 5));
        StrMidAssign(f.rec, 60, 11, f.saved);
        f.s.pending = 0;
    }
    return Row::Done;
}

Row Nothing(Finish&) { return Row::Done; }

Row OkWithout(Finish& f) {
    const bool sends =
        !(f.s.listed != 0 && (f.processor == 'H' || f.processor == 'W' ||
                              (f.s.kindSX && Str("EFco").find(f.processor) == Str::npos)));
    return sends ? Row::Done : Row::OkWithoutRecords;
}

Row PendingOff(Finish& f) {
    f.s.pending = 0;
    return Row::Done;
}

Row RowM(Finish& f) {
    f.type = "87";
    f.s.pending = 0;
    return Row::Done;
}

Row RowQ(Finish& f) {
    f.type = "87";
    if (f.empty()) {
        f.s.pending = 0;
        f.rec = f.saved;
    }
    return Row::Done;
}

Row Row0(Finish& f) {
    if (f.empty()) {
        f.rec = f.saved;
        if (StrLen(f.tag) >= 8) f.tag[7] = '3';
        G().SettlementPhase = 2;
    } else {
        if (f.count() == -1) f.count() = 0;
        if (StrLen(f.rec) < f.s.recordLength)
            f.rec.append(static_cast<std::size_t>(f.s.recordLength - StrLen(f.rec)), ' ');
    }
    return Row::Done;
}

Row RowRC(Finish& f) {
    if (f.s.kindSX) return Row::Done;  // the row does not apply; the default follows
    f.tag = StrStore5x12(4, G().CardTypeSlot);
    f.s.pending = 0;
    return Row::Done;
}

Row RowE(Finish& f) {
    if (f.s.listed != 0) {
        f.s.pending = 0;
        return Row::Done;
    }
    if (f.count() == -1) {
        f.count() = 0;
        StrMidAssign(f.tag, 1, 2, "UL");
    }
    if (f.empty()) {
        f.s.pending = 0;
        f.rec = f.saved;
    }
    return Row::Done;
}

Row Row5(Finish& f) {
    f.type = "XX";
    const std::int32_t length = StrLen(f.rec);
    if (length < 235) {
        f.type = "9";
        f.rec += f.saved + Blanks(188 - length);
    }
    return Row::Done;
}

Row RowSs(Finish& f) {
    const bool last = f.count() == f.s.itemCount;
    if (f.s.batchCounter == 0)
        f.type = last ? "98" : "96";
    else if (!last)
        f.type = "97";
    else {
        f.type = "99";
        G().SettlementPhase = 2;
    }
    ++f.s.batchCounter;
    if (f.s.batchCounter > 1)
        f.rec = StrZeroPadInt(f.s.batchCounter, f.processor == 's' ? 4 : 3) + f.rec;
    return Row::Done;
}

Row RowG(Finish& f) {
    f.s.pending = 0;
    f.type = "96";
    return Row::Done;
}

Row RowI(Finish& f) {
    if (f.empty()) {
        f.rec = f.saved;
        if (f.saved == Str(1, '\x04')) {
            f.saved = Str(1, '\x05');
            f.type.clear();
            G().SettlementPhase = 2;
        } else {
            f.saved = Str(1, '\x04');
        }
    }
    // The 128-byte checksum block, its sum sent after it; a single byte goes unframed.
    std::int32_t length = StrLen(f.rec), mode = 0;
    YmodemBuildBlock(f.rec, length, f.s.blockNumber, mode);
    if (length > 1) f.rec += G().BlockCheckText;
    return Row::Done;
}

Row RowHLnf(Finish& f) {
    if (f.empty()) {
        f.type = "19";
        f.rec = f.saved;
        G().SettlementPhase = 2;
    } else if (f.rec == f.saved) {
        f.type = "10";
        f.s.pending = f.s.endOfBatch == 0 ? -1 : 0;
    }
    return Row::Done;
}

Row Rowu(Finish& f) {
    if (f.empty()) {
        f.rec = StrZeroPadInt(f.count() + 1, 6) + "F" + "00000000" + "55";
        G().SettlementPhase = 2;
    }
    return Row::Done;
}

Row RowT(Finish& f) {
    if (f.count() == -1) f.count() = StrValInt(f.s.nextBatchNumber);
    if (f.empty()) {
        f.rec = f.saved;
        f.s.pending = 0;
    } else {
        f.type = "10";
    }
    return Row::Done;
}

Row RowF(Finish& f) {
    f.type = "70";
    f.s.pending = 0;
    return Row::Done;
}

Row Rowg(Finish& f) {
    if (f.count() <= 0) {
        f.type = "A7";
        f.count() = 0;
    } else {
        f.type = "A8";
        f.rec = kFs + StrLTrim(StrFromInt(f.s.batchCounter)) + f.rec;
    }
    f.type += "0000";
    if (f.s.endOfBatch == 0)
        StrMidAssign(f.type, 6, 1, "1");
    else
        f.s.pending = 0;
    ++f.s.batchCounter;
    f.rec = f.type + f.rec;
    return Row::Done;
}

Row Rowo(Finish& f) {
    f.type = "60";
    f.s.pending = 0;
    return Row::Done;
}

Row Rowc(Finish& f) {
    if (f.empty()) {
        const Str check = StrRight("0000" + StrUpper(StrHex(f.s.checkValue & 0xFFFF)), 4);
        f.rec = Str(1, '\x03') + check + Str(1, '\x03') + Str(1, '\x0d');
        f.s.pending = 0;
    } else {
        f.rec += '\n';
        const Str covered = f.count() >= 0 ? f.rec : StrMidFrom(f.rec, 2);
        StrCrc16Poly8005(covered, f.s.checkValue);
        if (f.count() < 0) f.count() = 0;
    }
    f.tag.clear();
    G().MessageKind = 17;
    return Row::Done;
}

Row RowYExtended(Finish& f) {
    auto& s = f.s;
    const Str w = s.todayMMDDYY + StrLeft(s.nowHHMMSS, 4);
    if (f.empty() && f.count() != -1) {
        f.type = "164";
        f.rec = s.recordPrefix + w + w + w + w + Str(50, '0') + w +
                StrZeroPadSigned(s.salesTotal, 9) + StrZeroPadSigned(s.creditTotal, 9) +
                StrZeroPad(s.countText, 4) + StrZeroPadInt(-s.itemCount, 4);
        s.pending = 0;
    }
    f.tag = w + f.type + StrMidFrom(s.slotText4, 4);
    return Row::Done;
}

Row Row7(Finish& f) {
    if (G().IndustryFoodOrBar == 0) {
        f.s.pending = 0;
        return Row::Done;
    }
    f.type = "CC";
    f.tag.clear();
    Str word = "DTL";
    if (f.empty()) {
        f.rec = f.saved;
        word = "TLR";
        G().SettlementPhase = 2;
    } else if (f.count() == -1) {
        word = "HDR";
        f.count() = 0;
    }
    f.rec = "*C" + word + StrMidFrom(f.s.slotText4, 4) + "2" + f.rec;
    return Row::Done;
}

// Processor "4" sends FS-separated messages unless the set file asks for fixed-width records.
bool FsForm4() { return !(G().PurchaseCardLevel3 == 1 || G().PurchaseCardMode != 0); }

Row Row4(Finish& f) {
    const auto& s = f.s;
    if (f.count() == -1) {
        f.count() = 0;
    } else if (f.empty()) {
        f.tag = "B.99";
        if (FsForm4())
            f.rec = kFs + "@@" + "A" + Str(1, '\x60') + kFs + "99" + kFs +
                    StrRight(s.itemCountText, 3) + kFs + s.netAbs;
        else
            f.rec = "99" + StrRight(s.itemCountText, 4) + StrZeroPadSigned(s.netAbs, 8);
        G().SettlementPhase = 2;
    } else {
        f.tag = FsForm4() ? "B.95" : "G.96";
    }
    return Row::Done;
}

Row RowP(Finish& f) {
    if (G().IndustryFoodOrBar == 0) {
        f.type = "90";
        f.s.pending = 0;
        return Row::Done;
    }
    f.tag.clear();
    if (f.empty()) {
        f.rec.clear();
        G().SettlementPhase = 2;
    } else {
        if (G().SettlementPhase >= 1) f.rec += '\x1e';
        if (f.count() == -1) f.count() = 0;
    }
    return Row::Done;
}

Row Rowr(Finish& f) {
    auto& s = f.s;
    const bool filtered = s.sequenceFilter != 0;
    const Str last = StrRight(s.sequenceText, 1);
    if (f.empty()) {
        if (StrLen(f.tag) >= 2) f.tag[1] = '2';
        if (filtered) {
            f.rec = Str(6, kFs[0]) + last + StrZeroPadInt(s.sequenceFilter, 3) + "0" + kFs + "0";
            f.type = s.replyCode;
        } else {
            f.rec = kFs + s.netDisplay + kFs + StrZeroPadInt(s.batchCounter, 3) + kFs + kFs + kFs +
                    last + StrZeroPadInt(f.count(), 3) + "0" + kFs + "0";
            f.type = "00";
        }
    } else {
        Str first = filtered ? StrLeft(s.replyCode, 1) : Str("2");
        if (!filtered) ++s.batchCounter;
        const std::int32_t cls = G().FormKind;
        const char second = s.statusLetter == "V" ? '5' : (cls == 4 ? '2' : (cls == 1 ? '1' : '3'));
        f.type = first + second;
    }
    if (filtered) {
        std::int32_t mode = kWalkClose, none = 0;
        Str text;
        StoredAnswerWalk(mode, text, none, none, text, none, none, text, none, text, text, text,
                         text, none, none);
        s.sequenceFilter = 0;
        s.endOfBatch = -1;
    }
    return Row::Done;
}

Row Rowv(Finish& f) {
    auto& s = f.s;
    f.type = "K1.Z";
    if (!f.empty()) return Row::Done;
    if (s.endOfBatch != 0) {
        Str net = s.netTotal, sales = s.salesTotal, credit = s.creditTotal;
        if (FormatSetting(29) == "2") {
            net += "00";
            sales += "00";
            credit += "00";
        }
        Str body = StrZeroPadInt(f.count() + 3, 9) +
                   StrZeroPadSigned(StrSumInt(sales, credit), 16) + Str(16, '0');
        // The host's trailer carries no sign: each "-" becomes "0".
        if (StrMid(body, 10, 1) == "-") body[9] = '0';
        if (StrLeft(net, 1) == "-") net[0] = '0';
        f.rec = "T@@@@" + StrLeft(s.todayMMDDYY, 4) + StrRight(s.sequenceText, 3) + body +
                StrZeroPadSigned(net, 16);
        s.pending = 0;
    } else {
        f.rec = "P@@@@" + StrMid(f.tag, 35, 12) + StrMid(s.slotText2, 19, 4) + Blanks(40) +
                StrMid(s.slotText2, 31, 5) + StrMid(s.slotText2, 23, 8);
        StrMidAssign(f.rec, 22, 25, StrUpper(StrLTrim(FormatSetting(1))));
        StrMidAssign(f.rec, 47, 13, FormatSetting(5));
        StrMidAssign(f.rec, 60, 2, FormatSetting(6));
        f.count() = 0;
    }
    return Row::Done;
}

Row RowVkm3(Finish& f) {
    auto& s = f.s;
    f.type = "51.";
    if (!f.empty()) {
        if (f.processor == 'k') f.count() = 0;
        return Row::Done;
    }
    const bool option = s.passOption != 0;
    if (s.endOfBatch == 0) {
        f.rec = "530" + StrMid(f.tag, 22, 8) + Blanks(40) + StrMid(f.tag, 30, 4) +
                StrMid(s.slotText2, 31, option ? 5 : 4) + StrMid(s.slotText2, 23, 8) +
                StrMid(f.tag, 37, 5) + StrMid(f.tag, 34, 3) + StrMid(s.slotText2, 14, 5);
        if (option) StrMidAssign(f.rec, 1, 2, "JF");
        StrMidAssign(f.rec, 12, 25, StrUpper(StrLTrim(FormatSetting(1))));
        StrMidAssign(f.rec, 37, 13, FormatSetting(5));
        StrMidAssign(f.rec, 50, 2, FormatSetting(6));
        f.count() = 0;
        return Row::Done;
    }
    Str body;
    if (f.processor == 'k') {
        body = StrZeroPadInt(s.txnCount, 9) + StrZeroPadSigned(s.netAbs, 16) + Str(39, '0');
    } else {
        body = StrZeroPadInt(f.count() + 3, 9) +
               StrZeroPadSigned(StrSumInt(s.salesTotal, s.creditTotal), 16) + Str(16, '0') +
               (f.processor == 'm' ? Str(16, '0') : StrZeroPadSigned(s.netTotal, 16)) +
               Str(11, '0');
    }
    f.rec = "550" + StrLeft(s.todayMMDDYY, 4) + "00" + StrRight(s.sequenceText, 3) + body;
    if (option) f.rec[0] = 'J';
    s.pending = 0;
    return Row::Done;
}

Row RowYEmpty(Finish& f) {
    if (!f.empty()) return Row::Done;
    const auto& s = f.s;
    f.rec = "968" + s.recordPrefix + s.todayMMDDYY + "0" + s.sequenceText +
            StrZeroPad(s.countText, 3) + StrZeroPadSigned(s.salesTotal, 8) +
            StrZeroPadInt(-s.itemCount, 3) + StrZeroPadSigned(s.creditTotal, 8);
    f.s.pending = 0;
    return Row::Done;
}

Row Rowp(Finish& f) {
    if (f.count() == -1) f.count() = 0;
    if (StrLen(f.rec) > 247) {
        f.s.continuation = StrMidFrom(f.rec, 248);
        f.rec = StrLeft(f.rec, 247);
    } else {
        f.s.continuation.clear();
        if (f.s.endOfBatch != 0) {
            if (!f.rec.empty()) f.rec.back() = '\x1f';
            f.s.pending = 0;
        }
    }
    return Row::Done;
}

Row Rowy(Finish& f) {
    auto& s = f.s;
    char digit = '4';
    if (f.empty() && f.count() == -1) {
        digit = '2';
        f.count() = 0;
        f.rec = f.saved;
    } else if (f.empty()) {
        f.rec = s.batchNumber + kFs + StrLeft(s.todayMMDDYY, 4) + kFs +
                StrLTrim(StrFromInt(f.count() + 2)) + kFs + StrSumInt(s.salesTotal, s.creditTotal) +
                kFs + s.netTotal;
        digit = '6';
        s.pending = 0;
    } else if (f.count() == -1) {
        if (s.listed != 0) {
            digit = '0';
        } else {
            digit = '2';
            f.count() = 0;
        }
    }
    if (StrLen(f.tag) >= 8) f.tag[7] = digit;
    return Row::Done;
}

Row Other(Finish& f) {
    if (f.processor == 'Y' || f.s.endOfBatch == 0) {
        f.type = "10";
        f.s.pending = -1;
    } else {
        f.rec += kFs + f.s.netDisplay + kFs;
        f.s.pending = 0;
    }
    return Row::Done;
}

// Tried for every row above the pass's own, every record: the few letters in line.
bool Holds(const char* letters, char processor) {
    if (processor == 0) return false;
    for (; *letters != 0; ++letters)
        if (*letters == processor) return true;
    return false;
}

using RowFunction = Row (*)(Finish&);
struct FinishRow {
    const char* letters;  // "" for every processor
    RowFunction apply;
    bool typeFirst;  // the record type is "11" before the row
};

const std::array<FinishRow, 33> kRows = {{
    {"9A", Upload9A, false},    {"D", UploadD, false},   {"K", Nothing, false},
    {"Y", RowYExtended, false}, {"", OkWithout, true},   {"@", PendingOff, true},
    {"M", RowM, true},          {"Q", RowQ, true},       {"7", Row7, true},
    {"0", Row0, true},          {"RC", RowRC, true},     {"4", Row4, true},
    {"E", RowE, true},          {"5", Row5, true},       {"P", RowP, true},
    {"sS", RowSs, true},        {"G", RowG, true},       {"I", RowI, true},
    {"hLnf", RowHLnf, true},    {"u", Rowu, true},       {"T", RowT, true},
    {"F", RowF, true},          {"g", Rowg, true},       {"q", Nothing, true},
    {"r", Rowr, true},          {"o*", Rowo, true},      {"c", Rowc, true},
    {"v", Rowv, true},          {"Vkm3", RowVkm3, true}, {"Y", RowYEmpty, true},
    {"p", Rowp, true},          {"y", Rowy, true},       {"", Other, true},
}};

}  // namespace

bool FinishSettlementRecord(SettleModuleState& s) {
    auto& g = G();
    Finish f{s,
             static_cast<char>(g.BatchProcessorCode),
             s.settleBlock,
             s.savedRecord,
             g.SettlementHeaderText,
             s.recordType};
    bool typeSet = false;
    for (const FinishRow& row : kRows) {
        if (row.typeFirst && !typeSet) {
            s.recordType = "11";
            typeSet = true;
        }
        if (row.letters[0] != 0 && !Holds(row.letters, f.processor)) continue;
        if (row.apply == OkWithout) {
            if (OkWithout(f) == Row::OkWithoutRecords) {
                g.ExtensionValue3 = "OK";
                g.ExtensionValue3Length = 2;
                return false;
            }
            continue;
        }
        if (row.apply == RowRC && s.kindSX) continue;
        if (row.apply == RowYExtended && s.extendedFormat == 0) continue;
        if (row.apply == RowYEmpty && (!f.empty() || s.extendedFormat != 0)) continue;
        row.apply(f);
        break;
    }
    if (s.pending == 0) g.SettlementPhase = 2;
    return true;
}

}  // namespace zov
