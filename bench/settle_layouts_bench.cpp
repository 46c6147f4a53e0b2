// The settlement detail records of processors "D" and "g" for 100,000 transactions, laid out
// through their tables, beside a hand-written builder of the same bytes in the same run: the
// same formats written out by hand, every byte appended or copied in place without tables,
// taking their values through the engine's own lookups and conversions (field codes, amounts
// in cents, the code fields of "g"). "D" settles slot 2, whose detail stays in the block (no
// upload write).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "floor.h"
#include "hostmsg/processor_g.h"
#include "program/settle_close.h"
#include "program/settle_layouts.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "runtime/engine_globals.h"
#include "runtime/number_strings.h"
#include "runtime/str_runtime.h"

namespace {

using zov::G;
using zov::SettleModuleState;
using zov::Str;

constexpr int kTransactions = 100000;
const Str kStatusG =
    "P1\x1cP2\x1cP3\x1cP4\x1cP5\x1c"
    "261227235959ABC";

// A keyed sale with a reference, an order number, a cash discount, the address and a phone.
void ArrangeD(SettleModuleState& s) {
    zov::ResetEngineGlobals();
    auto& g = G();
    const std::array<std::pair<const char*, const char*>, 11> fields = {{
        {"NAM", "CUSTOMER"},
        {"ACT", "4111111111111111"},
        {"EXP", "1227"},
        {"AMT", "100.00"},
        {"CMB", "REF12345"},
        {"CMS", "5.00"},
        {"Zip", "627011234"},
        {"CMn", "1-217-555-0100"},
        {"AD1", "100 MAIN STREET"},
        {"CMT", "SPRINGFIELD"},
        {"STE", "IL"},
    }};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        g.FieldCodeList += Str(fields[i].first) + " ";
        g.FieldValueArray[i] = fields[i].second;
    }
    g.FormFieldTotal = static_cast<std::int32_t>(fields.size());
    g.FormKind = 1;
    g.CardTypeSlot = 2;
    g.HostTxnCode = "VI";
    g.CardTypeCode = "VS";
    s.account = "4111111111111111";
    s.expiry = "2712";
    s.approval = "123456A";
    s.dateKey = "261226";
    s.cents = "10000";
    s.cmrField = 4;
    s.cmsField = 5;
    s.ad1Field = 8;
    s.cmtField = 9;
    s.steField = 10;
    s.industry[9] = "7.00";
    s.industry[12] = "JOHN Q DOE";
}

void PutIn(Str& record, std::size_t position, std::size_t width, std::string_view value) {
    std::memcpy(record.data() + position - 1, value.data(), std::min(width, value.size()));
}

const Str& At(std::int32_t index) { return G().FieldValueArray[static_cast<std::size_t>(index)]; }

Str CountOr01(const char* code) {
    const Str value = zov::FieldByCode(code, "");
    return zov::StrValInt(value) > 0 ? zov::StrZeroPadSigned(value, 2) : Str("01");
}

void HandD(SettleModuleState& s) {
    const auto& g = G();
    Str& r = s.settleBlock;
    r.assign("10");
    r += g.HostTxnCode;
    r += "DI0101";
    r.append(70, ' ');
    r.append(54, '0');
    r.append(26, ' ');
    const std::string_view approval = s.approval;
    PutIn(r, 16, 20, s.account);
    PutIn(r, 36, 4, s.expiry);
    PutIn(r, 43, 6, approval.substr(0, 6));
    PutIn(r, 49, 1, "0");
    PutIn(r, 50, 1, approval.substr(6, 1));
    PutIn(r, 66, 5, zov::FieldByCode("CMO", ""));
    PutIn(r, 71, 10, g.FieldValueArray[0]);
    PutIn(r, 81, 6, s.dateKey);
    PutIn(r, 51, 15, zov::FieldByCode("CMB", At(1)));
    if (s.cmrField >= 0) PutIn(r, 51, 15, At(s.cmrField));
    PutIn(r, 7, 2, CountOr01("CMG"));
    PutIn(r, 9, 2, CountOr01("CMH"));
    Str net = s.cents;
    if (s.cmsField >= 0) {
        const Str cms = zov::AmountToCents(At(s.cmsField));
        net = zov::StrDiffInt(net, cms);
        PutIn(r, 107, 6, zov::StrZeroPadSigned(cms, 6));
    }
    const Str tax = zov::AmountToCents(s.industry[9]);
    net = zov::StrDiffInt(net, tax);
    if (!net.empty() && net[0] == '-') net.erase(0, 1);
    PutIn(r, 99, 8, zov::StrZeroPadSigned(net, 8));
    PutIn(r, 113, 6, zov::StrZeroPadSigned(tax, 6));
    const Str cents = zov::StrZeroPadSigned(s.cents, 8);
    PutIn(r, 119, 8, cents);
    PutIn(r, 127, 8, cents);

    Str& a = s.continuation;
    a.assign("110");
    a.append(157, ' ');
    const std::string_view name = s.industry[12];
    const std::size_t blank = name.find(' ');
    if (blank != std::string_view::npos) {
        PutIn(a, 4, 15, name.substr(0, blank));
        PutIn(a, 19, 15, name.substr(blank + 1));
    } else {
        PutIn(a, 19, 15, name);
    }
    PutIn(a, 64, 30, g.FieldValueArray[static_cast<std::size_t>(s.ad1Field)]);
    PutIn(a, 94, 30, g.FieldValueArray[static_cast<std::size_t>(s.cmtField)]);
    PutIn(a, 114, 2, g.FieldValueArray[static_cast<std::size_t>(s.steField)]);
    const Str zip = zov::FieldByCode("Zipcmp", "");
    PutIn(a, 116, 9, zip);
    Str phone = zov::FieldByCode("CMn", "");
    phone = zov::StrDigitsOnly(phone);
    PutIn(a, 125, 10, std::string_view(phone).substr(!phone.empty() && phone[0] == '1' ? 1 : 0));
    if (zip.size() == 5 || (zip.size() == 9 && zip[0] < '@')) PutIn(a, 145, 3, "USA");
    ++s.recordCounter;
}

// A keyed credit sale whose stored response has six parts and whose PS/2000 data is whole.
void ArrangeG(SettleModuleState& s) {
    zov::ResetEngineGlobals();
    auto& g = G();
    g.FormKind = 1;
    g.FormKindC = -1;
    g.CardTypeSlot = 0;
    g.HostTxnCode = "54";
    g.AmountFieldIndex = 2;
    g.RoleFieldIndexA = g.RoleFieldIndexB = -1;
    g.FieldValueArray[0] = "STORE12";
    s.account = "4111111111111111";
    s.expiry = "1227";
    s.totalCents = "1000";
    s.secondCents = "0";
    s.secondStored = "0";
    s.approval = "123456A";
    s.sequenceNumber = "000017";
    s.slotValue = "ABCDEFGHIJKLMNOP";
    s.ps2000 = "A  123456789012345VVVV ";
}

// The industry text of "g", written by hand.
void IndustryTextG(const SettleModuleState& s, Str& r) {
    const auto& g = G();
    const std::int32_t slot = g.CardTypeSlot;
    const bool mail = g.IndustryMailOrder != 0;
    const Str& folio = s.industry[5];
    const bool kind =
        g.IndustryLodgingKind != 0 || g.IndustryCruise != 0 || g.IndustryAutoRental != 0 || mail;
    if (!kind || (slot != 0 && slot != 1 && slot != 3)) {
        if (slot == 3) (r += 'd') += folio;
        return;
    }
    if (slot == 0 || (g.IndustryCruise == 0 && !mail)) (r += 'c') += folio;
    if (!mail) {
        r += 'e';
        r.append(s.industry[1], 0, 4);
        if (g.WorkString == "CN") {
            if (slot == 0) r += "f1";
            if (slot == 3) r += "f2";
            if (slot != 0 && slot != 3) return;
        }
        const Str cme = zov::FieldByCode("Cme", "");
        if (slot == 0 && !cme.empty()) (r += 'g') += cme;
    }
    if (slot == 0) (r += 'k') += folio;
}

// A PS/2000 piece as its tag when it holds more than blanks.
void TagG(Str& r, char name, std::string_view ps, std::size_t from, std::size_t count) {
    if (from > ps.size()) return;
    const std::string_view piece = ps.substr(from - 1, count);
    const std::size_t other = piece.find_first_not_of(' ');
    if (other == std::string_view::npos || static_cast<unsigned char>(piece[other]) < ' ') return;
    r += name;
    r += piece;
}

void HandG(SettleModuleState& s) {
    auto& g = G();
    const bool credit = g.FormKindC != 0, debit = g.FormKindD != 0;
    Str code1, code2;
    zov::ComposeTxnCodeFields(code1, code2, s.slotValue);
    Str& r = s.settleBlock;
    r += '\x1c';
    r += code1;
    r += ',';
    r += code2;
    r += ',';
    r += s.account;
    r += ',';
    r += s.expiry;
    r += ',';
    r += zov::StrSumInt(s.totalCents, s.extraCents);
    r += ',';
    if (debit) {
        r += s.extraCents;
    } else {
        r += s.secondCents;
        r += ',';
        r += s.secondStored;
    }
    // The response's parts 3, 4 and 6; the parts walked leave the status text.
    std::string_view reply3 = "0000", reply4 = "0000", reply6;
    Str& status = g.ExtensionValue3;
    std::size_t walked = 0;
    if (g.FormKind == 1 || g.FormKind == 3 || debit) {
        std::string_view text(status.data(), static_cast<std::size_t>(g.ExtensionValue3Length));
        for (int part = 1; part <= 6; ++part) {
            const std::size_t fs = text.find('\x1c');
            if (fs == std::string_view::npos && part < 6) break;
            const std::string_view piece = text.substr(0, fs);
            text.remove_prefix(fs == std::string_view::npos ? text.size() : fs + 1);
            if (part == 3 && !piece.empty()) reply3 = piece;
            if (part == 4 && !piece.empty()) reply4 = piece;
            if (part == 6 && !piece.empty()) {
                s.dateKey.assign(piece.substr(0, 6));
                s.timeKey.assign(piece.substr(std::min<std::size_t>(6, piece.size()), 6));
                reply6 = piece.substr(std::min<std::size_t>(12, piece.size()), 3);
            }
        }
        walked = static_cast<std::size_t>(g.ExtensionValue3Length) - text.size();
    }
    ((r += ',') += reply4) += ',';
    (r += reply3) += ',';
    r += reply6;
    if (credit) {
        r += ',';
        r.append(s.approval, 0, 6);
    }
    r += ',';
    r += s.dateKey;
    r += s.timeKey;
    const std::size_t industryAt = r.size();
    IndustryTextG(s, r);
    const Str industry = r.substr(industryAt);
    r.resize(industryAt);
    if (credit) {
        const std::string_view ps = s.ps2000;
        r += ',';
        TagG(r, 'a', ps, 1, 1);
        TagG(r, 'b', ps, 4, 15);
        TagG(r, 'c', ps, 19, 4);
        TagG(r, 'd', ps, 23, 1);
        TagG(r, 'e', ps, 2, 2);
        (r += ',') += industry;
        r += ',';
        if (s.approval.size() > 6) r += s.approval[6];
    }
    r += ',';
    r += s.sequenceNumber;
    r += ',';
    if (debit)
        r.append(s.approval, 0, 6);
    else
        r.append(s.slotValue, 3, 4);
    r += ",,";
    r.append(g.FieldValueArray[0], 0, 4);
    if (debit) (r += ',') += industry;
    status.resize(static_cast<std::size_t>(g.ExtensionValue3Length));
    status.erase(0, walked);
    g.ExtensionValue3Length = static_cast<std::int32_t>(status.size());
    s.messageCount += 3;
}

void ResetStatusG() {
    auto& g = G();
    g.ExtensionValue3 = kStatusG;
    g.ExtensionValue3Length = static_cast<std::int32_t>(kStatusG.size());
}

// Both builders give the same bytes, or the run stops.
void CheckSameBytes(char processor) {
    SettleModuleState table, hand;
    processor == 'D' ? ArrangeD(table) : ArrangeG(table);
    processor == 'D' ? ArrangeD(hand) : ArrangeG(hand);
    if (processor == 'g') ResetStatusG();
    zov::LayoutDetailRecord(table, processor);
    const Str left = G().ExtensionValue3;
    if (processor == 'g') ResetStatusG();
    processor == 'D' ? HandD(hand) : HandG(hand);
    if (table.settleBlock != hand.settleBlock || table.continuation != hand.continuation ||
        left != G().ExtensionValue3 || table.dateKey != hand.dateKey)
        std::abort();
}

void BM_SettleLayout(benchmark::State& state, char processor, bool tables) {
    CheckSameBytes(processor);
    SettleModuleState s;
    processor == 'D' ? ArrangeD(s) : ArrangeG(s);
    for (auto _ : state) {
        for (int i = 0; i < kTransactions; ++i) {
            s.settleBlock.clear();
            if (processor == 'g') ResetStatusG();
            if (tables)
                zov::LayoutDetailRecord(s, processor);
            else
                processor == 'D' ? HandD(s) : HandG(s);
            benchmark::DoNotOptimize(s.settleBlock.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kTransactions);
    if (tables)
        zov::bench::AgainstFloor(state, processor == 'D' ? "BM_SettleLayout/d_hand_written"
                                                         : "BM_SettleLayout/g_hand_written",
                                 "3x");
}

BENCHMARK_CAPTURE(BM_SettleLayout, d_tables, 'D', true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SettleLayout, d_hand_written, 'D', false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SettleLayout, g_tables, 'g', true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SettleLayout, g_hand_written, 'g', false)->Unit(benchmark::kMillisecond);

}  // namespace
