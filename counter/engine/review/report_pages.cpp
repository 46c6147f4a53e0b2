#include "review/report_pages.h"

#include "hostmsg/report_printer.h"
#include "record/field_values.h"
#include "record/screen_frame.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/printer.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kMsgDate = 10, kMsgTime = 11, kMsgExpiry = 13, kMsgCode = 14, kMsgCount = 15,
                       kMsgAccount = 16, kMsgTip = 17, kMsgAmount = 32, kMsgTotal = 50,
                       kMsgAmountHeading = 51, kMsgSummaryType = 64, kMsgSummaryCode = 65,
                       kMsgSales = 66, kMsgCredits = 67, kMsgNextPage = 73, kMsgHostLine = 76,
                       kMsgPage = 77, kMsgBatchDate = 78, kMsgKey = 86, kMsgInquiryAuth = 94,
                       kMsgInquiryRef = 95, kMsgReply = 100;
constexpr std::int32_t kScreenBottomRow = 24;
constexpr char kFormFeed = '\x0c';

// The header's own working line: a heading line still to be printed at the next forced block.
Str& PendingHeading() {
    static Str line;
    return line;
}

Str PadWith(Str text, std::int32_t width, char fill) {
    if (StrLen(text) < width) text.append(static_cast<std::size_t>(width - StrLen(text)), fill);
    return text;
}

void WriteAt(Str& target, std::int32_t column, const Str& text) {
    StrMidAssign(target, column, StrLen(text), text);
}

void PlaceRight(std::int32_t message, std::int32_t column, Str& target) {
    PlaceMessageRight(message, column, target);
}

Str AmountHeadingPiece() {
    Str piece(20, ' ');
    StrRSetText(piece, MsgText(kMsgAmountHeading).c_str());
    if (G().IndustryFoodOrBar != 0) {
        WriteAt(piece, 2, MsgText(kMsgTip));
        WriteAt(piece, 8, MsgText(kMsgTotal));
    } else {
        WriteAt(piece, 6, MsgText(kMsgTotal));
    }
    return piece;
}

// Waits for the next screen page; false after Esc.
bool NextScreenPage() {
    EngineGlobals& g = G();
    if (g.EntryScreenFlag == 0) return true;  // no one at the keyboard to turn the page
    const std::int32_t row = g.MessageRow, keyboard = g.EntryScreenFlag;
    g.MessageRow = kScreenBottomRow - g.ScreenTopRow;
    g.EntryScreenFlag = -1;
    ShowEntryMessage(MsgText(kMsgNextPage), 0, 0);
    Str key;
    KbdWaitKey(0, key, 1);
    g.EntryScreenFlag = keyboard;
    g.MessageRow = row;
    return key != "\x1b";
}

// The lines that open a block: the titles, the batch number and the host line of the slot.
void BlockLines(Str& title1, Str& batchNumberText, const Str& requestCode, std::int32_t& line,
                std::int32_t width, std::int32_t& abort) {
    if (!title1.empty()) PrintListingLine(title1, line, width, abort);
    if (!batchNumberText.empty()) PrintListingLine(batchNumberText, line, width, abort);
    const Str host = StrStore5x12(4, 6);
    if (!host.empty() && requestCode != "RG")
        PrintListingLine(MsgText(kMsgHostLine) + ":" + " " + host, line, width, abort);
}

void SummaryHeadings(std::int32_t width, std::int32_t settlementCode, std::int32_t amountColumns,
                     std::int32_t& line, std::int32_t& abort) {
    Str first = PadWith(MsgText(kMsgSummaryType), 19, '-');
    const bool wide = width >= 41 && amountColumns == 0;
    if (settlementCode != 0) first += "-- " + PadWith(MsgText(kMsgSummaryCode), 14, '-');
    if (amountColumns != 2 && settlementCode == 0)
        first += "  ---" + PadWith(MsgText(kMsgSales), 16, '-');
    if (wide) first += "  ---" + PadWith(MsgText(kMsgCredits), 16, '-');
    PrintListingLine(first, line, width, abort);
    Str second(18, ' ');
    StrRSetText(second, MsgText(kMsgCount).c_str());
    StrMidAssign(second, 3, 10, MsgText(kMsgCode));
    const Str piece = AmountHeadingPiece();
    second += piece;
    if (wide) second += piece;
    PrintListingLine(second, line, width, abort);
    PrintListingLine(Str(static_cast<std::size_t>(width > 0 ? width : 0), '-'), line, width, abort);
}

void ListingHeadings(std::int32_t width, std::int32_t noPendingList, std::int32_t inquiry,
                     std::int32_t monthReport, const Str& requestCode, std::int32_t& line,
                     std::int32_t& abort) {
    Str heading(static_cast<std::size_t>(width > 0 ? width : 0), ' ');
    WriteAt(heading, 1, "T " + MsgText(kMsgCode));
    if (requestCode != "RG") WriteAt(heading, 8, MsgText(kMsgAccount));
    PlaceRight(kMsgExpiry, 29, heading);
    PlaceRight(kMsgAmount, 38, heading);
    std::int32_t offset = 0;
    if (G().IndustryFoodOrBar != 0) {
        PlaceRight(kMsgTip, 44, heading);
        offset = 6;
    }
    if (inquiry != 0) {
        std::int32_t column = 40 + offset;
        constexpr std::int32_t kMessages[] = {kMsgCount, kMsgDate, kMsgInquiryAuth, kMsgInquiryRef,
                                              kMsgDate};
        constexpr std::int32_t kSteps[] = {9, 5, 7, 8, 5};
        for (std::size_t i = 0; i < 5; ++i) {
            WriteAt(heading, column, MsgText(kMessages[i]));
            column += kSteps[i];
        }
        offset += 14;
    }
    if (width >= 52 && noPendingList == 0) {
        PlaceRight(kMsgDate, offset + 44, heading);
        WriteAt(heading, offset + 46, MsgText(kMsgTime));
        WriteAt(heading, offset + 52, MsgText(kMsgKey));
        WriteAt(heading, offset + 60, MsgText(kMsgReply));
    }
    PrintListingLine(heading, line, width, abort);
    if (monthReport == 0)
        PrintListingLine(Str(static_cast<std::size_t>(width > 0 ? width : 0), '-'), line, width,
                         abort);
}

}  // namespace

void PrintListingLineInPlace(Str& text, std::int32_t& line, std::int32_t width,
                             std::int32_t& abort) {
    // A listing's lines are many: on a printer file they may gather before they go out.
    const PrinterLineHold hold;
    std::int32_t state = 0;
    PrintReportLine(text, 0, line, 0, width, state);
    if (G().ReportToPrinter != 0 && state == kLineOnPrinter) abort = kAbortListing;
}

void PrintListingLine(Str text, std::int32_t& line, std::int32_t width, std::int32_t& abort) {
    PrintListingLineInPlace(text, line, width, abort);
}

void ReportPageHeader(std::int32_t& pageLength, std::int32_t& line, std::int32_t& width,
                      std::int32_t& abort, std::int32_t& pageStarted, Str& title1,
                      Str& batchNumberText, std::int32_t& /*columnFlag*/, std::int32_t& page,
                      Str& title2, std::int32_t& force, std::int32_t& noPendingList,
                      std::int32_t& inquiry, std::int32_t& monthReport, Str& requestCode,
                      Str& /*sectionLetter*/, std::int32_t& summaryForm,
                      std::int32_t& settlementCode, std::int32_t& amountColumns, Str& batchDate,
                      std::int32_t& /*lastFlag*/) {
    EngineGlobals& g = G();
    if (!PageHeaderDue(pageLength, line, pageStarted, force)) return;
    const bool full = pageLength <= line + 3 || pageStarted == 0;
    force = 0;
    const std::int32_t drawing = g.DrawingFlag;
    g.DrawingFlag = 16 - g.ScreenTopRow;
    Str& pending = PendingHeading();

    if (!full) {
        if (!StrRTrim(pending).empty()) PrintListingLine(pending, line, width, abort);
        BlockLines(title1, batchNumberText, requestCode, line, width, abort);
    } else {
        if (g.ReportToPrinter == 0) {
            if (pageStarted != 0 && !NextScreenPage()) abort = kAbortListing;
        } else if (pageStarted != 0) {
            const PrinterLineHold hold;
            std::int32_t mode = -1, status = 0;
            PrinterOutput(mode, Str(1, kFormFeed), status);
            if (status != 0) abort = kAbortListing;
        }
        if (abort == 0) {
            ++page;
            pageStarted = -1;
            line = 1;
            const Str title = MsgText(kMsgBatchDate) + ":" + StrLeft(batchDate, 10) + " " +
                              MsgText(kMsgDate) + ":" + g.TodayText + " " + MsgText(kMsgTime) +
                              ":" + RtTimeText() + Str(20, ' ') + MsgText(kMsgPage) + ":" +
                              StrFromInt(page);
            PrintListingLine(title, line, width, abort);
            PrintListingLine(FormatSetting(1) + " " + title2, line, width, abort);
            BlockLines(title1, batchNumberText, requestCode, line, width, abort);
        }
    }
    if (abort == 0) {
        if (summaryForm != 0)
            SummaryHeadings(width, settlementCode, amountColumns, line, abort);
        else
            ListingHeadings(width, noPendingList, inquiry, monthReport, requestCode, line, abort);
    }
    pending.clear();
    g.DrawingFlag = drawing;
    // Each page's lines reach the file by its heading.
    if (!PrinterHeldLinesOut()) abort = kAbortListing;
}

void PlaceMessageRight(std::int32_t& messageNumber, std::int32_t& column, Str& target) {
    const Str text = MsgText(messageNumber);
    StrMidAssign(target, column - StrLen(text), StrLen(text), text);
}

void FlushReportLine(std::int32_t& /*unused*/, Str& pending, std::int32_t& line,
                     std::int32_t& width, std::int32_t& abort, std::int32_t& flag,
                     std::int32_t& out) {
    if (!StrRTrim(pending).empty()) PrintListingLine(pending, line, width, abort);
    pending.assign(static_cast<std::size_t>(width > 0 ? width : 0), ' ');
    out = flag == 0 ? 10 : 1;
}

}  // namespace zov
