// The batch header records of the processors, one row per letter (case-sensitive).
#include <array>

#include "hostmsg/processor_p.h"
#include "hostmsg/special_fields.h"
#include "program/batch_file.h"
#include "program/settle_records.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

const Str& kFs = kFieldSeparatorText;

Str Blanks(std::int32_t n) { return n > 0 ? Str(static_cast<std::size_t>(n), ' ') : Str(); }
Str Zeros(std::int32_t n) { return n > 0 ? Str(static_cast<std::size_t>(n), '0') : Str(); }

Str Abs(const Str& amount) {
    return !amount.empty() && amount[0] == '-' ? amount.substr(1) : amount;
}

// What the rows read: the pass values under the names of the layouts.
struct Header {
    SettleModuleState& s;
    Str& R;  // the header record
    Str& S;  // the second record text
    Str& U;  // the upload name
    std::int32_t& L;
    Str T1, T2, T4;
    Str seq(std::int32_t n) const { return StrRight(s.sequenceText, n); }
    Str items(std::int32_t n = 4) const { return StrRight(s.itemCountText, n); }
    Str mmdd() const { return StrLeft(s.todayMMDDYY, 4); }
    Str yy() const { return StrRight(s.todayMMDDYY, 2); }
    Str itemText() const { return StrLTrim(StrFromInt(s.itemCount)); }
};

void Put(Str& record, std::int32_t position, const Str& value, std::int32_t width) {
    StrMidAssign(record, position, width, value);
}

// Merchant kinds as the layouts group them.
bool FoodOrBar() { return G().IndustryFoodOrBar != 0; }
bool Lodging() { return G().IndustryLodgingKind != 0 || G().IndustryCruise != 0; }

void Row0(Header& h) {
    h.S = "3" + h.s.reviewText;
    h.U = "DATAF001";
    Str r = "1" + Blanks(111);
    Put(r, 17, h.s.todayMMDDYY, 6);
    Put(r, 23, StrMid(h.T4, 38, 4), 4);
    Put(r, 27, StrMid(h.T4, 36, 2), 2);
    Put(r, 29, h.seq(2), 2);
    Put(r, 31, h.items(), 4);
    Put(r, 72, StrMid(h.T4, 27, 9), 9);
    Put(r, 81, "222", 3);
    Put(r, 84, StrMid(h.T4, 1, 21), 21);
    Put(r, 105, StrMid(h.T2, 1, 8), 8);
    Put(r, 2, StrStore5x12(5, 2), 15);
    Put(r, 35, StrUpper(FormatSetting(1)), 22);
    Put(r, 57, FormatSetting(5), 13);
    Put(r, 70, FormatSetting(6), 2);
    if (FoodOrBar()) {
        Put(r, 83, "1", 1);
        h.L = 200;
    } else {
        h.L = 228;
    }
    h.R = r;
}

void Row5(Header& h) {
    h.R = "1" + FormatSetting(8) + h.s.todayMMDDYY + h.seq(2) + StrMid(FormatSetting(9), 1, 13) +
          Zeros(17);
    h.S = "9" + StrMid(h.R, 2, 29) + h.items() + StrZeroPadSigned(h.s.netTotal, 13);
    h.L = 235;
}

void RowAt(Header& h) {
    h.U = StrMid(h.T2, 1, 8) + MsgText(481);
    h.R = StrZeroPadSigned(h.s.netAbs, 12) + h.s.batchNumber + h.s.nowHHMMSS + h.mmdd() +
          StrMid(h.T2, 9, 3) + h.T4 + StrMid(h.T2, 14, 12) + Blanks(3);
    h.S = h.R;
}

void Row9(Header& h) {
    // The upload file is opened under a number of its own: one the pass holds already (an "SX"
    // copy) would be closed unchecked by the open.
    std::int32_t kind = kBatchFileHeader, slot = h.s.passSlot, file = 0;
    BatchFileRecord(file, kind, h.s.sequenceText, h.S, h.s.batchCounter, h.s.nextBatchNumber,
                    h.s.approval, h.s.cents, h.s.secondCents, h.s.account, slot, h.R);
    if (file == 0) {
        Str name = "-501";
        ExpandMessageText(name, 0, kDirData);
        h.s.outputFailure = name;
        return;
    }
    h.s.uploadFile = file;
    h.L = 50;
    G().SlotCode = "00";
}

void RowB(Header& h) {
    h.R = kFs + h.s.sequenceText + kFs + h.s.netTotal;
    h.S = h.R;
}

void RowC(Header& h) {
    h.R = h.s.sequenceText + Blanks(12) + "31" + kFs + Zeros(5) + Blanks(25) + kFs + Zeros(6) +
          kFs + Zeros(7) + kFs + " ";
}

void RowE(Header& h) {
    Str net = StrZeroPadSigned(h.s.netAbs, 8);
    if (h.s.netSign < 0) Put(net, 1, "-", 1);
    h.R = "62000" + kFs + h.s.sequenceText + kFs + h.items(3) + kFs + net + kFs;
    if (h.s.listed == 0) h.U = StrMid(h.U, 1, 4) + StrMid(h.U, 20, 6) + kFs;
    h.S = h.R;
    Put(h.S, 2, "3", 1);
}

void RowF(Header& h) {
    h.R = kFs + h.s.countText + kFs + h.s.netDisplay + kFs + h.s.sequenceText + kFs + kFs;
    h.S = h.R;
}

void RowR(Header& h) {
    h.R = "R1" + Str(h.s.netSign < 0 ? "-" : " ") + StrZeroPadSigned(h.s.netAbs, 9) +
          StrZeroPad(h.s.countText, 3);
}

void RowG(Header& h) {
    h.R = Blanks(33);
    h.L = 33;
}

void RowI(Header& h) {
    Str s = Blanks(127);
    Put(s, 1, h.T4, 127);
    Put(s, 17, h.T2, StrLen(h.T2));
    const Str tail = h.s.todayMMDDYY + h.items() + StrZeroPadSigned(h.s.netTotal, 9);
    Put(s, 21, tail, StrLen(tail));
    h.R = "1" + s;
    h.S = "3" + s;
    h.L = 128;
}

void RowHLnf(Header& h) {
    const char first = h.U.empty() ? 0 : h.U[0];
    const bool g = first == 'B' || first == 'C';
    h.s.passOption = g ? -1 : 0;
    h.U = StrMid(h.U, 1, g ? 27 : 23) + kFs;
    if (static_cast<char>(G().BatchProcessorCode) != 'L') Put(h.U, 1, g ? "G" : "F", 1);
    h.L = 150;
    Str digit = "4";
    h.s.headerNumber = 76;
    if (FoodOrBar()) {
        digit = "2";
        h.s.headerNumber = 92;
    } else if (Lodging()) {
        digit = "3";
        h.s.headerNumber = 89;
    } else if (G().IndustryAutoRental != 0) {
        digit = "5";
        h.s.headerNumber = 168;
        h.L = 168;
    }
    Str date = StrMid(h.s.counterLine, 5, 12);
    if (date.empty() || date.find(' ') != Str::npos) date = "120101010191";
    h.R = "2" + kFs + "00" + digit + h.s.sequenceText + date + kFs + h.items(3) + kFs +
          AmountDisplay(Abs(h.s.salesTotal)) + kFs + AmountDisplay(h.s.creditTotal) + kFs +
          h.s.netDisplay + kFs + StrMid(h.T2, 1, 10) + kFs + "501" + kFs;
    h.S = h.R;
}

void RowM(Header& h) {
    Str net = h.s.netAbs;
    if (StrLen(net) < 3) net = StrZeroPadSigned(net, 3);
    h.R = kFs + h.s.sequenceText + kFs + net;
}

void RowNb(Header& h) {
    const Str c = h.itemText();
    h.R = kFs + StrMid(h.T2, 1, 4) + kFs + StrRTrim(StrMid(h.T2, 5, 8)) + kFs +
          StrMidFrom(h.T2, 13) + kFs + c + kFs + c;
    h.L = 150;
}

void RowO(Header& h) {
    Str name = h.s.passFile + ".SEQ", line;
    std::int32_t status = 0;
    FileReadNextLine(name, status, line);
    Str none;
    FileReadNextLine(none, status, none);  // closes the reader again
    const Str first = line.substr(0, line.find(','));
    Str digits;
    for (char c : first)
        if (c >= '0' && c <= '9') digits += c;
    const std::int32_t n = StrValIntPlus(digits, 1);
    h.R = "BC" + kFs + StrZeroPadInt(n, 6) + kFs + h.s.todayKey + h.s.nowHHMMSS + kFs + kFs + kFs +
          StrZeroPadInt(h.s.txnCount, 4) + kFs + StrZeroPadSigned(Abs(h.s.salesTotal), 8) + kFs +
          "0000" + kFs + "00000000" + kFs + h.items() + kFs + StrZeroPadSigned(h.s.creditTotal, 8) +
          kFs + StrZeroPadInt(h.s.txnCount, 4) + kFs + (h.s.netSign < 0 ? "-" : "") +
          StrZeroPadSigned(h.s.netAbs, 8);
    h.S = h.R;
}

void RowSs(Header& h, bool lower) {
    h.L = 175;
    const std::int32_t k = lower ? 14 : 10, w = lower ? 9 : 7, t = lower ? 4 : 3;
    h.U = StrMidFrom(h.T2, k) + (lower ? "" : kFs);
    h.S = h.U;
    h.R = StrMid(h.T2, 1, 9) + "0" + h.s.sequenceText + (lower ? "" : Blanks(5)) + h.items(t) +
          StrZeroPadSigned(h.s.netAbs, w) + (lower ? kFs : "") + "0001";
}

void Rowp(Header& h) {
    const std::int32_t m = FoodOrBar() ? 203 : (G().IndustryAutoRental != 0 ? 212 : 205);
    h.R = FormatSetting(8) + kFs + "2" + kFs + StrZeroPadInt(m, 3) + h.seq(3) + h.itemText() + kFs +
          h.s.salesTotal + kFs + h.s.creditTotal + kFs + h.s.netTotal;
    h.L = 247;
}

void Rowo(Header& h) {
    Str seq = h.s.sequenceText;
    const std::int32_t p = StrFind(h.s.sequenceSecond, kFs + "h");
    if (p > 0) seq = StrMid(h.s.sequenceSecond, p + 5, 3);
    h.R = "l001" + seq + h.s.reviewText;
    h.S = h.R;
}

void Rowc(Header& h) {
    const std::int32_t k = StrMid(h.s.todayMMDDYY, 5, 1) == "9" ? 19 : 20;
    h.R = Str(1, '\x02') + "AA8.3" + StrMid(h.U, 6, 10) + h.mmdd() + StrZeroPadInt(k, 2) + h.yy() +
          h.s.nowHHMMSS + StrZeroPadInt(h.s.settleCount, 3) +
          StrRight(Blanks(12) + h.s.netDisplay, 12);
    h.s.checkValue = 0;
    h.L = 20;
}

void Rowr(Header& h) {
    h.R.clear();
    h.L = 20;
    h.U = h.T4;
    if (StrLeft(h.U, 1) != "I") {
        h.U = StrMid(h.U, 1, 2) + h.yy() + StrMidFrom(h.U, 3);
        h.s.passOption = 1;
    } else {
        h.s.passOption = 0;
    }
    h.U = "*3" + h.U + kFs;
    h.s.recordCounter = StrValInt(h.s.batchNumber);
}

void Rowu(Header& h) {
    h.R = h.T4 + "2" + Zeros(6) + "F51" + StrZeroPad(h.s.sequenceText, 6) + "0000" +
          StrZeroPad(h.s.itemCountText, 6) + h.s.netDisplay + kFs + "VANDREL941001" + Zeros(10) +
          kFs;
    h.S = h.R;
    h.L = 80;
}

void Rowx(Header& h) {
    h.R = h.T4 + "C10" + StrRight(h.s.batchNumber, 3) + "000" + h.seq(2) + h.s.reviewText + kFs +
          StrMid(h.T2, 1, 6);
    h.S = h.R;
}

void Rowy(Header& h) {
    Str u = StrMid(h.T2, 1, 6) + "920" + Blanks(8) + h.U;
    Put(u, 10, StrMid(h.T2, 7, 8), 8);
    Put(u, 15, G().IndustryMailOrder != 0 ? "M" : "G", 1);
    h.U = u;
    h.s.listed = StrMid(h.T2, 13, 1) == "Y" ? -1 : 0;
    h.R = h.s.batchNumber + kFs + h.s.itemCountText + kFs + h.s.netTotal + kFs + "000";
    h.S = h.R;
    h.L = 15;
}

void RowD(Header& h) {
    Str name = MsgText(514);
    if (!OpenSettleFile(h.s, name, h.s.uploadFile, kOpenWrite)) return;
    Str r = "01" + Blanks(158);
    Put(r, 3, StrMid(FormatSetting(8), 1, 7), 7);
    Put(r, 25, h.s.todayKey, 6);
    Put(r, 31, h.s.nowHHMMSS, 6);
    Put(r, 37, h.seq(3), 3);
    Put(r, 55, StrUpper(FormatSetting(1)), 20);
    h.R = r;
    h.L = 50;
}

void Rowq(Header& h) {
    const Str base = StrMid(h.T1, 1, 8) + "." + h.seq(4);
    Str copy = "SAVE" + G().PathSeparator + base, upload = base;
    if (!OpenSettleFile(h.s, copy, h.s.rewriteFile, kOpenAppend)) return;
    if (!OpenSettleFile(h.s, upload, h.s.uploadFile, kOpenAppend)) return;
    h.U.clear();
    Str r = "1" + Blanks(79);
    Put(r, 2, StrMid(h.T2, 1, 8), 8);
    Put(r, 10, h.s.todayMMDDYY, 6);
    Put(r, 16, "N1", 2);
    Put(r, 18, StrMid(h.T2, 9, 3), 3);
    Put(r, 21, "0001   Y", 8);
    h.R = r;
    h.L = 20;
}

// The program's title line: format setting 17, the version, ten blanks.
Str TitleLine() { return G().VersionLine; }

void Row4(Header& h) {
    const auto& g = G();
    if (g.PurchaseCardLevel3 == 1 || g.PurchaseCardMode != 0) {
        h.U = "E" + StrMidFrom(h.T4, 2);
        h.R = StrMid(h.s.nowHHMMSS, 1, 4) + h.s.todayKey;
        h.L = 30;
    } else {
        h.R = "@@@@" + kFs;
        h.L = 500;
    }
    h.R += "98";
    h.s.passOption = StrMid(h.T2, 5, 1) == "N" ? 0 : -1;
}

void Row7(Header& h) {
    if (!FoodOrBar()) {
        h.R = h.s.savedFields[2] + kFs + h.s.savedFields[3];
        return;
    }
    Str r = StrZeroPadSigned(AmountDisplay(h.s.salesTotal), 8) +
            StrZeroPadSigned(AmountDisplay(h.s.creditTotal), 8);
    r = h.seq(1) + "0" + h.items() + r + h.s.creditTotal + h.s.counterTail;
    if (h.s.netSign < 0) Put(r, 23, "-", 1);
    Put(r, 33, "/", 1);
    Put(r, 36, "/", 1);
    h.R = r;
    h.S = r;
    h.L = 100;
}

void RowT(Header& h) {
    const auto& g = G();
    h.L = 550;
    h.s.passOption = StrMid(h.U, 12, 1) >= "M" ? -1 : 0;
    const std::int32_t p = StrLen(h.T2) > 59 ? 59 : 49;
    Str d = StrMid(h.T2, p, 2);
    if (d.empty()) d = "99";
    std::int32_t z1 = 5, z2 = 11;
    const bool device4 = g.DeviceType == 4;
    if (device4) {
        const std::int32_t at = 2 * StrCharCode(h.U, 17) - 95;
        h.R = "97" + kFs + StrMid(MsgText(349), at, 2);
        d += "1";
        z1 = 6;
        z2 = 12;
        h.L = 30;
    } else {
        h.R = "93" + kFs;
    }
    h.R += StrMid(h.U, 3, 9) + d + StrMid(h.U, 17, 5) + "70" + Zeros(z1) + h.s.todayKey +
           StrMid(h.s.nowHHMMSS, 1, 4);
    if ((Lodging() || FoodOrBar()) && !device4) Put(h.R, 2, "6", 1);
    h.R += StrZeroPadInt(h.s.txnCount % 1000, 3) + StrZeroPadSigned(h.s.salesTotal, 8) +
           h.items(3) + StrZeroPadSigned(h.s.creditTotal, 8) + Zeros(z2);
    h.S = h.R;
}

void Rowv(Header& h) {
    const auto& g = G();
    h.L = 80;
    h.R = "H@@@@" + StrMid(h.U, 4, 6) + StrMid(h.T2, 1, 12) + StrMid(h.U, 10, 25) +
          StrMid(h.U, 47, 5) + h.mmdd() + h.seq(3) + "0";
    const Str city = FormatSetting(4);
    if (g.IndustryAirline != 0) {
        Put(h.R, 5, "A", 1);
        Str name = Blanks(8) + StrUpper(FormatSetting(1));
        name.resize(33, ' ');
        h.R += name;
    } else if ((g.IndustryLodgingKind != 0 || g.IndustryAutoRental != 0) && !city.empty() &&
               city[0] != ' ') {
        Put(h.R, 5, "B", 1);
        Str text = city;
        text.resize(22, ' ');
        h.R += text;
    }
    h.s.passOption = -1;
}

void RowKmV3(Header& h) {
    const auto& g = G();
    const char p = static_cast<char>(g.BatchProcessorCode);
    h.L = 80;
    Str c = "00";
    Str t2 = h.T2;
    if (p == 'm') {
        h.U = "50." + Zeros(6) + StrMid(h.U, 3, 5) + Blanks(7) + StrMid(h.U, 8, 6) + Blanks(9) +
              StrMid(FormatSetting(7), 1, 5);
        Put(h.U, 30, t2 + "5999", 4);
        t2 = Zeros(13) + "99999" + "000" + "1" + Str(12, '9');
    }
    if (p == 'k' || p == 'm') {
        Put(h.U, 34, "840", 3);
    } else {
        c = g.IndustryLodgingKind != 0
                ? "EH"
                : (g.PurchaseCardMode != 0 || g.IndustryMailOrder != 0 ? "CR" : "ER");
    }
    h.s.passOption = StrLeft(h.U, 1) == "5" ? 0 : -1;
    Str r = "520" + Blanks(77);
    Put(r, 4, h.mmdd(), 4);
    Put(r, 8, c, 2);
    Put(r, 10, h.seq(3), 3);
    Put(r, 13, StrMid(h.U, 10, 20), 20);
    Put(r, 33, StrMid(t2, 19, 4), 4);
    Put(r, 37, StrMid(h.U, 34, 3), 3);
    Put(r, 40, StrMid(h.U, 4, 6), 6);
    Put(r, 46, StrMid(t2, 1, 12), 12);
    Put(r, 58, Zeros(6), 6);
    if (h.s.passOption == -1) {
        Put(r, 1, "JE", 2);
        Put(r, 77, StrMid(h.U, 42, 3), 3);
        Put(r, 80, StrMid(t2, 13, 1), 1);
    }
    if (p == 'k') r += kFs + StrZeroPadInt(h.s.txnCount, 9) + StrZeroPadSigned(h.s.netAbs, 16);
    h.R = r;
}

void RowY(Header& h) {
    h.L = 50;
    h.U = h.T4;
    if (h.s.extendedFormat != 0) {
        h.R.clear();
        G().SlotCode = "006";
        return;
    }
    h.R = "960" + kFs + Zeros(19) + kFs + "0028";
    const Str title = TitleLine();
    const std::int32_t colon = StrFindText(title, ":");
    if (colon > 0) Put(h.R, 16, StrMid(title, colon + 2, 8), 8);
}

void Rowg(Header& h) {
    const auto& g = G();
    h.L = 900;
    Str m = "R";
    if (FoodOrBar())
        m = "F";
    else if (g.IndustryLodgingKind != 0)
        m = "H";
    else if (g.IndustryAutoRental != 0)
        m = "A";
    else if (g.IndustryMailOrder != 0)
        m = "D";
    h.R = kFs + kFs + kFs + "6" + m + "******" + kFs + "VANDR" + StrMid(TitleLine(), 1, 3) + kFs +
          h.s.reviewText + kFs + h.itemText() + kFs;
    h.S = h.R;
}

void RowP(Header& h) {
    std::int32_t phase = -1, items = h.s.itemCount, sign = h.s.netSign;
    Str review = h.s.reviewText, seq = h.s.sequenceText, net = h.s.netAbs;
    ProcessorPMessages(5, phase, items, h.L, sign, review, seq, h.R, net);
}

void RowQ(Header& h) {
    std::int32_t mode = 5, inProgress = -1, zero1 = 0, zero2 = 0;
    HostSpecialFields(mode, inProgress, h.s.pending, zero1, zero2, h.U, h.T2, h.R, h.S);
}

using RowFunction = void (*)(Header&);
struct HeaderRow {
    const char* letters;
    RowFunction build;
};

const std::array<HeaderRow, 36> kHeaderRows = {{
    {"0", Row0},
    {"4", Row4},
    {"5", Row5},
    {"7", Row7},
    {"@", RowAt},
    {"9A", Row9},
    {"B", RowB},
    {"C", RowC},
    {"D", RowD},
    {"E", RowE},
    {"F", RowF},
    {"R", RowR},
    {"q", Rowq},
    {"G", RowG},
    {"I", RowI},
    {"K", [](Header&) {}},
    {"hLnf", RowHLnf},
    {"M", RowM},
    {"Nb", RowNb},
    {"O", RowO},
    {"P", RowP},
    {"Q", RowQ},
    {"s", [](Header& h) { RowSs(h, true); }},
    {"S", [](Header& h) { RowSs(h, false); }},
    {"T", RowT},
    {"v", Rowv},
    {"kmV3", RowKmV3},
    {"Y", RowY},
    {"g", Rowg},
    {"p", Rowp},
    {"o*", Rowo},
    {"c", Rowc},
    {"r", Rowr},
    {"u", Rowu},
    {"x", Rowx},
    {"y", Rowy},
}};

}  // namespace

bool BuildBatchHeader(SettleModuleState& s) {
    auto& g = G();
    const char processor = static_cast<char>(g.BatchProcessorCode);
    Header h{s,
             s.settleBlock,
             s.savedRecord,
             g.SettlementHeaderText,
             s.recordLength,
             StrStore5x12(1, s.passSlot),
             StrStore5x12(2, s.passSlot),
             StrStore5x12(4, s.passSlot)};
    s.outputFailure.clear();
    for (const HeaderRow& row : kHeaderRows)
        if (processor != 0 && Str(row.letters).find(processor) != Str::npos) {
            row.build(h);
            break;
        }
    return s.outputFailure.empty();
}

}  // namespace zov
