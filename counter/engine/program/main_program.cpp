#include "program/main_program.h"

#include <array>

#include "config/entry_form.h"
#include "devices/pin_pad_link.h"
#include "dispatch/dispatcher.h"
#include "dispatch/idle_loop.h"
#include "entry/auto_settle.h"
#include "host/file_transfer.h"
#include "hostmsg/compose.h"
#include "program/batch_steps.h"
#include "program/batch_transfer.h"
#include "program/chain_step_a.h"
#include "program/completion_step.h"
#include "program/inbound_steps.h"
#include "program/settings_download.h"
#include "program/settle_batch.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/status.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"
#include "setfile/set_file_load.h"

namespace zov {
namespace {

// The chain letters whose programs other areas of the engine provide.
constexpr char kChainLetters[] = "12ABCILSTXm";

std::array<ChainProgram, 256>& ChainTable() {
    static std::array<ChainProgram, 256> table = [] {
        std::array<ChainProgram, 256> t{};
        t['1'] = &DispatchRequest;
        t['2'] = &CompletionStep;
        t['A'] = &ChainProgramA;
        t['B'] = &HostSettingsDownload;
        t['C'] = &ComposeHostMessage;
        t['L'] = &BatchFileTransfer;
        t['S'] = &SettleBatch;
        t['I'] = &InboundRequestStep;
        t['T'] = &BatchFileSteps;
        t['X'] = &SpecialFileTransfer;
        t['m'] = &IdleLoop;
        return t;
    }();
    return table;
}

ChainProgram& DayChangeProgram() {
    static ChainProgram program = &AutoSettleCheck;
    return program;
}

void DimensionArrays(EngineGlobals& g) {
    g.FieldValueArray.fill(Str());
    g.SessionLabels.fill(Str());
    g.FieldLabels.fill(Str());
    for (auto& row : g.FieldCodes) row.fill(Str());
    FormTablesChanged();
    g.PortSpecs.fill(Str());
    g.FieldWorkTable1.fill(Str());
    g.FieldWorkTable2.fill(Str());
    g.LineConnectTexts.fill(Str());
    g.LineNumberTexts.fill(Str());
}

void InitialisationRun(EngineGlobals& g) {
    DimensionArrays(g);
    Str baseName, directory;
    RtProgramIdentity(baseName, directory, g.ProgramDateCode);
    g.ProgramDirectory = directory;
    StoreFormatSetting(19, directory);
    StoreFormatSetting(18, baseName);
    g.SetBaseName = baseName;
    StoreFormatSetting(17, baseName);

    Str selector;
    LoadSetFile(selector);

    g.KeyScriptPlay = g.KeystrokeReplay;
    g.KeyScriptFile = g.KeystrokeFile;
    for (std::int32_t i = 0; i <= 18; ++i) g.SessionLabels[i] = MsgText(100 + i);
}

void EndOfRequest(EngineGlobals& g) {
    ShowStatus("RESPONSE:" + g.AnswerText + StrFromInt(0) + StrFromInt(0));
    Str text;
    std::int32_t code = 0;
    PinPadExchange(text, code);
    ScrSaveRestore(-3);
}

// A chain letter whose program is not in this build ends the request and says so.
void ProgramNotAvailable(EngineGlobals& g, char letter) {
    g.AnswerText = "NProgram " + Str(1, letter) + " is not available";
    g.ProgramChain = "u " + g.ProgramChain;
}

// Selection "R": the menu step, left from the interactive program; it never waits.
void MenuStep(EngineGlobals& g) {
    if (g.KeyboardField0Mode == -1 || g.EntryScreenFlag != 0) ScrSaveRestore(-3);
    if (!g.ProgramChain.empty() && g.ProgramChain[0] == ' ') g.ProgramChain.erase(0, 1);
    g.MenuChoice = 0;
    g.FileNameHold = 0;
    g.MenuSettleFlag = 0;
    if (DateTextLocal() != g.TodayText) {
        g.EntryScreenFlag = 0;
        DayChangeProgram()();
    }
    const bool a = g.StationRequestDirectory != g.RequestDirectory || g.SwitchGPos == 0 ||
                   g.KeyboardMode != 'B';
    const bool b = (g.KeyboardField0Mode < 2 && g.KeyboardMode != 'B') || g.FileNameHold == 0;
    const bool c = (g.SwitchBPos == 0 && g.SwitchGPos == 0) || g.KeyboardField0Mode != 0;
    g.EntryScreenFlag = a && b && c ? -1 : 0;
    g.CurrentProcessorCode = 0;
    Str fields;
    ScrFieldTable(fields, 0, 0, 0);
    if (g.KeyboardField0Mode == -1 || g.EntryScreenFlag != 0) ScrSaveRestore(2);
}

void RequestRunLoop(EngineGlobals& g) {
    bool restart = true;
    std::int32_t selections = 0;
    while (restart) {
        restart = false;
        if (DateTextLocal() != g.TodayText) DayChangeProgram()();
        if (g.ExchangeKind == 9) {
            g.HostModeFlag = -1;
            g.HostModeFlag2 = 0;
        }
        for (;;) {
            RtPoolError(0);
            ShowStatus("PGMS$" + g.ProgramChain + StrFromInt(g.HostModeFlag) +
                       StrFromInt(9999) + g.VersionLine + g.ProgramDateCode);
            if (g.ProgramChain.empty()) g.ProgramChain = "1 ";
            if (++selections > kMaxChainSelections) {
                g.AnswerText = "NRequest stopped: its program chain does not end";
                g.ProgramChain.clear();
                EndOfRequest(g);
                return;
            }
            const char letter = g.ProgramChain[0];
            g.ChainProgramCode = static_cast<unsigned char>(letter);
            g.ChainSubCode =
                g.ProgramChain.size() > 1 ? static_cast<unsigned char>(g.ProgramChain[1]) : 0;
            g.ProgramChain.erase(0, 2);

            switch (letter) {
                case 'u':
                    EndOfRequest(g);
                    return;
                case 'U':
                case 'P':
                    g.ProgramChain = "CEu " + g.ProgramChain;
                    continue;
                case 'R':
                    MenuStep(g);
                    restart = true;
                    break;
                case 'E':
                    continue;
                default:
                    if (ChainProgram program = ChainTable()[static_cast<unsigned char>(letter)])
                        program();
                    else if (Str(kChainLetters).find(letter) != Str::npos)
                        ProgramNotAvailable(g, letter);
                    continue;
            }
            break;
        }
    }
}

}  // namespace

ChainProgram SetChainProgram(char letter, ChainProgram program) {
    ChainProgram& slot = ChainTable()[static_cast<unsigned char>(letter)];
    ChainProgram previous = slot;
    slot = program;
    return previous;
}

ChainProgram SetDayChangeProgram(ChainProgram program) {
    ChainProgram previous = DayChangeProgram();
    DayChangeProgram() = program;
    return previous;
}

void EngineMain(std::int32_t& argCount, Str& argText) {
    EngineGlobals& g = G();
    g.MainArgCount = argCount;
    g.MainArgText = argText;
    EngineMainBody();
}

void EngineMainBody() {
    EngineGlobals& g = G();
    if (g.RequestRun == 0)
        InitialisationRun(g);
    else
        RequestRunLoop(g);
}

void ResetRequestRunState() {
    auto& g = G();
    g.ProgramChain.clear();
    g.RequestRun = 1;
    g.FileNameHold = 0;
    g.KeyboardMode = 'B';
    g.KeyboardField0Mode = -1;
    g.CurrentProcessorCode = 'D';
    g.MenuChoice = 0;
    g.SwitchGPos = 2;
    g.EntryScreenFlag = 0;
    g.MultiUserFlag = 0;
    g.ScreenModeLetter = 'D';
    g.UnplacedWorkFile.clear();
}

}  // namespace zov
