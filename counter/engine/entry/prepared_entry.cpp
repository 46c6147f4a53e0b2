#include "entry/prepared_entry.h"

#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// The prepared file of the name in the data directory, else in the program directory; "" when
// neither exists.
Str FindPrepared(const Str& name) {
    auto& g = G();
    const Str stem = MsgText(kMsgPreparedStem);
    for (const Str* directory : {&g.DataDirectory, &g.ProgramDirectory}) {
        const Str path = *directory + stem + name;
        if (FileExists(path)) return path;
    }
    return Str();
}

void ChooseFile(Str& text) {
    Str name = StrMidFrom(text, 2);
    Str chosen;
    for (std::int32_t attempt = 1; attempt <= 3; ++attempt) {
        if (attempt == 2) name = StrLeft(name, 2) + "XX";
        if (attempt == 3) name = StrLeft(name, 2) + ".DEM";
        chosen = FindPrepared(name);
        if (!chosen.empty()) break;
    }
    G().PreparedEntryFile = chosen;
    text = name;
}

// Line PreparedEntryLine + 1 of the file; a file that ends with it starts over next time.
void TakeLine(const Str& fileName, Str& text) {
    auto& g = G();
    text.clear();
    if (fileName.empty()) return;
    Str name = fileName;
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return;
    std::int32_t atEnd = 0;
    for (std::int32_t n = 0; n <= g.PreparedEntryLine; ++n) {
        atEnd = 1;
        FileReadItem(number, text, atEnd);
    }
    g.PreparedEntryLine = atEnd != 0 ? 0 : g.PreparedEntryLine + 1;
    FileClose(number);
}

}  // namespace

void TestEntryLine(Str& text, Str& key) {
    auto& g = G();
    if (StrLeft(text, 1) == "~") {
        ChooseFile(text);
        return;
    }
    const bool fixed = key == Str(1, kKeyPreparedFixed);
    TakeLine(fixed ? g.ProgramDirectory + MsgText(kMsgPreparedStem) + ".LIC" : g.PreparedEntryFile,
             text);
    if (text.empty()) text = MsgText(fixed ? kMsgPreparedFixedNone : kMsgPreparedChosenNone);
}

}  // namespace zov
