// The finishing of a settlement record by processor: one row per processor group, tried from the
// top; the first row whose letters hold the pass's processor applies.
#include <array>

#include "hostmsg/transfer_blocks.h"
#include "program/amounts_dates.h"
#include "program/batch_file.h"
#include "program/field_values.h"
#include "program/settle_records.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

const Str kFs(1, '\x1c');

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
        !(f.s.listed != 0 &&
          (f.processor == 'H' || f.processor == 'W' ||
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
        if (StrLen(f.rec) < f.s.recordLength) f.rec += Blanks(f.s.recordLength - StrLen(f.rec));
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

using RowFunction = Row (*)(Finish&);
struct FinishRow {
    const char* letters;  // "" for every processor
    RowFunction apply;
    bool typeFirst;  // the record type is "11" before the row
};

// Rows of processors whose layouts are not built yet ("4", "7", "P", "r", "v", "V", "k", "m",
// "3" and the extended "Y") fall to the last row.
const std::array<FinishRow, 26> kRows = {{
    {"9A", Upload9A, false},
    {"D", UploadD, false},
    {"K", Nothing, false},
    {"", OkWithout, true},
    {"@", PendingOff, true},
    {"M", RowM, true},
    {"Q", RowQ, true},
    {"0", Row0, true},
    {"RC", RowRC, true},
    {"E", RowE, true},
    {"5", Row5, true},
    {"sS", RowSs, true},
    {"G", RowG, true},
    {"I", RowI, true},
    {"hLnf", RowHLnf, true},
    {"u", Rowu, true},
    {"T", RowT, true},
    {"F", RowF, true},
    {"g", Rowg, true},
    {"q", Nothing, true},
    {"o*", Rowo, true},
    {"c", Rowc, true},
    {"Y", RowYEmpty, true},
    {"p", Rowp, true},
    {"y", Rowy, true},
    {"", Other, true},
}};

}  // namespace

bool FinishSettlementRecord(SettleModuleState& s) {
    auto& g = G();
    Finish f{s, static_cast<char>(g.BatchProcessorCode), s.settleBlock, s.savedRecord,
             g.SettlementHeaderText, s.recordType};
    bool typeSet = false;
    for (const FinishRow& row : kRows) {
        const Str letters = row.letters;
        if (row.typeFirst && !typeSet) {
            s.recordType = "11";
            typeSet = true;
        }
        const bool all = letters.empty();
        if (!all && (f.processor == 0 || letters.find(f.processor) == Str::npos)) continue;
        if (row.apply == OkWithout) {
            if (OkWithout(f) == Row::OkWithoutRecords) {
                g.ExtensionValue3 = "OK";
                g.ExtensionValue3Length = 2;
                return false;
            }
            continue;
        }
        if (row.apply == RowRC && s.kindSX) continue;
        if (row.apply == RowYEmpty && (!f.empty() || s.extendedFormat != 0)) continue;
        row.apply(f);
        break;
    }
    if (s.pending == 0) g.SettlementPhase = 2;
    return true;
}

}  // namespace zov
