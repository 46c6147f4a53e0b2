#include "entry/entry_screen.h"

#include <algorithm>

#include "devices/pin_pad_link.h"
#include "entry/field_context.h"
#include "hostmsg/special_fields.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/record_helpers.h"
#include "record/screen_frame.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// The text centred in the line width, as the column where it starts.
std::int32_t CentredColumn(const Str& text) {
    return std::max<std::int32_t>(0, (EntryLineWidth() - StrLen(text)) / 2);
}

bool IsSeparatorTitle(const Str& title) { return title == Str(1, kFieldSeparator); }

}  // namespace

std::array<Str, 3> ScreenHeaderLines(const Str& title) {
    EngineGlobals& g = G();
    const bool boxChars = g.SystemKind < 0;
    const char horizontal = boxChars ? '\xC4' : '-';
    const char left = boxChars ? '\xDA' : '+', right = boxChars ? '\xBF' : '+';

    Str mark;
    if (g.TrainingMode == -1) mark = " " + MsgText(kMsgDemoMark);
    if (g.TrainingMode == 1) mark = " " + MsgText(kMsgTrainingMark);
    mark = g.NoWriteMode == 1 ? Str() : g.VersionLine + mark;
    if (StrLen(mark) % 2 != 0) mark += ' ';
    const std::int32_t side = std::max<std::int32_t>(0, (EntryLineWidth() - StrLen(mark)) / 2);

    std::array<Str, 3> lines;
    lines[0] = Str(1, left) + Str(side, horizontal) + mark + Str(side, horizontal) + Str(1, right);
    if (!IsSeparatorTitle(title)) {
        std::int32_t itemMode = 0;
        Str label = MenuItemText(itemMode, g.TxnCodeNumber, 0);
        if (g.MenuRunFlag == 0) {
            label = FormatSetting(1) + " - " + label;
            if (g.StationMode != 0) {
                const Str file = g.StationRequestDirectory + "VANDR" + g.StationId + "." +
                                 MsgText(kMsgStationFileExt);
                label += " " + MsgText(kMsgStationMark) + " " + StrMid(file, StrLen(file) - 6, 3);
            } else if (g.MasterMode != 0) {
                label += " " + MsgText(kMsgMasterMark);
            }
        }
        lines[1] = label;
        lines[2] = StrRTrim(title);
    }
    return lines;
}

void ScreenHeader(std::int32_t& row, const Str& title) {
    const EngineGlobals& g = G();
    if (g.EntryScreenFlag != 0 && g.TraceLevel % 2 == 0 && g.KeyboardField0Mode != 0)
        ScrSaveRestore(3);
    const std::array<Str, 3> lines = ScreenHeaderLines(title);
    DrawEntryLine(lines[0], 1, 0);
    DrawClock(EntryLineWidth() + g.ScreenLeftColumn - 7);
    DrawEntryLine(lines[1], 2, CentredColumn(lines[1]));
    DrawEntryLine(lines[2], 3, CentredColumn(lines[2]));
    row = 4;
}

void FieldStep(std::int32_t& flag, std::int32_t& direction, std::int32_t& takeAll, Str& text1,
               Str& text2, Str& text3, std::int32_t& clearedFlag, std::int32_t& keepEmpty) {
    EngineGlobals& g = G();
    if (g.FirstEntryField < g.CurrentField) g.CurrentField -= 1;
    if (g.CurrentProcessorCode != 'T') {
        const std::int32_t keepExpiry = 0;
        NextApplicableField(direction, takeAll, text1, text2, text3, clearedFlag, keepExpiry,
                            keepEmpty);
    }
    if (g.CurrentField >= 0 && g.CurrentField < 27)
        SetRecordField(flag, g.CurrentField, g.FieldValueArray[g.CurrentField]);
}

void InputReset(Str& text) {
    if (G().EntryScreenFlag != 0) {
        // At most as many keys as a script line can hold: a key source that never runs dry
        // must not hold the reset up.
        Str key;
        for (int n = 0; n < 4096; ++n) {
            KbdInkey(key, -1);
            if (key.empty()) break;
        }
    }
    text.clear();
    Str none;
    std::int32_t mode = 4;
    PinPadExchange(none, mode);
}

void DateSeparatorInsert(std::int32_t& mode, std::int32_t& position) {
    EngineGlobals& g = G();
    const std::int32_t f = g.CurrentField;
    if (f < 0 || f >= 21 || g.FieldTypes[f] != 2) return;
    const bool yearFirst = FormatSetting(30) == "2";
    const std::int32_t p = position;
    if (!(((p == 2 || p == 5) && !yearFirst) || ((p == 4 || p == 7) && yearFirst))) return;
    position += 1;
    Str& value = g.FieldValueArray[f];
    if (StrLen(value) < position) value += ' ';
    if (StrLen(value) < position) value.resize(position, ' ');
    value[position - 1] = '-';
    SetRecordField(mode, f, value);
}

void FleetAccountHook(Str& account, Str& track2) {
    const EngineGlobals& g = G();
    if (g.ProcessorLetter1 != 'Q' || g.CardTypeSlot != 4) return;
    std::int32_t mode = 6, n1 = 0, n2 = 0, n3 = 0, n4 = 0;
    Str t3, t4;
    HostSpecialFields(mode, n1, n2, n3, n4, account, track2, t3, t4);
}

}  // namespace zov
