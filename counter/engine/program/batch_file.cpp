#include "program/batch_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "hostmsg/industry_addendum.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "setfile/set_file_load.h"

namespace zov {

namespace {

Str Blanks(std::int32_t n) { return StrRepeatChar(n, " "); }

// Overwrites at most width characters from pos (1-based) with text; never lengthens the record.
[[gnu::always_inline]] inline void Put(Str& record, std::int32_t pos, std::int32_t width,
                                       std::string_view text) {
    if (pos < 1 || static_cast<std::size_t>(pos) > record.size() || width < 1) return;
    const auto at = static_cast<std::size_t>(pos - 1);
    // Cut from the text's own length down, so that a literal's bounds are known.
    std::size_t n = text.size();
    n = std::min(n, static_cast<std::size_t>(width));
    n = std::min(n, record.size() - at);
    // The length stays; text may lie in the record itself. Most pieces are a few characters.
    StrMoveBytes(record.data() + at, text.data(), n);
}

// Put at a place that a record of kBatchRecordLength characters holds whole: only the text's
// length is left to check.
template <std::int32_t Pos, std::int32_t Width>
[[gnu::always_inline]] inline void PutInRecord(Str& record, std::string_view text) {
    static_assert(Pos >= 1 && Width >= 1 && Pos + Width - 1 <= kBatchRecordLength);
    StrMoveBytes(record.data() + (Pos - 1), text.data(),
                 std::min(text.size(), static_cast<std::size_t>(Width)));
}

// StrUpper in place. A record is upper-cased sixteen bytes at a time, its last sixteen again for
// the length left over (upper-casing twice changes nothing).
void UpperInPlace(Str& text) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    using SignedBytes = signed char __attribute__((vector_size(16)));
    const auto upper16 = [](char* at) {
        Bytes v;
        std::memcpy(&v, at, sizeof v);
        // Shifted so that 'a' to 'z' are the 26 lowest signed bytes: one signed compare tells
        // them (the unsigned one takes a minimum and an equality).
        const auto shifted = reinterpret_cast<SignedBytes>(v + static_cast<unsigned char>(0x80 - 'a'));
        const Bytes lower = reinterpret_cast<Bytes>(shifted < static_cast<signed char>(-0x80 + 26));
        v -= lower & static_cast<unsigned char>('a' - 'A');
        std::memcpy(at, &v, sizeof v);
    };
    const std::size_t n = text.size();
    if (n < sizeof(Bytes)) {
        for (char& c : text)
            c = static_cast<char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 'a' - 'A' : 0));
        return;
    }
    char* p = text.data();
    constexpr auto kRecord = static_cast<std::size_t>(kBatchRecordLength);
    if (n == kRecord) {  // a record: steps of a known count, laid out in line
        for (std::size_t k = 0; k + sizeof(Bytes) <= kRecord; k += sizeof(Bytes)) upper16(p + k);
        if (kRecord % sizeof(Bytes) != 0) upper16(p + kRecord - sizeof(Bytes));
        return;
    }
    for (std::size_t k = 0; k + sizeof(Bytes) <= n; k += sizeof(Bytes)) upper16(p + k);
    if (n % sizeof(Bytes) != 0) upper16(p + n - sizeof(Bytes));
}

// A run of blanks to put from, as long as a record.
std::string_view BlankRun(std::int32_t n) {
    static const Str blanks(kBatchRecordLength, ' ');
    return std::string_view(blanks).substr(0, static_cast<std::size_t>(n));
}

void Blank(Str& record, std::int32_t from, std::int32_t to) {
    const std::int32_t n = to - from + 1;
    if (n >= 1 && n <= kBatchRecordLength)
        Put(record, from, n, BlankRun(n));
    else
        Put(record, from, n, Blanks(n));
}

// Put of StrLeft(text + Blanks(width), width): text cut or blank-padded to the width.
void PutPadded(Str& record, std::int32_t pos, std::int32_t width, std::string_view text) {
    if (width < 1 || width > kBatchRecordLength) {
        Put(record, pos, width, StrLeft(Str(text) + Blanks(width), width));
        return;
    }
    if (pos < 1 || pos > StrLen(record)) return;
    if (text.size() >= static_cast<std::size_t>(width)) {
        Put(record, pos, width, text.substr(0, static_cast<std::size_t>(width)));
        return;
    }
    Put(record, pos, static_cast<std::int32_t>(text.size()), text);
    Put(record, pos + static_cast<std::int32_t>(text.size()),
        width - static_cast<std::int32_t>(text.size()),
        BlankRun(width - static_cast<std::int32_t>(text.size())));
}

const Str kNoField;

const Str& Field(std::int32_t index) {
    if (index < 0 || index > 26) return kNoField;
    return G().FieldValueArray[static_cast<std::size_t>(index)];
}

// Format setting n (1 to 35), as FormatSetting reads it.
const Str& Setting(std::int32_t n) { return G().FormatSettings[static_cast<std::size_t>(n)]; }

Str Pad6(std::int32_t n) { return StrZeroPadInt(n, 6); }

Str SlotEntry(std::int32_t slot) { return StrStore5x12(2, slot); }

// The places of the amount codes in the form's code list, looked up again whenever the list
// differs from the one they were taken from (CodeListIndex reads nothing else).
struct AmountPlaces {
    Str list;
    bool taken = false;
    std::int32_t am2 = -1, am3 = -1, am5 = -1;
};

AmountPlaces amountPlaces;

// Taken apart from the look-up so that a hit costs no more than the list's compare.
[[gnu::noinline]] void TakeAmountPlaces(const Str& list) {
    amountPlaces.am2 = CodeListIndex("am2");
    amountPlaces.am3 = CodeListIndex("am3");
    amountPlaces.am5 = CodeListIndex("am5");
    amountPlaces.list = list;
    amountPlaces.taken = true;
}

const AmountPlaces& AmountPlacesInForm() {
    const Str& list = G().FieldCodeList;
    if (!amountPlaces.taken || amountPlaces.list != list) TakeAmountPlaces(list);
    return amountPlaces;
}

bool IsCredit() { return G().TxnCodeNumber == 4 || G().TxnCodeNumber == 5; }

// The values of the industry addendum that the detail carries.
struct IndustryValues {
    Str reference, startDate, endDate, dayCount, rate;
};

// Taken into texts kept from record to record, which keep their room.
const IndustryValues& CollectIndustryValues() {
    static IndustryValues iv;
    Str chargeLetter, indicator, cmeValue, cmwValue, taxAmount, addendum, cmpValue, name;
    G().AddendumResponseFlag = -1;
    BuildIndustryAddendum(iv.dayCount, iv.startDate, iv.endDate, chargeLetter, indicator,
                          iv.reference, iv.rate, cmeValue, cmwValue, taxAmount, addendum, cmpValue,
                          name);
    G().AddendumResponseFlag = 0;
    return iv;
}

// The values read in place, whether collected here or known from the caller's call.
struct IndustryRefs {
    const Str &reference, &startDate, &endDate, &dayCount, &rate;
};

// The first k of the list whose message occurs in text, else 1.
std::int32_t FirstDigitFound(const Str& text, std::initializer_list<std::pair<int, int>> list) {
    for (auto [k, message] : list) {
        const Str m = MsgText(message);
        if (!m.empty() && StrFind(text, m) > 0) return k;
    }
    return 1;
}

// d is a whole detail, of kBatchRecordLength characters.
void PlaceCommonIndustryFields(Str& d, const IndustryRefs& iv, std::int32_t am3,
                               std::int32_t am5) {
    auto& g = G();
    PutInRecord<71, 9>(d, iv.reference);
    // The place text; for "9" the field itself, its leading blanks left out (StrLTrim), read
    // before anything below writes a field.
    Str t;
    std::string_view place;
    if (g.BatchProcessorCode == '9') {
        place = Field(1);
        place.remove_prefix(StrLeadingBlanks(place));
    } else {
        if (g.IndustryTravel != 0)
            t = Blanks(23);
        else if (g.IndustryCruise != 0 || g.IndustryLodgingKind != 0)
            t = Field(0) + " " + Field(1);
        else
            t = !g.MerchantField19Text.empty() ? g.MerchantField19Text : MsgText(699);
        place = t;
    }
    // The detail is still blank from 130 on: the place needs no padding of its own.
    PutInRecord<130, 23>(d, place);
    if (g.BatchProcessorCode == '9' && am5 >= 0) PutInRecord<147, 6>(d, Field(am5));
    if (am3 >= 0)
        PutInRecord<163, 6>(d, StrZeroPadSigned(AmountToCents(Field(am3)), 6));
    else
        PutInRecord<163, 6>(d, "000000");

    if (g.IndustryCruise != 0 || g.IndustryLodgingKind != 0) {
        const Str upper = StrUpper(StrLeft(Str(place) + Blanks(23), 23));
        Put(d, 153, 10, iv.reference);
        Put(d, 182, 8, "00000000");
        const std::int32_t first = FirstDigitFound(
            upper, {{0, 415}, {2, 408}, {3, 410}, {4, 414}, {5, 403}, {6, 416}, {7, 411}});
        const std::int32_t second =
            g.WorkString == "CN" ? 2
                                 : FirstDigitFound(upper, {{3, 406}, {4, 405}, {5, 407}, {6, 412}});
        Put(d, 169, 1, StrFromIntPlain(first));
        Put(d, 170, 20,
            iv.startDate + iv.endDate + iv.dayCount + StrFromIntPlain(second) +
                StrZeroPadSigned(iv.rate, 5));
        if (first != 1 || second != 1) Blank(d, 130, 152);
    } else if (g.IndustryAirline != 0 || g.IndustryTravel != 0) {
        const std::int32_t a01 = CodeListIndex("a01");
        Put(d, 31, 2,
            a01 >= 0 && Field(a01) == StrLeft(g.YesLetter, 1) && !Field(a01).empty() ? "12" : "00");
        const std::int32_t f = a01 >= 0 ? a01 + 1 : g.AmountFieldIndex + 2;
        std::int32_t pos = 0;
        if (g.IndustryAirline != 0) {
            Blank(d, 111, 200);
            pos = 115;
            RecordPutFormFields(d, pos, f, f);
            Put(d, 123, 3, MsgText(g.FormKind == 4 ? 531 : 547));
            pos = 126;
            RecordPutFormFields(d, pos, f + 1, f + 1);
            Put(d, 140, 13, FormatSetting(5));
            Put(d, 153, 2, FormatSetting(6));
        } else {
            if (f >= 0 && f <= 20 && Field(f).empty())
                g.FieldValueArray[static_cast<std::size_t>(f)] = g.MerchantField19Text;
            pos = 130;
            RecordPutFormFields(d, pos, f, f + 1);
            pos = 169;
            RecordPutFormFields(d, pos, f + 3, f + 3);
        }
    } else if (g.IndustryCommunications != 0) {
        Blank(d, 130, 200);
        const std::int32_t c01 = CodeListIndex("c01");
        const std::int32_t gField = c01 >= 0 ? c01 : g.AmountFieldIndex + 2;
        std::int32_t pos = 47;
        RecordPutFormFields(d, pos, gField, gField + 1);
        pos = 130;
        RecordPutFormFields(d, pos, gField + 2, gField + 9);
    }
}

// The month and day of a date field: the first four characters of its MMDDYY form.
Str MonthDay(std::int32_t index) { return StrLeft(DateToMMDDYY(Field(index)), 4); }

Str BuildAddendum(const Str& detail, std::int32_t counter, const Str& account, Str& amount,
                  Str& secondAmount, std::int32_t am2) {
    auto& g = G();
    Str a = "TAA" + Pad6(counter) + Blanks(191);
    Put(a, 10, 19, account);
    std::int32_t pos = 29;
    const std::int32_t cmd = CodeListIndex("Cmd");
    if (g.IndustryAutoRental != 0 && cmd >= 0) {
        RecordPutFormFields(a, pos, cmd, cmd + 2);
        Put(a, 55, 4, MonthDay(cmd + 3));
        pos = 59;
        RecordPutFormFields(a, pos, cmd + 4, cmd + 6);
        Put(a, 85, 4, MonthDay(cmd + 7));
        pos = 89;
        RecordPutFormFields(a, pos, cmd + 8, cmd + 8);
    } else if (g.IndustryAirline != 0) {
        const std::int32_t a01 = CodeListIndex("a01");
        const std::int32_t f = a01 >= 0 ? a01 + 1 : g.AmountFieldIndex + 2;
        RecordPutFormFields(a, pos, f + 2, f + 8);
        Put(a, 110, 4, MonthDay(f + 9));
    } else if (g.IndustryFoodOrBar == 0) {
        RecordPutFormFields(a, pos, am2, am2 + 3);
    } else {
        const Str m413 = MsgText(413);
        const bool found = !m413.empty() && StrFind(StrMid(detail, 163, 6), m413) > 0;
        Put(a, 32, 8, MsgText(found ? 401 : 409));
        Put(a, 40, 8, StrZeroPadSigned(amount, 8));
        Put(a, 80, 8, "00000000");
        Put(a, 160, 8, "00000000");
        if (g.ThirdAmountFieldIndex != -1) {
            Put(a, 112, 8, MsgText(17));
            Put(a, 120, 8, StrZeroPadSigned(secondAmount, 8));
        } else {
            Put(a, 120, 8, "00000000");
        }
    }
    UpperInPlace(a);
    return a;
}

void WriteBatchHeader(std::int32_t& fileNumber, Str& batchNumber, Str& trailerTemplate,
                      std::int32_t& counter, std::int32_t slot) {
    auto& g = G();
    const Str entry = SlotEntry(slot);
    Str h = Blanks(kBatchRecordLength);
    Put(h, 1, 3, "TBH");
    Put(h, 4, 6, Pad6(counter));
    Put(h, 10, 10, StrMidFrom(StrStore5x12(4, 3), 3));
    Put(h, 31, 5, StrMid(entry, 19, 5));
    Put(h, 36, 3, batchNumber);
    Put(h, 45, 6, DateToKey(g.TodayText));
    Put(h, 51, 3, StrMid(entry, 24, 3));
    if (g.IndustryAirline != 0 || g.IndustryTravel != 0) Put(h, 25, 3, StrMid(entry, 43, 3));
    if (g.IndustryAirline != 0) Put(h, 58, 6, StrMid(entry, 46, 6));
    FilePrintCount(fileNumber, counter, h);
    trailerTemplate = h;
    Put(trailerTemplate, 2, 2, "BT");
    g.BatchOpen = -1;
}

// BatchTotalsUpdate's operation 1, a call of its own: every detail makes it.
[[gnu::noinline]] void CountTransaction() {
    auto& g = G();
    if (g.BatchSalesTotal.empty()) g.BatchSalesTotal = "0";
    if (g.BatchCreditsTotal.empty()) g.BatchCreditsTotal = "0";
    if (g.FileNetTotal.empty()) g.FileNetTotal = "0";
    const std::int32_t cents = AmountToCentsValue(Field(g.AmountFieldIndex));
    if (IsCredit()) {
        ++g.BatchCreditsCount;
        StrSumIntInto(g.BatchCreditsTotal, cents);
    } else {
        ++g.BatchSalesCount;
        StrSumIntInto(g.BatchSalesTotal, cents);
    }
}

void ResetBatchTotals() {
    auto& g = G();
    g.BatchSalesCount = g.BatchCreditsCount = 0;
    g.BatchSalesTotal = g.BatchCreditsTotal = "0";
}

}  // namespace

void FilePrintCount(std::int32_t& fileNumber, std::int32_t& counter, const Str& text) {
    std::FILE* s = FileStream(fileNumber);
    if (!s) {
        G().RtErrorFlag = kErrBadFileNumber;
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), s) != text.size()) G().RtErrorFlag = 61;
    ++counter;
}

void RecordPutFormFields(Str& record, std::int32_t& position, std::int32_t first,
                         std::int32_t last) {
    auto& g = G();
    for (std::int32_t k = first; k <= last; ++k) {
        if (k < 0 || k > 20) continue;
        const std::int32_t width = g.FieldMaxLengths[static_cast<std::size_t>(k)];
        if (width <= 0) continue;
        PutPadded(record, position, width, G().FieldValueArray[static_cast<std::size_t>(k)]);
        position += width;
    }
}

void BatchTotalsUpdate(std::int32_t& fileNumber, std::int32_t& operation,
                       std::int32_t& recordCounter, Str& trailerTemplate, Str& output) {
    auto& g = G();
    if (operation == 1) return CountTransaction();
    if (g.BatchSalesTotal.empty()) g.BatchSalesTotal = "0";
    if (g.BatchCreditsTotal.empty()) g.BatchCreditsTotal = "0";
    if (g.FileNetTotal.empty()) g.FileNetTotal = "0";
    if (operation == 2) {
        output = Pad6(recordCounter) + StrZeroPadInt(g.FileBatchCount, 4) + StrRepeatChar(12, "0") +
                 Pad6(g.FileTxnCount) + AmountOverpunch(g.FileNetTotal, 12);
        return;
    }
    const std::int32_t count = g.BatchSalesCount + g.BatchCreditsCount;
    if (count > 0) {
        const Str net = StrDiffInt(g.BatchSalesTotal, g.BatchCreditsTotal);
        Str t = trailerTemplate;
        t.resize(kBatchRecordLength, ' ');
        Put(t, 4, 6, Pad6(recordCounter));
        Put(t, 51, 54,
            Pad6(g.BatchSalesCount) + StrZeroPadSigned(g.BatchSalesTotal, 12) +
                Pad6(g.BatchCreditsCount) + StrZeroPadSigned(g.BatchCreditsTotal, 12) +
                Pad6(count) + AmountOverpunch(net, 12));
        FilePrintCount(fileNumber, recordCounter, t);
        ++g.FileBatchCount;
        g.FileTxnCount += count;
        g.FileNetTotal = StrSumInt(g.FileNetTotal, net);
    }
    ResetBatchTotals();
    g.BatchOpen = 0;
    if (operation == 0) {
        g.FileBatchCount = g.FileTxnCount = 0;
        g.FileNetTotal = "0";
    }
}

void BatchFileRecord(std::int32_t& fileNumber, std::int32_t& kind, Str& batchNumber,
                     Str& trailerTemplate, std::int32_t& recordCounter, Str& fileDate,
                     Str& authCode, Str& amount, Str& secondAmount, Str& account,
                     std::int32_t& slot, Str& output, const Str* known) {
    auto& g = G();
    if (kind == kBatchFileHeader) {
        const Str entry = SlotEntry(slot);
        Str name = "-501";
        std::int32_t mode = kOpenWrite, status = 0;
        FileOpen(name, mode, fileNumber, status);
        // A new file starts with empty totals; nothing left from an earlier run is written here.
        ResetBatchTotals();
        g.BatchOpen = 0;
        g.FileBatchCount = g.FileTxnCount = 0;
        g.FileNetTotal = "0";
        Str now;
        output = MsgText(452) + DateToKey(g.TodayText) + StrLeft(TimeToKey(now), 4) + "000" +
                 MsgText(501) + StrMid(entry, 17, 2) + StrLeft(entry, 6) + Blanks(167);
        return;
    }
    if (kind == kBatchFileTrailer) {
        const Str entry = SlotEntry(slot);
        std::int32_t close = -1;
        Str unused;
        BatchTotalsUpdate(fileNumber, close, recordCounter, trailerTemplate, unused);
        std::int32_t dayOfYear = 0, dayNumber = 0;
        DateToDayNumber(g.TodayText, dayOfYear, dayNumber);
        if (g.FileNetTotal.empty()) g.FileNetTotal = "0";
        Str t = Blanks(kBatchRecordLength);
        Put(t, 1, 3, "TFS");
        Put(t, 4, 6, Pad6(recordCounter));
        Put(t, 10, 4, StrZeroPadInt(g.FileBatchCount, 4));
        Put(t, 14, 6, fileDate);
        Put(t, 20, 3, StrZeroPadInt(dayOfYear, 3));
        Put(t, 23, 3, "000");
        Put(t, 26, 6, Pad6(g.FileTxnCount));
        Put(t, 32, 12, AmountOverpunch(g.FileNetTotal, 12));
        Put(t, 44, 10,
            StrLen(entry) > 33 ? StrMid(entry, 33, 10) : StrMid(trailerTemplate, 10, 10));
        Put(t, 54, 6, StrLeft(entry, 6));
        output = t;
        return;
    }

    // One transaction. It reads three characters of the slot's entry, as the entry stands now.
    const Str* entryText = StrStore5x12Element(2, slot);
    const std::string_view entryPart = entryText != nullptr && entryText->size() > 23
                                           ? std::string_view(*entryText).substr(23, 3)
                                           : std::string_view();
    char entryKept[3];
    const std::string_view entryCode(entryKept, entryPart.copy(entryKept, entryPart.size()));
    // Known values come from the caller's call, which gave them from the same state (a mail
    // order's addendum, the one output the response flag changes, is not among them).
    const bool useKnown = known && IndustryAddendumChangesNothing();
    if (useKnown) g.AddendumResponseFlag = 0;
    const IndustryValues* collected = useKnown ? nullptr : &CollectIndustryValues();
    const IndustryRefs iv =
        useKnown ? IndustryRefs{known[5], known[1], known[2], known[0], known[6]}
                 : IndustryRefs{collected->reference, collected->startDate, collected->endDate,
                                collected->dayCount, collected->rate};
    const AmountPlaces& places = AmountPlacesInForm();
    std::int32_t am2 = places.am2;
    if (am2 >= 0 && Field(am2 + 1).empty() && Field(am2 + 2).empty() && Field(am2 + 3).empty())
        am2 = -1;
    const std::int32_t am3 = places.am3, am5 = places.am5;

    bool newBatch = g.BatchOpen == 0;
    const Str& field0 = g.FieldValueArray[0];
    const std::size_t tildeAt = field0.find('~');
    const std::int32_t tilde = tildeAt == Str::npos ? 0 : static_cast<std::int32_t>(tildeAt) + 1;
    if (tilde > 0 && StrMid(field0, tilde + 5, 1) == "~") {
        Str selector = StrMid(field0, tilde, 6);
        if (selector != g.BatchSetFileName) {
            g.BatchSetFileName = selector;
            LoadSetFile(selector);
            newBatch = true;
        }
    }
    if (field0 == "NEW BATCH") {
        newBatch = true;
        batchNumber = StrZeroPadInt(StrValIntPlus(batchNumber, 1), 3);
    }
    if (newBatch) {
        std::int32_t close = -1;
        Str unused;
        BatchTotalsUpdate(fileNumber, close, recordCounter, trailerTemplate, unused);
        WriteBatchHeader(fileNumber, batchNumber, trailerTemplate, recordCounter, slot);
    }
    CountTransaction();

    // Built in the caller's text, which keeps its room from record to record, unless it is one
    // of the inputs.
    Str local;
    const bool outputIsInput = &output == &account || &output == &authCode ||
                               &output == &amount || &output == &secondAmount ||
                               &output == &batchNumber || &output == &trailerTemplate ||
                               &output == &fileDate;
    Str& d = outputIsInput ? local : output;
    d.assign(static_cast<std::size_t>(kBatchRecordLength), ' ');
    PutInRecord<1, 3>(d, "TAB");
    if (recordCounter >= 0 && recordCounter <= 999999) {  // Pad6, put from a buffer
        // Two halves of three digits, each divided by multiplying (exact below 1000).
        char digits[6];
        const auto counter = static_cast<std::uint32_t>(recordCounter);
        const std::uint32_t halves[2] = {counter / 1000, counter % 1000};
        for (std::size_t h = 0; h < 2; ++h) {
            const std::uint32_t hundreds = halves[h] * 41 >> 12;
            const std::uint32_t rest = halves[h] - hundreds * 100;
            const std::uint32_t tens = rest * 103 >> 10;
            digits[3 * h] = static_cast<char>('0' + hundreds);
            digits[3 * h + 1] = static_cast<char>('0' + tens);
            digits[3 * h + 2] = static_cast<char>('0' + rest - tens * 10);
        }
        PutInRecord<4, 6>(d, std::string_view(digits, 6));
    } else {
        PutInRecord<4, 6>(d, Pad6(recordCounter));
    }
    // Put over blanks, the account and the code need no padding of their own.
    PutInRecord<12, 22>(d, account);
    PutInRecord<34, 1>(d, "0");
    PutInRecord<35, 1>(d, IsCredit() ? "6" : "5");
    WriteZeroPadSigned(d.data() + 35, amount, 8);  // the record's room is whole: 36 to 43
    PutInRecord<44, 3>(d, entryCode);
    std::string_view code = g.TxnCodeNumber == 4 ? std::string_view("000000") : authCode;
    if (code.empty()) code = "999999";
    PutInRecord<55, 6>(d, code);
    {
        static Str key;  // keeps its room from record to record
        DateToKeyInto(g.ExtensionValue1, key);
        PutInRecord<61, 6>(d, key);
    }
    if (g.ExpiryFieldIndex >= 0) {
        // StrMid(yymm, 3, 2) + StrLeft(yymm, 2), put from a buffer.
        const std::string_view yymm = Field(g.ExpiryFieldIndex);
        if (yymm.size() >= 4) {  // an expiry: its four characters swapped in pairs
            const char mmyy[4] = {yymm[2], yymm[3], yymm[0], yymm[1]};
            PutInRecord<86, 4>(d, std::string_view(mmyy, 4));
        } else {
            const std::string_view mm = yymm.size() >= 3 ? yymm.substr(2, 2) : std::string_view();
            const std::string_view yy = yymm.substr(0, 2);
            char mmyy[4];
            mm.copy(mmyy, mm.size());
            yy.copy(mmyy + mm.size(), yy.size());
            PutInRecord<86, 4>(d, std::string_view(mmyy, mm.size() + yy.size()));
        }
    }
    PutInRecord<90, 21>(d, Setting(1));  // upper-cased with the whole detail below
    if (g.IndustryAirline == 0) {
        PutInRecord<110, 18>(d, Setting(5));
        PutInRecord<128, 2>(d, Setting(6));
    }
    if (g.IndustryAutoRental != 0) {
        PutInRecord<71, 9>(d, iv.reference);
        const Str cme = FieldByCode("CME", "");
        PutInRecord<130, 8>(d, StrZeroPadSigned(cme, 8));
        if (StrValInt(cme) != 0) PutInRecord<138, 1>(d, "A");
        PutInRecord<139, 8>(d, g.ExtensionValue6);
    } else {
        PlaceCommonIndustryFields(d, iv, am3, am5);
    }
    UpperInPlace(d);

    if (g.IndustryAirline != 0 || g.IndustryFoodOrBar != 0 || g.IndustryAutoRental != 0 ||
        am2 >= 0) {
        FilePrintCount(fileNumber, recordCounter, d);
        Str addendum = BuildAddendum(d, recordCounter, account, amount, secondAmount, am2);
        output = std::move(addendum);
        return;
    }
    if (&d != &output) output = std::move(d);
}

}  // namespace zov
