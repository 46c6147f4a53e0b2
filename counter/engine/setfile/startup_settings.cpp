#include "setfile/startup_settings.h"

#include <cstdio>

#include "config/entry_form.h"
#include "config/set_file_options.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "review/batch_listing.h"
#include "runtime/fatal.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

void SetConstantTexts(EngineGlobals& g) {
    g.FieldSeparatorText = kFieldSeparatorText;
    g.ExtensionSep = ".";
    g.BarText = "|";
    g.TildeText = "~";
    g.CommaText = ",";
    g.SpaceText = " ";
    g.PointZeros = ".000";
    g.CarriageReturn = "\r";
    g.ColonText = ":";
}

// The whole-number state of a switch: 0 absent, -1 present without a value, 1 with one.
std::int32_t SwitchState(char letter) {
    if (SwitchPos(letter) == 0) return 0;
    Str value;
    SwitchArgument(value, letter);
    return value.empty() ? -1 : 1;
}

// The value of a switch, or the default when the switch is absent.
Str SwitchValue(char letter, const Str& defaultValue) {
    Str value = defaultValue;
    SwitchArgument(value, letter);
    return value;
}

void WriteConsoleLine(const Str& text) {
    std::printf("%s%s\n", text.c_str(), G().CarriageReturn.c_str());
    std::fflush(stdout);
}

// The first line of a file, the reader closed again.
Str FirstLine(Str name) {
    Str line, none;
    std::int32_t status = 0;
    FileReadNextLine(name, status, line);
    FileReadNextLine(none, status, none);
    return line;
}

[[noreturn]] void EndEngine() {
    RtFatalError(0);
    throw EngineFatalEnd{0};  // code 0 always ends; this only satisfies the compiler
}

void ShowOptionText(EngineGlobals& g) {
    Str name = g.SetBasePath + "OPT";
    for (;;) {
        Str line;
        std::int32_t status = 0;
        FileReadNextLine(name, status, line);
        if (!line.empty()) WriteConsoleLine(line);
        if (status == -1) break;
    }
    EndEngine();
}

void TerminalControlString(EngineGlobals& g) {
    if (g.SystemKind < 0) return;
    Str name = SwitchValue('T', g.SetBaseName + "TER");
    ExpandMessageText(name, 0, kDirProgram);
    Str line = FirstLine(name);
    Str control;
    for (std::int32_t at = 1; at <= StrLen(line); at += 3)
        control += static_cast<char>(StrValInt("&H0" + StrMid(line, at, 2)));
    StoreFormatSetting(16, control);
}

std::int32_t TraceLevelOf() {
    if (SwitchPos('X') == 0) return 0;
    Str value;
    SwitchArgument(value, 'X');
    if (value.empty()) return 1;
    switch (StrUpper(value)[0]) {
        case 'Y': return 3;
        case 'Z': return 7;
        case 'W': return 11;
        default: return 2;
    }
}

// Opens the keystroke file of switch Y (played) or Z (recorded); false when it cannot be opened.
bool OpenKeystrokeFile(EngineGlobals& g) {
    g.KeystrokeReplay = SwitchPos('Y');
    g.KeystrokeFile = 0;
    char letter = 'Y';
    if (g.KeystrokeReplay == 0) {
        if (SwitchPos('Z') == 0) return true;
        letter = 'Z';
    }
    Str name = SwitchValue(letter, g.SetBaseName + MsgText(533));
    if (!name.empty() && name[0] == '.') name = g.SetBaseName + name.substr(1);
    std::int32_t mode = letter == 'Y' ? kOpenReadBinary : kOpenAppend;
    std::int32_t number = kKeyScriptFileNumber, status = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return false;
    g.KeystrokeFile = kKeyScriptFileNumber;
    return true;
}

// Station and master directories; result -1 when a directory cannot be made sure of.
void MultiUserDirectories(EngineGlobals& g, std::int32_t& result, Str& stationId, Str& scratch) {
    const std::int32_t sPos = SwitchPos('S');
    const std::int32_t mPos = SwitchPos('M');
    if (sPos == 0 && mPos == 0) return;

    Str typed;
    RtCommandText(typed);
    std::int32_t start = 0;
    if (sPos != 0) {
        Str id = StrLTrim(StrMid(g.CommandText, sPos + 2, 3));
        if (StrLen(id) != 3 || StrFindText(id, " ") != 0 || StrValInt(id) < 0) {
            WriteConsoleLine(MsgText(148));
            EndEngine();
        }
        stationId = id;
        g.StationMode = -1;
        start = sPos + 5;
    } else {
        g.MasterMode = -1;
        g.InboundFileName.clear();
        start = mPos + 2;
    }

    Str text = StrRTrim(StrLTrim(StrMidFrom(typed, start)));
    for (std::size_t at = text.find(g.SwitchChar); at != Str::npos;
         at = text.find(g.SwitchChar, at + 1)) {
        if (at == 0 || text[at - 1] == ' ') {
            text = StrRTrim(text.substr(0, at));
            break;
        }
    }
    Str second;
    if (std::int32_t blank = StrFindText(text, " "); blank != 0) {
        second = StrRTrim(StrLTrim(StrMidFrom(text, blank + 1)));
        text = StrLeft(text, blank - 1);
    }
    g.StationRequestDirectory = text;
    if (text.empty()) return;

    for (;;) {
        ExpandMessageText(g.StationRequestDirectory, -1, kDirProgram);
        scratch = StrLeft(g.StationRequestDirectory, StrLen(g.StationRequestDirectory) - 1);
        std::int32_t mode = -1, number = 0, status = 0;
        Str dir = scratch;
        FileOpenChecked(dir, mode, number, status);
        if (status == -1) {
            result = -1;
            return;
        }
        if (!g.RequestDirectory.empty() || second.empty()) return;
        g.RequestDirectory = g.StationRequestDirectory;
        g.StationRequestDirectory = second;
        second.clear();
    }
}

}  // namespace

void StartupSettings(std::int32_t& result, Str& stationId, Str& scratch) {
    EngineGlobals& g = G();
    result = 0;
    {
        Str key;
        std::int32_t mode = -1;
        TransactionSaveQueue(key, mode);
    }
    g.TodayText = DateTextLocal();
    SetConstantTexts(g);
    g.ScreenLeftColumn = 3;
    g.PathSeparator = "\\";
    {
        Str reset = "~";
        BatchListing(reset);
    }

    if (StrFindText(g.ProgramDirectory, ":") || StrFindText(g.ProgramDirectory, "\\")) {
        g.SwitchChar = "/";
        g.SystemKind = -2;
    } else {
        g.PathSeparator = "/";
        g.SwitchChar = "-";
        g.SystemKind = 0;
    }
    g.ScreenTopRow = 2;

    Str typed;
    RtCommandText(typed);
    g.CommandText = StrUpper(typed);
    if (!g.CommandText.empty() && static_cast<unsigned char>(g.CommandText.back()) < 32)
        g.CommandText.pop_back();

    g.MemoryPoolProbe = SwitchPos('K') ? 0 : -1;
    if (Str dir = SwitchValue('E', ""); !dir.empty()) g.ProgramDirectory = dir;
    if (StrRight(g.ProgramDirectory, 1) != g.PathSeparator) g.ProgramDirectory += g.PathSeparator;

    g.SetBaseName += ".";
    g.SetBasePath = g.ProgramDirectory + g.SetBaseName;
    g.SetBasePath2 = g.SetBasePath;
    // The engine's own files sit beside the set files, wherever the caller's working directory is.
    g.FileDirectory = g.SetBasePath;
    // The prefix of the files the batch closes and the settlement output share (the closed
    // copies, the received list); no start-up setting puts anything in front of it.
    g.InstallPrefix = g.FileDirectory;
    g.LogFilePrefix = g.ProgramDirectory;

    if (SwitchPos('H') || SwitchPos('?')) ShowOptionText(g);

    const Str version = FirstLine(g.SetBasePath + "VER");
    StoreFormatSetting(21, version);
    g.VersionLine = FormatSetting(17) + " VERSION: " + StrRTrim(version) + Str(10, ' ');

    g.TraceLevel = TraceLevelOf();
    TerminalControlString(g);

    g.SwitchIAbsent = SwitchPos('I') ? 0 : -1;
    g.SwitchCAbsent = SwitchPos('C') ? 0 : -1;
    g.NoWriteMode = SwitchState('A');
    g.TrainingMode = SwitchPos('D') ? SwitchState('D') : g.NoWriteMode;
    g.SwitchBPos = SwitchPos('B');
    g.SwitchGPos = SwitchPos('G');
    if (g.ExchangeKind != 9) g.ExchangeKind = SwitchState('O');

    g.RequestDirectory = SwitchValue('L', "");
    if (!g.RequestDirectory.empty()) ExpandMessageText(g.RequestDirectory, -1, kDirProgram);

    MsgText(0);
    if (g.TrainingMode != 0 && g.SwitchBPos == 0 && g.SwitchGPos == 0)
        WriteConsoleLine(MsgText(40));
    {
        const Str m440 = MsgText(440);
        const std::int32_t hash = StrFindText(m440, "#");
        g.Msg440Head = hash ? StrLeft(m440, hash - 1) : Str();
    }

    {
        Str name = g.SetBaseName + MsgText(506);
        if (FormatSetting(16).empty() || g.SystemKind < 0) name = SwitchValue('T', name);
        ExpandMessageText(name, 0, kDirProgram);
        Str kept = g.CardTypeFileName;
        g.CardTypeFileName = name;
        std::int32_t mode = 99;
        EntryFormRun(mode);
        g.CardTypeFileName = kept;
        if (mode == -1) {
            result = -1;
            return;
        }
    }

    if (!OpenKeystrokeFile(g)) {
        result = -1;
        return;
    }

    if (StrLen(g.AnswerKeys) < 3) {
        result = -1;
        return;
    }
    g.YesLetter = g.AnswerKeys.substr(0, 1);
    g.NoLetter = g.AnswerKeys.substr(1, 1);

    g.MasterMode = 0;
    g.StationMode = 0;
    scratch.clear();
    stationId = "001";
    if (g.ExchangeKind == 9) return;
    MultiUserDirectories(g, result, stationId, scratch);
}

}  // namespace zov
