#pragma once
// The engine's whole state: every variable of the engine program is a member here, named as the
// routines that set it name it. A freshly constructed EngineGlobals is a just-loaded library:
// every whole number 0, every string empty, the string arrays present.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace zov {

using Str = std::string;  // byte string; a zero byte may occur inside

struct EngineGlobals {
    // Request entry and caller notification
    std::int32_t EngineBusy = 0;
    std::int32_t EngineInitialized = 0;
    std::atomic<std::int32_t> CancelRequested{0};  // written by Cancel from any thread
    std::int32_t NotifyMode = 0;
    std::uintptr_t NotifyTarget = 0;
    std::uintptr_t OwnerValue = 0;
    Str InitArguments;
    Str PortOverrideName;
    std::int32_t PortOverrideActive = 0;
    std::int32_t RequestRun = 0;

    // Runtime errors: the flag shared by the file and port routines, the pending I/O error text
    // that a failing statement formats before the fatal end, and the system error number that a
    // failed open left.
    std::int32_t RtErrorFlag = 0;
    Str PendingIoErrorText;
    std::int32_t RtLastErrorNumber = 0;
    Str RtMessageText;

    // Request, answer and run
    Str WorkString;
    Str AnswerText;
    Str ProgramChain;

    // Record extension (the record's second line)
    Str ExtensionValue1, ExtensionValue2, ExtensionValue3, ExtensionValue4, ExtensionValue5,
        ExtensionValue6;
    std::int32_t ExtensionValue3Length = 0;

    // Record fields and format settings 1 to 35 (element 0 unused)
    std::array<Str, 27> FieldValueArray;
    std::array<Str, 36> FormatSettings;

    // The string arrays that exist from load
    std::array<Str, 21> SessionLabels;
    std::array<Str, 21> FieldLabels;
    std::array<std::array<Str, 2>, 21> FieldCodes;
    std::array<Str, 4> PortSpecs;
    std::array<Str, 21> FieldWorkTable1, FieldWorkTable2;
    std::array<Str, 2> LineConnectTexts, LineNumberTexts;
};

// The process's one instance, used by the exports.
EngineGlobals& G();

// Replaces the instance with a fresh one, as a newly loaded library has (tests).
void ResetEngineGlobals();

}  // namespace zov
