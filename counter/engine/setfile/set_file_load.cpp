#include "setfile/set_file_load.h"

#include <array>
#include <cstddef>

#include "config/set_file_options.h"
#include "config/training_modes.h"
#include "devices/customer_device.h"
#include "entry/auto_settle.h"
#include "hostmsg/sequence_numbers.h"
#include "hostmsg/table_lookup.h"
#include "port/serial_port.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/record_line.h"
#include "record/status.h"
#include "runtime/fatal.h"
#include "runtime/key_lists.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"
#include "setfile/menus.h"
#include "setfile/set_file.h"
#include "setfile/startup_settings.h"

namespace zov {
namespace {

// The code field and record fields 0 to 20, which reading a set file overwrites.
struct SavedRecord {
    Str code;
    std::array<Str, 21> fields;

    void Take() {
        code = G().WorkString;
        for (std::size_t k = 0; k < fields.size(); ++k) fields[k] = G().FieldValueArray[k];
    }
    void PutBack() const {
        G().WorkString = code;
        for (std::size_t k = 0; k < fields.size(); ++k) G().FieldValueArray[k] = fields[k];
    }
};

// The numbered names of the companion files, as the number-to-text conversion writes them.
Str CompanionName(std::int32_t number) { return StrFromInt(number); }

[[noreturn]] void FatalSetFileStop(const Str& name) {
    auto& g = G();
    g.RtMessageText =
        MsgText(146) + StrFromInt(ErrTakeFlag()) + ": " + name + UnreadableFileFault(name);
    RtFatalError(0);
    throw EngineFatalEnd{0};  // RtFatalError does not return for an application error
}

// A set file is named by a plain file name inside ProgramDirectory: no directory part, no drive
// and no parent reference may come from a request.
bool SetFileNameAllowed(const Str& name) {
    return name.find_first_of("/\\:") == Str::npos && name.find("..") == Str::npos;
}
Str SetFilePath(const Str& name) { return G().ProgramDirectory + name; }

bool FileThere(Str path) {
    std::int32_t status = 0;
    FileCheckExists(path, status);
    return status == 0;
}

// The text taken from the current request for the selector "X": the first of record fields 0
// and 1 that holds both a blank and a "~" (cut before a blank that follows the "~"), else field
// 0 as it stands, else field 1 without leading blanks.
Str MerchantTextFromRecord() {
    const auto& fields = G().FieldValueArray;
    Str text;
    for (std::size_t k = 0; k <= 1; ++k) {
        text = StrLTrim(fields[k]);
        const std::size_t blank = text.find(' ');
        const std::size_t tilde = text.find('~');
        if (blank != Str::npos && tilde != Str::npos) {
            if (blank > tilde) text.resize(blank);
            return text;
        }
    }
    return fields[0].empty() ? text : fields[0];
}

// The merchant-number step: the name of merchant nnnn's set file, or "" with the selector set to
// what the caller is told.
Str MerchantSetFileName(Str& selector) {
    auto& g = G();
    std::int32_t p = StrFindText(selector, "~");
    if (g.MerchantField7Mode == 1 && p == 0) {
        if (selector.empty()) {
            selector = Str(1, kSelectMissing);
            return {};
        }
        Str number = selector;
        std::size_t cut = number.find(' ');
        if (cut == Str::npos) cut = number.find('-');
        if (cut != Str::npos) number.resize(cut);
        if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
        selector = "~" + StrLeft(number, 4) + "~";
        p = 1;
    }
    if (p != 0 && StrMid(selector, p + 5, 1) == "~") {
        const Str number = StrMid(selector, p + 1, 4);
        if (number.find_first_not_of("0123456789") == Str::npos)
            return SetFilePath(StrLeft(g.SetBaseName, 4) + number + ".SET");
    }
    selector.clear();
    return {};
}

// Opened for input and closed again: whether the companion file is there to be read.
bool CompanionOpens(std::int32_t number) {
    Str name = CompanionName(number);
    std::int32_t mode = kOpenRead, fileNumber = 0, status = 0;
    FileOpen(name, mode, fileNumber, status);
    if (status == 0) FileClose(fileNumber);
    return status == 0;
}

void DayChangeAfterLoad() {
    auto& g = G();
    if (g.AddendumResponseFlag != 0) return;
    const std::int32_t kept = g.EntryScreenFlag;
    g.EntryScreenFlag = 0;
    AutoSettleCheck();
    g.EntryScreenFlag = kept;
}

// One character per card-type slot: message 722's letter, or a blank for a slot without a data
// file of its own.
void DeriveDataFileLetters() {
    auto& g = G();
    Str letters = MsgText(722);
    if (letters.size() < 12) letters.resize(12, ' ');
    const Str slot5Letters = MsgText(359);
    auto table = [](std::int32_t t, std::int32_t s) { return StrStore5x12(t, s); };
    for (std::int32_t s = 0; s < kCardTypeSlots; ++s) {
        const std::int32_t c = g.SettleProcessorLetters[static_cast<std::size_t>(s)];
        char& letter = letters[static_cast<std::size_t>(s)];
        if ((s >= 7 && table(3, s).empty()) || (s < 4 && c == g.SettleProcessorLetters[4]) ||
            table(4, s).empty() || c == '-' || c == 0) {
            letter = ' ';
        } else if (s == 5 && slot5Letters.find(static_cast<char>(c)) != Str::npos &&
                   table(4, 5) == table(4, 4) && c == g.ProcessorLetter1) {
            letter = 'C';
        } else if (s == 7 && c == g.ProcessorLetter1 && c == 'k') {
            letter = ' ';
        }
    }
    if (g.ProcessorLetter1 == 'Z') letters[11] = '5';
    g.DataFileLetters = letters;
}

void DeriveSlotTexts() {
    auto& g = G();
    g.Slot5Text.clear();
    if (g.ProcessorLetter2 == 'W' || g.ProcessorLetter2 == '4') {
        g.Slot5Text = StrStore5x12(2, 5);
        if (g.ProcessorLetter2 == '4') g.Slot5Text = StrMidFrom(g.Slot5Text, 18);
        if (StrSignOfAmount(g.Slot5Text) == 0) g.Slot5Text.clear();
    }
    Str t = StrStore5x12(2, 6);
    g.Slot6TextA.clear();
    g.Slot6TextB.clear();
    if (StrLeft(t, 1) == "G" && StrMid(t, 3, 1) == "G") {
        g.Slot6TextA = StrLeft(t, 2);
        g.Slot6TextB = StrMid(t, 3, 2);
        t = StrMidFrom(t, 5);
    }
    g.Slot6TextC.clear();
    if (g.ProcessorLetter3 == 'k' || g.ProcessorLetter3 == 'X') g.Slot6TextC = StrLeft(t, 3) + "00";
}

// The batch option: the first word names the inbound file (it must exist), the second word the
// outbound file.
void TakeBatchOption(std::int32_t switchPosition) {
    auto& g = G();
    Str typed;
    RtCommandText(typed);
    Str text = StrLTrim(StrMidFrom(typed, switchPosition + 2));
    const std::size_t blank = text.find(' ');
    Str first = text.substr(0, blank);
    if (first.empty()) return;
    Str rest = blank == Str::npos ? Str() : StrLTrim(text.substr(blank + 1));
    if (!g.SwitchChar.empty()) rest = rest.substr(0, rest.find(g.SwitchChar));
    rest = rest.substr(0, rest.find(' '));
    if (!rest.empty()) {
        ExpandMessageText(rest, 0, kDirProgram);
        g.OutboundFileName = rest;
    }
    std::int32_t mode = kOpenRead, fileNumber = 0, status = 0;
    FileOpenChecked(first, mode, fileNumber, status);
    if (fileNumber != 0) FileClose(fileNumber);
    if (status != 0) FatalSetFileStop(first);
    g.InboundFileName = first;
}

void StartupOptions() {
    auto& g = G();
    const std::int32_t bPos = SwitchPos('B');
    if (bPos != 0) TakeBatchOption(bPos);

    Str title;
    Str titleFile = CompanionName(-521);
    std::int32_t mode = kOpenRead, fileNumber = 0, status = 0;
    FileOpen(titleFile, mode, fileNumber, status);
    if (status == 0) {
        std::int32_t lineMode = 1;
        FileReadItem(fileNumber, title, lineMode);
        FileClose(fileNumber);
    }
    StoreFormatSetting(15, title);

    if (g.PurchaseCardMode != 0) {
        std::int32_t row = -99, codePosition = 0, endPosition = 0, valuePosition = 0, notFound = 0;
        Str key;
        TableLookupField(row, codePosition, key, endPosition, valuePosition, notFound);
    }

    const std::int32_t gPos = SwitchPos('G');
    if (gPos != 0) {
        Str record;
        SwitchArgument(record, 'G');
        g.WorkString = record;
        std::int32_t number = 0, readMode = kReadReplace;
        ReadRecord(number, readMode);
        g.CurrentProcessorCode = 'D';
    } else {
        g.CurrentProcessorCode = '0';
    }
    const bool b = bPos != 0, gGiven = gPos != 0;
    if ((g.NoWriteMode == -1 || gGiven || b) && g.KeyboardMode != 'B') g.KeyboardMode = 'N';
    const bool entryScreen =
        ((g.KeyboardField0Mode < 2 && g.KeyboardMode == 'N') || g.MasterMode == 0) &&
        ((g.KeyboardField0Mode == 1 && g.KeyboardMode != 'B') || !b) && !gGiven;
    g.EntryScreenFlag = entryScreen ? -1 : 0;
    g.HostModeFlag = g.MerchantField12Mode > 0 ? -1 : 0;
    if (g.AuxDeviceMode == 1 || b) g.ProgramChain = "2O";
}

void EndOfLoad(std::int32_t loadMode, const SavedRecord& saved) {
    auto& g = G();
    DeriveSlotTexts();
    DeriveDataFileLetters();
    ShowStatus("Files:" + g.DataFileLetters);
    ScrDefaults();
    ScrColor(g.ScreenColor1, g.ScreenColor3);

    if (loadMode != kLoadByNumber) {
        g.AuxDeviceActive = (g.AuxPortSlot == 0 || g.AuxDeviceMode == 1) ? 0 : -1;
        if (g.DeviceType != -1) {
            for (std::int32_t deviceMode : {2, 1}) {
                std::int32_t counter = 0;
                Str text;
                CustomerDevice(deviceMode, counter, text);
            }
        }
    }
    std::int32_t menuMode = loadMode, split = g.SplitProcessorFlag;
    TransactionMenuLoad(menuMode, split);

    if (loadMode == kLoadStartup) StartupOptions();

    SetDataFileNames();
    if (loadMode == kLoadStartup) {
        std::int32_t listMode = kKeyListBuildIndex;
        KeyListLookup(listMode, "");
        if (g.TraceLevel == 11) {
            Str code = "C", text;
            std::int32_t write = 1;
            NextSequenceNumber(code, text, write);
        }
    } else {
        saved.PutBack();
    }
    DayChangeAfterLoad();
}

// The passes over the companion files and the merchant's file. Returns false when a file could
// not be opened after the selection (the record is then put back).
bool ReadPasses(Str name, std::int32_t loadMode, const SavedRecord& saved) {
    auto& g = G();
    std::int32_t pass = kPassMain;
    g.CurrentSetFileName = name;
    bool read = true;
    if (loadMode == kLoadStartup || loadMode == -2) {
        g.AltSetFileName = name;
        pass = kPassNotStarted;
        read = false;
    }
    for (;;) {
        if (read) {
            Str opened = name;
            std::int32_t mode = kOpenRead, fileNumber = 0, status = 0;
            FileOpenChecked(opened, mode, fileNumber, status);
            if (status != 0) {
                if (fileNumber != 0) FileClose(fileNumber);
                if (loadMode == kLoadStartup) FatalSetFileStop(opened);
                saved.PutBack();
                DayChangeAfterLoad();
                return false;
            }
            ReadSetFileLines(fileNumber, pass, loadMode, opened);
            FileClose(fileNumber);
            if (pass == kPassCompanionBefore) g.CompanionFileRead = -1;
        }
        read = true;
        if (pass == kPassMain) {
            pass = kPassCompanionAfter;
            if (CompanionOpens(508)) {
                name = CompanionName(508);
                continue;
            }
        } else if (pass == kPassNotStarted) {
            pass = kPassCompanionBefore;
            if (CompanionOpens(-515)) {
                name = CompanionName(-515);
                continue;
            }
        }
        if (pass != kPassCompanionBefore) return true;
        name = g.AltSetFileName;
        pass = kPassMain;
    }
}

}  // namespace

void LoadSetFile(Str& selector) {
    auto& g = G();
    SavedRecord saved;
    std::int32_t loadMode = 0;
    Str name;

    if (selector.empty()) {
        loadMode = kLoadStartup;
        std::int32_t result = 0;
        Str scratch;
        StartupSettings(result, g.StationId, scratch);
        name = g.SetBaseName + MsgText(534);
        SwitchArgument(name, 'P');
        if (result != 0 || !SetFileNameAllowed(name)) FatalSetFileStop(name);
        name = SetFilePath(name);
    } else if (selector == "|") {
        loadMode = 1;
        name = g.CurrentSetFileName;
    } else if (selector == Str(1, kSelectAlternate)) {
        loadMode = 2;
        if (g.CurrentSetFileName == g.AltSetFileName) return;
        name = g.AltSetFileName;
    } else {
        bool exists = false;
        if (selector == "~") {
            loadMode = 4;
            selector.clear();
        } else if (selector[0] == '|') {
            loadMode = -2;
            selector.erase(0, 1);
        } else if (selector[0] != '~' && selector != "X") {
            loadMode = 5;
        } else {
            loadMode = kLoadByNumber;
        }
        if (selector == "X") selector = MerchantTextFromRecord();
        if (loadMode == 5) {
            if (SetFileNameAllowed(selector)) {
                name = SetFilePath(selector);
                exists = FileThere(name);
            }
        } else {
            name = MerchantSetFileName(selector);
            if (name.empty()) return;
            exists = FileThere(name);
        }
        if (!exists || name == g.CurrentSetFileName) {
            selector = exists ? Str() : Str(1, kSelectMissing);
            return;
        }
    }

    if (loadMode != kLoadStartup) {
        saved.Take();
        g.DataDirectory.clear();
    }
    if (ReadPasses(name, loadMode, saved)) EndOfLoad(loadMode, saved);
}

namespace {

// The units below the load reach it through SetFileLoad().
[[maybe_unused]] const bool g_loadInPlace = (SetFileLoad() = LoadSetFile, true);

}  // namespace

}  // namespace zov
