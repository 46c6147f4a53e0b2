#include "config/training_modes.h"

#include "record/field_values.h"
#include "runtime/engine_globals.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

Str ModeText(const EngineGlobals& g) {
    if (g.TrainingMode == -1) return "DEMO";
    if (g.TrainingMode == 1) return "TRAI";
    Str part = StrMid(g.SetBaseName, 4, 4);
    std::int32_t point = StrFindText(part, ".");
    return point ? StrLeft(part, point - 1) : part;
}

void CreateDataFile(EngineGlobals& g, char letter) {
    Str name = g.DataFileBase + letter + ".000";
    std::int32_t status = 0;
    FileCheckExists(name, status);
    if (status == 0) return;
    std::int32_t mode = kOpenAppend, number = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return;  // the file runtime keeps its own error state
    if (FileLof(number) == 0) {
        std::int32_t quote = -1;
        FilePrintLine(number, g.TodayText, quote);
    }
    FileClose(number);
}

}  // namespace

void SetDataFileNames() {
    EngineGlobals& g = G();
    g.DataFileBase = StrLeft(g.SetBaseName, 3) + ModeText(g);

    if (g.FileNameHold == 0) {
        if (g.TrainingMode != 0 && g.SwitchBPos == 0) {
            g.SavedInboundFileName = g.InboundFileName;
            g.SavedOutboundFileName = g.OutboundFileName;
            g.InboundFileName = g.DataFileBase + ".INB";
            g.OutboundFileName = g.DataFileBase + ".OTB";
        } else if (!g.SavedInboundFileName.empty()) {
            g.InboundFileName = g.SavedInboundFileName;
            g.OutboundFileName = g.SavedOutboundFileName;
        }
    }

    for (char letter : g.DataFileLetters)
        if (letter != ' ') CreateDataFile(g, letter);

    StoreFormatSetting(14, g.OutboundFileName);
    StoreFormatSetting(13, g.InboundFileName);
}

}  // namespace zov
