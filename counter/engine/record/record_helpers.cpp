#include "record/record_helpers.h"

#include "record/card_tracks.h"
#include "record/record_line.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {

void WriteRecordWholeAmount(std::int32_t& fileNumber) {
    EngineGlobals& g = G();
    const std::int32_t index = g.AmountFieldIndex;
    if (index < 0 || index >= static_cast<std::int32_t>(g.FieldValueArray.size())) return;
    Str& field = g.FieldValueArray[static_cast<std::size_t>(index)];
    const Str kept = field;
    field = StrFromInt(g.RecordWholeAmount) + ".00";
    std::int32_t number = fileNumber, extension = 0, scramble = 0;
    WriteRecord(number, extension, scramble);
    field = kept;
}

void CreateEmptyFile(const Str& name) {
    Str path = name;
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(path, mode, number, status);
    if (status == 0) FileClose(number);
}

Str AmountAbs(const Str& amount) {
    if (StrSignOfAmount(amount) < 0) return StrMulInt(amount, "-1");
    return amount;
}

void SetRecordField(const std::int32_t& mode, const std::int32_t& index, const Str& value) {
    EngineGlobals& g = G();
    if (!ValidField(index)) return;
    g.FieldValueArray[index] = value;
    if (g.EntryScreenFlag == 0) return;
    const char fill = g.ScreenFillChar1 > 0 ? static_cast<char>(g.ScreenFillChar1) : ' ';
    Str shown = StrLeft(value + Str(40, fill), g.FieldMaxLengths[index]);
    if (index == g.ExpiryFieldIndex && mode == 0 && g.DateOrder < 0)
        shown = StrMid(shown, 3, 2) + StrLeft(shown, 2);
    ScrPrintAt(shown, g.FieldRows[index] + g.ScreenTopRow, 1, g.ScreenColor1);
}

void SetTxnDateTime() {
    EngineGlobals& g = G();
    g.ExtensionValue1 = g.TodayText;
    g.ExtensionValue2 = RtTimeText();
}

void SplitExpiryTrack(Str& track, Str& account, Str& expiry) {
    EngineGlobals& g = G();
    track.clear();
    account.clear();
    expiry.clear();
    const std::int32_t e = g.ExpiryFieldIndex;
    if (!ValidField(e) || StrLen(g.FieldValueArray[e]) <= 4) return;
    track = StrMidFrom(g.FieldValueArray[e], 5);
    ParseCardTrack(track, account, expiry);
    g.FieldValueArray[e] = StrLeft(g.FieldValueArray[e], 4) + track;
}

}  // namespace zov
