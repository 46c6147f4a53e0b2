#include "record/screen_frame.h"

#include <algorithm>
#include <utility>

#include "record/answer_files.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

EntryScreenRecorder& Recorder() {
    static EntryScreenRecorder recorder;
    return recorder;
}

// The usable screen ends at row 24 on drive-letter systems, at 23 elsewhere.
std::int32_t ScreenEndRow() { return G().SystemKind < 0 ? 24 : 23; }

}  // namespace

void SetEntryScreenRecorder(EntryScreenRecorder recorder) { Recorder() = std::move(recorder); }

void DrawEntryLine(const Str& text, std::int32_t row, std::int32_t column) {
    if (Recorder()) Recorder()(text, row, column);
    Str shown = text;
    DrawFramedLine(G().ScreenColor1, shown, row, column);
}

void ShowEntryMessage(const Str& text, std::int32_t waitFlag, std::int32_t mode) {
    if (Recorder()) Recorder()(text, G().MessageRow, -1);
    ShowMessage(text, waitFlag, mode);
}

std::int32_t EntryLineWidth() {
    const std::int32_t screenMode = G().ScreenLeftColumn;
    return screenMode == 1 ? 80 : screenMode == 3 ? 74 : 64;
}

Str EntryFrameTitleLine(std::int32_t mode) {
    const EngineGlobals& g = G();
    const std::int32_t code = g.CurrentProcessorCode;
    Str title;
    if (code != '0' || mode < 0 || g.OptionsField9Flag != 0) title = MsgText(kMsgFrameTitle);
    if (mode >= 0) {
        if (g.OptionsField6Mode != 1 && g.OptionsField6Mode != 4)
            title = StrLTrim(title + " " + MsgText(kMsgFrameOptions));
        if ((g.PurchaseCardLevel3 != 0 || g.PurchaseCardMode != 1) && code >= '1' &&
            code <= '9' && g.MerchantField12Mode != -2) {
            title += " " + MsgText(g.HostModeFlag != 0 ? kMsgFrameHostMode : kMsgFrameOffline);
            std::int32_t empty = 0;
            FileMissingOrEmpty(g.InboundFileName, empty);
            if (empty == 0) title += " " + MsgText(kMsgFrameInbound);
        }
        title = StrLTrim(title + " " + MsgText(kMsgFrameHelp));
    }
    const Str setting = FormatSetting(15);
    if (StrLen(title) + StrLen(setting) < 55) title = StrRTrim(title + "  " + setting);
    if (StrLen(title) % 2 != 0) title += ' ';

    const bool boxChars = g.SystemKind < 0;
    const char horizontal = boxChars ? '\xC4' : '-';
    const char left = boxChars ? '\xDA' : '+', right = boxChars ? '\xBF' : '+';
    const std::int32_t side = std::max<std::int32_t>(0, (EntryLineWidth() - StrLen(title)) / 2);
    return Str(1, left) + Str(side, horizontal) + title + Str(side, horizontal) + Str(1, right);
}

Str EntryStatusLineText(std::int32_t pendingCount) {
    EngineGlobals& g = G();
    Str line;
    std::int32_t slot = g.CardTypeSlot, operation = kCounterCurrent;
    Str counter = SequenceCounter(line, slot, operation);
    if (g.CurrentProcessorCode == '0') {
        const Str table = StrStore5x12(4, slot);
        counter = StrMid(table, 38, 4) + StrMid(table, 36, 2) + StrRight("00" + StrLTrim(counter), 2);
    }
    Str status;
    if (g.PurchaseCardLevel3 != 0 && pendingCount > 0)
        status = MsgText(kMsgPendingLabel) + StrFromInt(pendingCount);
    else
        status = MsgText(kMsgCounterLabel) + " #" + counter;
    if (g.TraceLevel != 0) {
        status += " DEBUG";
        if (g.TraceLevel % 2 != 0) status += "/SCREEN";
        if (g.TraceLevel > 1) status += "/FILE";
    }
    return status;
}

void EntryScreenFrame(std::int32_t& firstRow, std::int32_t& mode, std::int32_t& row,
                      std::int32_t& column, std::int32_t& pendingCount) {
    const EngineGlobals& g = G();
    const std::int32_t code = g.CurrentProcessorCode;
    std::int32_t last = firstRow + (code > '9' ? 6 : 3);
    if ((code >= ':' && g.PurchaseCardLevel3 != 0) || g.EntryScreenLayoutFlag != 0) last = 24;
    last = std::max<std::int32_t>(last, 16);
    if (last + g.ScreenTopRow > ScreenEndRow()) last = ScreenEndRow() - g.ScreenTopRow;
    for (std::int32_t r = firstRow; r <= last; ++r) DrawEntryLine(Str(), r, 0);

    const std::int32_t frameMode = mode;
    DrawEntryLine(EntryFrameTitleLine(frameMode), firstRow, 0);
    row = firstRow;
    column = 0;
    if (frameMode < 0) return;

    const Str status = EntryStatusLineText(pendingCount);
    if (status.empty()) return;
    const std::int32_t statusRow = code >= 'A' ? 4 : 3;
    DrawEntryLine(status, statusRow, std::min<std::int32_t>(64 - StrLen(status), 30));
}

Str CardTypeDescriptionLine() {
    const EngineGlobals& g = G();
    Str first = StrStore3x2B(g.CardTypeSlot, 2, 0);
    const Str second = StrStore3x2B(g.CardTypeSlot, 2, 1);
    if (!second.empty() && second != first)
        first += "  " + MsgText(kMsgCardTypeJoin) + second;
    if (first.empty()) return {};
    return MsgText(kMsgCardTypeLine) + first;
}

void CardTypeLines(const Str& text) {
    EngineGlobals& g = G();
    ShowEntryMessage(text, -1, 0);
    g.MessageRow += 1;
    const Str line = CardTypeDescriptionLine();
    if (!line.empty()) ShowEntryMessage(line, 0, 0);
    g.MessageRow -= 1;
}

}  // namespace zov
