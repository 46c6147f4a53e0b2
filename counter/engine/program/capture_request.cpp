#include "program/capture_request.h"

#include <cstdio>

#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/record_line.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

Str CounterText(std::int32_t counter) { return StrLTrim(StrFromInt(counter)); }

}  // namespace

void WriteCrqLine(Str& outputFileName, Str& amount, std::int32_t& counter) {
    auto& g = G();
    const Str expiry = FieldAt(g.ExpiryFieldIndex);
    Str additional = FieldAt(g.AmountFieldIndex + 1);

    // Entry text: "4" swiped (the track follows the expiry date), "2" keyed with additional
    // data, "0" keyed without.
    Str entry;
    Str track = StrMidFrom(expiry, 5);
    if (!track.empty()) {
        std::int32_t p = 0;
        if (StrFindText(track, "^") > 0) {
            track = StrMidFrom(track, StrFindText(track, "^") + 1);
            p = StrFindText(track, "^");
        } else {
            p = StrFindText(track, "=");
        }
        if (p != 0) additional = StrMidFrom(track, p + 4);
        entry = "4";
    } else if (additional.empty()) {
        entry = "0";
        additional = StrRepeatChar(9, "0");
    } else {
        if (StrLen(additional) == 4) additional = "0000S" + additional;
        entry = "2";
    }

    g.ExtensionValue3 = StrRepeatChar(9, " ");
    StrMidAssign(g.ExtensionValue3, 1, 9, additional);
    g.ExtensionValue3Length = 9;

    Str flag = "5";
    if (g.RoleFieldIndexA != -1 && g.RoleFieldIndexB != -1 &&
        (!FieldAt(g.RoleFieldIndexA).empty() || !FieldAt(g.RoleFieldIndexB).empty())) {
        g.ExtensionValue3 =
            StrLeft(g.ExtensionValue3, g.ExtensionValue3Length) + StrRepeatChar(30, " ");
        g.ExtensionValue3Length = 39;
        flag = StrSignOfAmount(amount) == 0 ? "2" : "1";
        StrMidAssign(g.ExtensionValue3, 10, 10,
                     StrLeft("Z" + FieldAt(g.RoleFieldIndexB) + StrRepeatChar(9, "0"), 10));
        StrMidAssign(g.ExtensionValue3, 20, 20, FieldAt(g.RoleFieldIndexA));
    }

    Str line = "CRQ" + StrRepeatChar(8, " ") + "/00" + flag + StrMid(StrStore5x12(4, 3), 3, 10) +
               "/" + entry + "6" + g.CardTypeCode + FieldAt(g.AccountFieldIndex) + "/" +
               StrLeft(expiry, 4) + StrLeft(g.ExtensionValue3, g.ExtensionValue3Length) + "/" +
               StrZeroPadSigned(amount, 8) + StrMid(StrStore5x12(2, 3), 24, 3);

    Str reference = StrRTrim(g.FieldValueArray[0]);
    if (reference.empty()) reference = CounterText(counter);
    const bool nineForm = g.ProcessorLetter1 == '9';
    const Str reference2 = nineForm ? reference : StrLeft(expiry, 4) + reference;
    StrMidAssign(line, 4, 8, reference2);

    if (nineForm) {
        line = StrRepeatChar(9, " ") + line;
        Str prefix = StrRTrim(g.FieldValueArray[1]);
        if (prefix.empty()) prefix = CounterText(counter);
        g.FieldValueArray[1] = prefix;
        StrMidAssign(line, 1, 9, prefix);
    }
    line = StrUpper(line);

    AppendRecordToFile(outputFileName);

    Str name = "-501";
    std::int32_t mode = kOpenAppend, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    if (status == 0) {
        std::int32_t plain = 0;
        FilePrintLine(number, line, plain);
        FileClose(number);
    }
    g.ExtensionValue3.clear();
}

}  // namespace zov
