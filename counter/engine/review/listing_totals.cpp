// The batch listing's totals: the saved totals, the totals record, each slot's summary, the end
// of a section, the closing lines and the results handed back.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "config/account_check.h"
#include "config/entry_form.h"
#include "config/set_file_options.h"
#include "hostmsg/capture_check.h"
#include "hostmsg/classify.h"
#include "hostmsg/local_replies.h"
#include "hostmsg/receipt.h"
#include "hostmsg/reply_interpret.h"
#include "record/amounts_dates.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "record/status.h"
#include "review/listing_parts.h"
#include "review/listing_scan.h"
#include "review/report_pages.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {

using listing::Cents;
using listing::CentsText;
using listing::kMsgAllCodes;
using listing::kMsgDetailAmount;
using listing::kMsgListingDone;
using listing::kMsgNextSection;
using listing::kMsgNothingListed;
using listing::kMsgSavedTotals;
using listing::PollEscape;
using listing::PrintLine;

void WriteSavedTotals(ListingScan& s) {
    EngineGlobals& g = G();
    // Named after the data files: six letters of their prefix, "T", the letter of the file read.
    const Str& base = g.DataFileBase;
    const std::size_t slash = base.find_last_of("/\\");
    const Str directory = slash == Str::npos ? Str() : base.substr(0, slash + 1);
    const std::size_t fileSlash = s.file.find_last_of("/\\");
    const Str file = fileSlash == Str::npos ? s.file : s.file.substr(fileSlash + 1);
    const std::size_t point = file.find('.');
    const Str letter = point != Str::npos && point > 0 ? file.substr(point - 1, 1) : Str();
    const Str name = directory + StrLeft(base.substr(directory.size()), 6) + "T" + letter + "." +
                     MsgText(kMsgSavedTotals);
    Str work = name + "$";
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(work, mode, number, status);
    if (status != 0) return;
    const BatchListingState& t = ListingTables();
    auto quoted = [](const Str& text) { return "\"" + text + "\""; };
    for (std::int32_t slot = 1; slot < s.allSlot && slot < kListingSlots; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        if (slot == s.settleSlot || t.slotTotals[at][2] == 0) continue;
        Str line = quoted(StrMid(s.codes, (slot - 1) * 3 + 1, 2)) + "," +
                   quoted(StrFromInt(t.slotTotals[at][1])) + "," +
                   quoted(StrFromInt(t.slotTotals[at][2]));
        for (std::size_t i = 2; i < 6; ++i)
            line += "," + quoted(AmountDisplay(CentsText(s.totals[i][at])));
        std::int32_t plain = 0;
        FilePrintLine(number, line, plain);
    }
    if (FileSyncClose(number))
        FileReplace(work, name);
    else
        FileKill(work.c_str());
}

void ListingTotalsRecord(ListingScan& s) {
    EngineGlobals& g = G();
    Str code = g.WorkString;
    if (StrUpper(code) == "ST") code = "X3";
    const std::int32_t slot = ListingSlotOf(s, code);
    if (slot <= 0) return;
    const auto at = static_cast<std::size_t>(slot);
    std::int32_t first = StrValInt(g.FieldValueArray[1]), second = StrValInt(g.FieldValueArray[2]);
    long long amounts[4];
    for (std::size_t i = 0; i < 4; ++i) amounts[i] = Cents(AmountToCents(g.FieldValueArray[3 + i]));
    if (s.monthToDate) {
        second = first - second;
        amounts[2] = amounts[0] - amounts[2];
        amounts[3] = amounts[1] - amounts[3];
    }
    s.tookRecord = true;
    BatchListingState& t = ListingTables();
    t.slotTotals[at][1] = first;
    t.slotTotals[at][2] = second;
    for (std::size_t i = 0; i < 4; ++i) {
        s.totals[i][at] += amounts[i];
        if (amounts[i] != 0) s.totalsSet[i][at] = true;
    }
}

bool ListingSlotSummary(ListingScan& s) {
    EngineGlobals& g = G();
    BatchListingState& t = ListingTables();
    const auto all = static_cast<std::size_t>(s.allSlot);
    bool headed = false;
    s.summaryPrinted = false;
    for (std::int32_t slot = 1; slot <= s.allSlot && slot < kListingSlots; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        auto& row = t.slotTotals[at];
        if (slot < s.allSlot && slot != s.settleSlot) {
            s.items += std::abs(row[0]);
            if (!s.spReport) {
                for (std::size_t pair = 1; pair < 3; ++pair) {
                    s.totals[2 * pair][at] += s.totals[0][at];
                    s.totals[2 * pair + 1][at] += s.totals[1][at];
                    s.totalsSet[2 * pair][at] = s.totalsSet[2 * pair][at] || s.totalsSet[0][at];
                    s.totalsSet[2 * pair + 1][at] =
                        s.totalsSet[2 * pair + 1][at] || s.totalsSet[1][at];
                }
                row[1] += row[0];
                row[2] += row[0];
            } else if (s.amountColumns == 0) {
                if (row[1] == 0) row[1] = row[0];
                if (row[2] == 0) row[2] = row[0];
            }
            for (std::size_t c = 0; c < 3; ++c) t.slotTotals[all][c] += row[c];
            for (std::size_t i = 0; i < 6; ++i) {
                s.totals[i][all] += s.totals[i][at];
                s.totalsSet[i][all] = s.totalsSet[i][all] || s.totalsSet[i][at];
            }
        }
        const bool show = s.abort == 0 && s.letter != "O" && slot != s.settleSlot &&
                          !s.totalsOnly && s.outputOpen && s.summaryMode != 1 &&
                          ((row[2] != 0 && (row[0] != 0 || s.amountColumns == 2)) ||
                           (slot == s.allSlot && s.summaryPrinted));
        if (!show) continue;
        if (!headed) {
            std::int32_t column = 0, summary = -1, settlement = s.settlementCode ? -1 : 0,
                         noPending = s.noPendingList ? -1 : 0, inquiry = s.inquiry ? -1 : 0,
                         month = s.monthReport ? -1 : 0, last = 0;
            s.force = -1;
            ReportPageHeader(s.pageLength, s.line, s.width, s.abort, s.pageStarted, s.heading,
                             s.title1, column, s.page, s.title2, s.force, noPending, inquiry, month,
                             s.request, s.letter, summary, settlement, s.amountColumns, s.batchDate,
                             last);
            headed = true;
            if (s.abort == 0 && g.EntryScreenFlag != 0 && g.AuxDeviceMode != 1) PollEscape(s);
            if (s.abort != 0) return false;
        }
        Str label;
        if (slot == s.allSlot) {
            label = Str(7, ' ');
            StrRSetText(label, MsgText(kMsgAllCodes).c_str());
        } else {
            std::int32_t mode = 0;
            label = MenuItemText(mode, IntTable100x2(slot, slot, 0), IntTable100x2(slot, slot, 1));
        }
        Str text = StrLeft(label + Str(12, ' '), 12);
        Str count(6, ' ');
        StrRSetText(count, StrFromIntPlain(row[0]).c_str());
        text += count;
        const bool wide = s.width >= 41 && s.amountColumns == 0;
        const std::size_t pairs = s.amountColumns == 2 ? 1 : wide ? 2 : 1;
        for (std::size_t pair = 0; pair < pairs; ++pair) {
            Str piece(20, ' ');
            const std::size_t line = pair == 0 ? 0 : 4;
            const Str amount = ReportAmountLine(CentsText(s.totals[line][at]), kMsgDetailAmount);
            StrRSetText(piece, StrRTrim(StrLTrim(amount)).c_str());
            text += piece;
        }
        PrintLine(s, text);
        s.summaryPrinted = true;
        if (s.abort != 0) return false;
    }
    return s.abort == 0;
}

void ListingSectionEnd(ListingScan& s) {
    EngineGlobals& g = G();
    // A section's lines are in its file before it ends.
    if (!PrinterHeldLinesOut() && s.abort == 0) s.abort = kAbortListing;
    ShowStatus("DONE:" + StrFromInt(s.endFlag) + StrFromInt(s.abort) + g.BarText +
               StrFromInt(s.suRequest ? -1 : 0) + StrFromInt(s.settling ? -1 : 0) +
               StrFromInt(s.itemCount) + StrFromInt(s.batchLimit) +
               StrFromInt(s.edRequest ? -1 : 0) + StrFromInt(s.totalsOnly ? -1 : 0));
}

void ListingClosing(ListingScan& s, bool lastSlot) {
    EngineGlobals& g = G();
    if (s.abort != 0 || s.edRequest) return;
    if ((s.rcRequest || s.sxRequest || s.spReport) && !lastSlot) return;
    const bool taken = s.tookRecord;
    if (taken && s.totalsOnly) return;  // a totals-only request closes only when it took nothing
    std::int32_t message = kMsgNothingListed;
    if (taken) {
        message = kMsgListingDone;
        if (s.printed) {
            std::int32_t mode = -1, status = 0;
            PrinterOutput(mode, "\x0c", status);
            if (status != 0) {
                s.abort = kAbortListing;
                return;
            }
        }
    } else if (g.RequestRun != 0) {
        s.failNothingTaken = true;
    }
    const bool settlementPass = s.settlementRun;
    if (!((lastSlot && (settlementPass || s.rcRequest)) || taken ||
          !(settlementPass || s.rcRequest)) ||
        s.suRequest || g.AuxDeviceMode == 1 || g.EntryScreenFlag == 0 || s.totalsOnly)
        return;
    const std::int32_t row = g.MessageRow;
    if (!s.printed) g.MessageRow = 24 - g.ScrollRowOffset;
    if ((taken || s.settlementCode) && settlementPass && s.request != "SR") {
        std::int32_t answer = 0;
        AskYesNo(kMsgNextSection, 0, answer);
        if (answer == 0) s.abort = kAbortListing;
    } else {
        ShowMessageNum(message, -1, 1);
    }
    if (s.printed) {
        Str empty;
        DrawFramedLine(0, empty, g.MessageRow, 0);
    }
    g.MessageRow = row;
}

bool ListingResults(ListingScan& s, Str& text1, std::int32_t& number2, Str& text3,
                    std::int32_t& number4, std::int32_t& number5, Str& text6) {
    const EngineGlobals& g = G();
    BatchListingState& t = ListingTables();
    auto count = [&](const char* code) {
        const std::int32_t slot = ListingSlotOf(s, code);
        return slot > 0 ? t.slotTotals[static_cast<std::size_t>(slot)][0] : 0;
    };
    auto sum = [&](std::initializer_list<const char*> codes) {
        std::int32_t n = 0;
        for (const char* c : codes) n += count(c);
        return n;
    };
    auto amounts = [&](std::initializer_list<const char*> codes) {
        long long total = 0;
        bool set = false;
        for (const char* c : codes) {
            const std::int32_t slot = ListingSlotOf(s, c);
            if (slot <= 0) continue;
            total += s.totals[0][static_cast<std::size_t>(slot)];
            set = set || s.totalsSet[0][static_cast<std::size_t>(slot)];
        }
        return std::pair<long long, bool>(total, set);
    };
    auto amountText = [&](std::initializer_list<const char*> codes) {
        return CentsText(amounts(codes).first);
    };
    const auto all = static_cast<std::size_t>(s.allSlot < kListingSlots ? s.allSlot : 0);
    number5 = t.slotTotals[all][0] -
              2 * sum({"C2", "D2", "CS", "DS", "CV", "DV", "C3", "D3", "CF", "DF"}) -
              sum({"C7", "D7"});
    const char p = static_cast<char>(s.processor);
    if (p == 'F') {
        number2 = sum({"C1", "C5", "CO", "CA", "CN", "D1", "D5", "DO", "DA", "DN"}) -
                  sum({"C3", "CF", "D3", "DF"});
        number4 =
            number2 - sum({"C2", "CV", "CS", "CT", "DT", "D2", "DV", "DS"}) + sum({"CR", "DR"});
    } else {
        const std::int32_t m = p == 'y' ? 1 : 2;
        number2 = number5;
        number4 = number5 + m * (sum({"CV", "CS", "C2", "D2", "DV", "DS"}) - sum({"CR", "DR"})) -
                  sum({"C7", "D7"});
    }
    text3 = s.totalsSet[0][all] ? CentsText(s.totals[0][all]) : Str();
    if (p == 'I')
        text6 = amountText({"C2", "D2", "CS", "DS", "CV", "DV"});
    else if (p == 'c' || p == 'o')
        text6 = amountText({"C3", "D3"});
    else
        text6 = amountText({"C3", "D3", "CR", "DR"});
    if (p != 0 && StrFindText("9AOTYco", Str(1, p).c_str()) > 0) {
        number2 = sum({"C5", "CA", "CO", "CN", "C1", "CT", "D5", "DA", "DO", "DN", "D1", "DT"});
        if (p == 'T' || p == 'Y') number2 += sum({"C2", "D2"});
        if (p == 'c' || p == 'o') number2 -= sum({"C2", "D2"});
        number4 = sum({"CR", "C3", "CF", "DR", "D3", "DF"});
        if (p == 'c' || p == 'o') number4 = std::abs(number4 - 2 * sum({"CR", "DR"}));
    }

    // The processor's batch totals text.
    auto rowCount = [&](std::size_t row, std::size_t column) {
        return t.letterCounts[row][column];
    };
    auto rowAmount = [&](std::size_t row, std::size_t column) {
        return t.letterAmounts[column][row];
    };
    // A figure that does not fit its group stops the results instead of being cut.
    std::int32_t groupNumber = 0;
    bool fits = true;
    auto fitsIn = [](long long value, std::int32_t width) {
        const std::size_t digits = CentsText(value < 0 ? -value : value).size();
        return static_cast<std::int32_t>(digits) + (value < 0 ? 1 : 0) <= width;
    };
    auto fitted = [&](bool ok) {
        ++groupNumber;
        if (!fits || ok) return;
        fits = false;
        ShowStatus("TOTALS GROUP" + StrFromInt(groupNumber) + " TOO WIDE");
    };
    auto check = [&](long long n, std::int32_t countWidth, long long amount,
                     std::int32_t amountWidth) {
        fitted(fitsIn(n, countWidth) && fitsIn(amount, amountWidth));
    };
    auto group = [&](long long n, long long amount, std::int32_t countWidth,
                     std::int32_t amountWidth) {
        check(n, countWidth, amount, amountWidth);
        return StrZeroPadInt(static_cast<std::int32_t>(n), countWidth) +
               StrZeroPadSigned(CentsText(amount), amountWidth);
    };
    text1.clear();
    if (p == '0') {
        long long carryCount = 0, carryAmount = 0;
        const Str digits = "73124560";
        for (std::size_t i = 0; i < digits.size(); ++i) {
            const auto r = static_cast<std::size_t>(digits[i] - '0');
            long long n =
                carryCount + rowCount(r, 0) + rowCount(r, 2) - rowCount(r, 1) - rowCount(r, 3);
            long long a =
                carryAmount + rowAmount(r, 0) + rowAmount(r, 3) - rowAmount(r, 1) - rowAmount(r, 2);
            if (i == 5) {
                carryCount = n;
                carryAmount = a;
                continue;
            }
            carryCount = carryAmount = 0;
            text1 += group(n, a, 4, 9);
        }
    } else if (p == 'g' || p == 'x') {
        for (const char family : {'C', 'D'}) {
            std::int32_t plus = 0, minus = 0;
            long long plusAmount = 0, minusAmount = 0;
            for (const char second : Str("125TON")) {
                const Str code{family, second};
                plus += count(code.c_str());
                plusAmount += amounts({code.c_str()}).first;
            }
            for (const char second : Str("F3R")) {
                const Str code{family, second};
                minus += count(code.c_str());
                minusAmount += amounts({code.c_str()}).first;
            }
            if (family == 'D') text1 += g.FieldSeparatorText;
            if (p == 'g') fitted(fitsIn(plus, 3));
            text1 += (p == 'g' ? StrZeroPadInt(plus, 3) : StrFromIntPlain(plus)) +
                     g.FieldSeparatorText + CentsText(plusAmount) + g.FieldSeparatorText +
                     StrFromIntPlain(-minus) + g.FieldSeparatorText + CentsText(-minusAmount);
        }
    } else if (p == 'c' || p == 'o') {
        const long long a1 =
            amounts({"C1", "C5", "CT", "CO", "CA", "D1", "D5", "DT", "DO", "DA"}).first;
        const long long a2 = Cents(text6);
        const std::int32_t n3 = count("DR") - count("D2") - count("C2") + count("CR") + s.rCount;
        const long long a3 = s.rAmount + amounts({"C2", "D2", "CR", "DR"}).first;
        // Each group: the count, the amount's sign, its digits in 18 places.
        auto big = [&](std::int32_t n, long long a, const Str& digits) {
            fitted(fitsIn(n, 4) && digits.size() <= 18);
            return StrZeroPadInt(n, 4) + (a < 0 ? "-" : "+") + StrZeroPad(digits, 18);
        };
        text1 = big(number2, a1, CentsText(a1 < 0 ? -a1 : a1)) +
                big(number4, a2, AmountAbs(text6)) + big(n3, a3, CentsText(a3 < 0 ? -a3 : a3));
    } else {
        text1 += group(rowCount(0, 0) - rowCount(0, 1), rowAmount(0, 0) - rowAmount(0, 1), 4, 7);
        text1 += group(rowCount(1, 0) - rowCount(1, 1), rowAmount(1, 0) - rowAmount(1, 1), 4, 7);
        text1 += group(rowCount(2, 0) - rowCount(2, 1), rowAmount(2, 0) - rowAmount(2, 1), 4, 7);
        long long n = 0, a = 0;
        for (std::size_t r = 3; r <= 6; ++r) {
            n += rowCount(r, 0) - rowCount(r, 1);
            a += rowAmount(r, 0) - rowAmount(r, 1);
        }
        text1 += group(n, a, 4, 7);
        for (std::size_t r : {std::size_t{7}, std::size_t{8}})
            text1 +=
                group(rowCount(r, 0) - rowCount(r, 1), rowAmount(r, 0) - rowAmount(r, 1), 4, 7);
        for (std::size_t r : {std::size_t{7}, std::size_t{8}})
            text1 += group(rowCount(r, 1), rowAmount(r, 1), 4, 7);
        for (std::size_t r : {std::size_t{7}, std::size_t{8}})
            text1 +=
                group(rowCount(r, 2) - rowCount(r, 3), rowAmount(r, 2) - rowAmount(r, 3), 4, 7);
    }
    return fits;
}

}  // namespace zov
