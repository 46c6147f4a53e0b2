// The lines of a listed record: its detail line with its tip, date and reply lines, its optional
// fields, its item rows and the "O" section's line.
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
#include "review/report_pages.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov::listing {

namespace {

// The reply column of a detail line.
Str ReplyColumn(const RecordFacts& r) {
    EngineGlobals& g = G();
    const std::string_view reply = StrLeftView(g.ExtensionValue3, g.ExtensionValue3Length);
    if (reply.size() == 10 && reply.find_first_not_of(' ') == Str::npos) return Str(reply);
    Str text(reply);
    const std::size_t replySize = reply.size();  // the view goes with the reply it is in
    const Str stored = g.ExtensionValue3;
    const std::int32_t storedLength = g.ExtensionValue3Length;
    std::int32_t resultClass = -2;
    if (g.ReceiptStyle != 2) {
        // Runs of records with the same reply are answered from the memo, which is keyed on
        // everything the interpretation reads. A reply unlike the one before is interpreted
        // straight away: it would rarely be in the memo, and taking its key costs more than
        // the memo saves.
        static ReplyInterpretMemo memo;
        static Str replyBefore;
        Str extra;
        if (g.ExtensionValue3 == replyBefore) {
            InterpretHostResponse(text, resultClass, extra, memo);
        } else {
            replyBefore = g.ExtensionValue3;
            InterpretHostResponse(text, resultClass, extra);
        }
    }
    // The interpretation rarely changes the reply: it is put back only when it did.
    if (g.ExtensionValue3 != stored) g.ExtensionValue3 = stored;
    g.ExtensionValue3Length = storedLength;
    if (r.status == 'D' || r.status == 'R') return MsgText(kMsgDeclinedReply);
    if (r.approved && replySize < 20) {
        if (r.status == 'V') return MsgText(kMsgVoiceApproval);
        if (g.FormKind != 0 && g.FormKind != 6) {
            AvsResultText(text);
            if (text.size() >= 19) return text;
            // "OK: " and the text, spelt in a buffer: a text made once costs less than an insert.
            char shown[4 + 19];
            std::memcpy(shown, "OK: ", 4);
            Str::traits_type::copy(shown + 4, text.data(), text.size());
            return Str(shown, 4 + text.size());
        }
    }
    // Trimmed of blanks, tabs and line ends at both ends, in place.
    const auto trimmed = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
    std::size_t end = text.size();
    while (end > 0 && trimmed(text[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && trimmed(text[begin])) ++begin;
    text.resize(end);
    text.erase(0, begin);
    for (const char* piece : {"  ", "--", " -", "- "})
        for (std::size_t at = 0; (at = text.find(piece)) != Str::npos;) text.erase(at + 1, 1);
    while (text.size() > 1 && text.back() == '-') text.pop_back();
    return text;
}

}  // namespace

void PrintLine(ListingScan& s, Str text) {
    PrintListingLine(std::move(text), s.line, s.width, s.abort);
}

namespace {

Str BlankLine(const ListingScan& s) { return Str(static_cast<std::size_t>(s.width + 1), ' '); }

// line = size blanks: a line of the width it had is blanked where it lies.
void BlankInPlace(Str& line, std::size_t size) {
    if (line.size() == size)
        std::fill(line.begin(), line.end(), ' ');
    else
        line.assign(size, ' ');
}

}  // namespace

namespace {

// The line printed and made blanks again, in the room it had.
void PrintAndBlank(ListingScan& s, Str& line) {
    PrintListingLineInPlace(line, s.line, s.width, s.abort);
    BlankInPlace(line, static_cast<std::size_t>(s.width + 1));
}

}  // namespace

// The detail line of a listed record, with its tip, date and reply lines.
void DetailLine(ListingScan& s, const RecordFacts& r) {
    EngineGlobals& g = G();
    const std::int32_t width = s.width;
    std::int32_t k = g.IndustryFoodOrBar != 0 ? 7 : 0;
    const char initial = MenuItemInitial(g.FormMenu, g.FormItem);
    const Str& field = g.FieldValueArray[6];
    // Kept between records: each line is built and printed in the same room.
    static Str line;
    BlankInPlace(line, static_cast<std::size_t>(width) + 1);
    line[0] = !s.fcRequest ? initial : field.empty() ? ' ' : field[0];
    if (g.CardTypeName == g.StrStore5x12Tables[0][2])
        WriteAt(line, 3, "NS");
    else
        WriteAt(line, 3, StrLeftView(g.CardTypeName, 4));
    const std::int32_t account = FieldIndexOk(g.AccountFieldIndex);
    const std::int32_t amountIndex = FieldIndexOk(g.AmountFieldIndex);
    if (account >= 0) {
        // A blank, the masked number, blanks to 17 characters, ending at column 23: written
        // where it goes, as far as the line reaches (nothing when it would start before it).
        const Str& number = g.FieldValueArray[static_cast<std::size_t>(account)];
        std::int32_t w = StrLen(number) + 1;
        if (w < 17) w = 17;
        if (const std::int32_t column = 24 - w;
            column >= 1 && static_cast<std::size_t>(column) <= line.size()) {
            const std::size_t at = static_cast<std::size_t>(column) - 1,
                              room = std::min(static_cast<std::size_t>(w), line.size() - at);
            char* out = line.data() + at;
            std::fill_n(out, room, ' ');
            if (const std::size_t digits = room - 1; digits >= number.size()) {
                Str::traits_type::copy(out + 1, number.data(), number.size());
                MaskDigits(out + 1, number.size());
            } else {  // cut by the line's end: masked whole first, as its last four decide
                Str::traits_type::copy(out + 1, MaskedAccount(number).data(), digits);
            }
        }
    } else {
        Str fields;
        const std::int32_t last = amountIndex >= 0 ? amountIndex : g.FormFieldTotal;
        for (std::int32_t i = g.FormKindG != 0 ? 2 : 1; i < last && i <= 20; ++i)
            fields += g.FieldValueArray[static_cast<std::size_t>(i)] + " ";
        WriteAt(line, 3, StrLeft(fields, 26));
    }
    Str holder;
    const std::int32_t expiry = FieldIndexOk(g.ExpiryFieldIndex);
    if (expiry >= 0) {
        // Read in place: the expiry, then the holder's name after an "A" in the fifth place or
        // after a "^", up to the next "^".
        std::string_view text = g.FieldValueArray[static_cast<std::size_t>(expiry)];
        if (g.FormKindD != 0) {
            const std::size_t eq = text.find('=');
            if (eq != std::string_view::npos) text.remove_prefix(eq + 1);
        }
        WriteAt(line, 25, text.substr(0, 4));
        if (text.size() < 5) WriteAt(line, 29, "*");
        std::size_t from = std::string_view::npos;
        if (text.size() >= 5 && (text[4] == 'A' || text[4] == 'a'))
            from = 5;
        else if (const std::size_t caret = text.find('^'); caret != std::string_view::npos)
            from = caret + 1;
        if (from != std::string_view::npos) {
            std::string_view name = from < text.size() ? text.substr(from) : std::string_view();
            name = name.substr(0, name.find('^'));
            holder.assign(name.data(), name.size());
        }
    }
    // The tip has its column only when the date moves right for it; else it would cover the date.
    if (r.tipIndex != -1 && k != 0)
        WriteAt(line, 38, ReportAmountLine(CentsText(r.tipCents), kMsgTipAmount));
    if (amountIndex >= 0) {
        static Str shown;  // kept between records, as the line is
        ReportAmountLineInto(shown, LastOfCents(r, 8), kMsgDetailAmount);
        WriteAt(
            line, 30,
            std::string_view(shown).substr(shown.size() - std::min<std::size_t>(shown.size(), 8)));
    } else if (g.FormKind == 6) {
        WriteAt(line, 10, StrLeft(g.FieldValueArray[1], 6));
        WriteAt(line, 17, StrLeft(g.FieldValueArray[2], 6));
        const Str amount = ReportAmountLine(g.FieldValueArray[0], kMsgGroupAmount);
        WriteAt(line, 38 - StrLen(amount), amount);
    }
    if (width <= 45 && r.tipIndex != -1) {
        PrintAndBlank(s, line);
        WriteAt(
            line, 26,
            StrLeft("TIP:" + StrRight(ReportAmountLine(CentsText(r.tipCents), kMsgDetailAmount), 9),
                    13));
        k = -25;
    }
    if (s.inquiry) {
        const std::int32_t a = amountIndex + (s.letter == "F" ? 4 : 3);
        auto field = [&g](std::int32_t i) {
            return i >= 0 && i <= 20 ? g.FieldValueArray[static_cast<std::size_t>(i)] : Str();
        };
        WriteAt(line, 42 + k, Str(38, ' '));
        WriteAt(line, 42 + k, field(a));
        WriteAt(line, 46 + k, StrLeft(field(a + 1), 10));
        WriteAt(line, 57 + k, StrLeft(field(a + 2), 3));
        WriteAt(line, 62 + k, StrLeft(field(a + 3), 3));
        WriteAt(line, 68 + k, StrLeft(field(a + 4), 10));
        PrintListingLineInPlace(line, s.line, s.width, s.abort);
        return;
    }
    if (width < 51) {
        PrintAndBlank(s, line);
        k = -25;
    }
    std::string_view date = g.ExtensionValue1;
    if (const Str& order = g.FormatSettings[30]; order.size() == 1 && order[0] == '2')
        date = date.size() >= 6 ? date.substr(5) : std::string_view();
    WriteAt(line, 39 + k, date.substr(0, 5));
    WriteAt(line, 45 + k, StrLeftView(g.ExtensionValue2, 5));
    // A two-letter request is in that list exactly when the scan keeps no pending list.
    const bool keyColumn =
        s.request.size() == 2 && s.request.find(' ') == Str::npos
            ? s.noPendingList
            : s.request.empty() || StrFindInText("SX Bd Br BR IR Fc LR MR", s.request) == 0;
    if (keyColumn) WriteAt(line, 51 + k, StrLeftView(g.ExtensionValue6, 6));
    if (width < 51) PrintAndBlank(s, line);
    const Str reply = ReplyColumn(r);
    std::string_view rest = reply;
    std::int32_t column = width < 51 ? width - 21 : width - 21 + k;
    while (!rest.empty()) {
        const std::int32_t room = width - column + 1;
        if (room <= 0) break;
        const auto fits = static_cast<std::size_t>(room);
        WriteAt(line, column, rest.substr(0, fits));
        rest = fits >= rest.size() ? std::string_view() : rest.substr(fits);
        if (rest.empty()) break;
        PrintAndBlank(s, line);
        column = width - 21;
    }
    if (holder.empty()) {
        PrintListingLineInPlace(line, s.line, s.width, s.abort);
    } else {
        PrintAndBlank(s, line);
        WriteAt(line, s.monthReport ? 1 : 10, " " + holder);
        PrintListingLineInPlace(line, s.line, s.width, s.abort);
    }
}

// The optional fields of the record's request type after its detail line, as many items on a
// line as fit; a line of empty values is dropped.
void OptionalFields(ListingScan& s, const RecordFacts& r) {
    EngineGlobals& g = G();
    if (g.FirstOptionalFieldIndex == -1 ||
        (!r.recordCode.empty() && StrFindInText("STx", r.recordCode) > 0))
        return;
    const std::int32_t width = s.width, start = s.monthReport ? 1 : 10;
    Str line;  // blanks once the first item is written
    std::int32_t column = start;
    bool anyValue = false;
    auto flush = [&] {
        if (anyValue) PrintLine(s, std::move(line));
        line.clear();
        column = start;
        anyValue = false;
    };
    for (std::int32_t i = std::max(g.FirstOptionalFieldIndex, 0); i < g.DrawingFlag && i <= 20;
         ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (i == g.ResponseFieldIndex || i == r.tipIndex || g.FieldTypes[at] == kFieldTypeLabel)
            continue;
        if (!(i > g.AmountFieldIndex || StrUpper(StrLeft(g.FieldCodes[at][0], 2)) == "CM" ||
              r.recordCode[0] == 'P'))
            continue;
        Str prompt = g.FieldLabels[at];
        prompt.resize(static_cast<std::size_t>(width <= 50 ? 15 : 25), ' ');
        prompt += ": ";
        const Str& raw = g.FieldValueArray[at];
        Str value = i == g.AccountFieldIndex || LooksLikeCardNumber(raw) ? MaskedAccount(raw) : raw;
        const std::int32_t type = g.FieldTypes[at], length = g.FieldMaxLengths[at];
        const bool amount = type == 15 || type == 5;
        if (amount) {
            Str right(12, ' ');
            StrRSetText(right, value.c_str());
            value = right;
        }
        std::int32_t w = StrLen(prompt) + length;
        if (w < 25) w = 25;
        if (amount) w += 12 - length;
        if (g.SignatureLinesOff != 0) w = 99;
        if (column + w + 2 > width && column != start) flush();
        if (line.empty()) line = BlankLine(s);
        WriteAt(line, column, prompt + value);
        anyValue = anyValue || !StrRTrim(raw).empty();
        column += w + 2;
    }
    flush();
}

// One item row of the record's optional fields under the transaction it belongs to: the heading
// row of prompts when it is due, then the values. Outside month reports a row ends after the
// field that takes it past column 47 and its fields move six columns right for the item column.
void ItemRow(ListingScan& s) {
    EngineGlobals& g = G();
    const std::int32_t start = s.monthReport ? 1 : 10;
    if (s.line > s.pageLength) {
        std::int32_t column = 0, summary = 0, settlement = s.settlementCode ? -1 : 0,
                     noPending = s.noPendingList ? -1 : 0, inquiry = s.inquiry ? -1 : 0,
                     month = s.monthReport ? -1 : 0, last = 0;
        ReportPageHeader(s.pageLength, s.line, s.width, s.abort, s.pageStarted, s.heading, s.title1,
                         column, s.page, s.title2, s.force, noPending, inquiry, month, s.request,
                         s.letter, summary, settlement, s.amountColumns, s.batchDate, last);
        if (s.abort != 0) return;
        s.itemHeadingDue = true;
    }
    auto layout = [&](bool heading) {
        Str line = BlankLine(s);
        std::int32_t column = start;
        const std::int32_t shift = s.monthReport ? 0 : 6;
        for (std::int32_t i = std::max(g.FirstOptionalFieldIndex, 0); i < g.DrawingFlag && i <= 20;
             ++i) {
            const auto at = static_cast<std::size_t>(i);
            std::int32_t width = std::max(g.FieldMaxLengths[at], 0);
            if (s.letter != "U" && i != 0 && width > 12) width = 12;
            const Str& raw = heading ? g.FieldLabels[at] : g.FieldValueArray[at];
            const Str value = !heading && (i == g.AccountFieldIndex || LooksLikeCardNumber(raw))
                                  ? MaskedAccount(raw)
                                  : raw;
            Str cell(static_cast<std::size_t>(width), ' ');
            StrRSetText(cell, StrLeft(value, width).c_str());
            WriteAt(line, column + shift, cell);
            column += width + 1;
            // The row ends after the field that passes its last column.
            if (!s.monthReport && column > 47) break;
            if (s.monthReport && s.letter == "Z" && column > 77) break;
        }
        if (!s.monthReport) {
            Str item(5, ' ');
            StrRSetText(item, heading ? "ITEM#" : StrFromIntPlain(s.itemNumberInList).c_str());
            WriteAt(line, 10, item);
        }
        PrintLine(s, line);
    };
    if (s.itemHeadingDue) {
        layout(true);
        if (s.monthReport) PrintLine(s, Str(static_cast<std::size_t>(s.width), '-'));
        s.itemHeadingDue = false;
    }
    ++s.itemNumberInList;
    layout(false);
}

// The "O" section's line: every field and the reply, wrapped at the width.
void OtherLine(ListingScan& s) {
    EngineGlobals& g = G();
    Str pending;
    const std::int32_t last = g.FormKindD != 0 ? std::min<std::int32_t>(g.FormFieldTotal, 18) : 18;
    std::int32_t unused = 0, flag = 0, out = 0;
    auto add = [&](const Str& value) {
        if (StrLen(pending) + 1 + StrLen(value) > s.width && !StrRTrim(pending).empty()) {
            FlushReportLine(unused, pending, s.line, s.width, s.abort, flag, out);
            pending = "  ";
        }
        pending += " " + value;
    };
    for (std::int32_t i = 0; i < last; ++i) {
        const Str& value = g.FieldValueArray[static_cast<std::size_t>(i)];
        add(i == g.AccountFieldIndex || LooksLikeCardNumber(value) ? MaskedAccount(value) : value);
    }
    add(g.ExtensionValue3);
    FlushReportLine(unused, pending, s.line, s.width, s.abort, flag, out);
}

}  // namespace zov::listing
