#pragma once
// What the runtime needs from the engine above it: the status line, the message line and the
// yes/no question, file-name expansion, start-up switches, the cancel poll and the message pump,
// the working directory and two amount forms. They reach the runtime through one table, so that
// the runtime depends on nothing but itself and the platform. The engine fills the table once
// when its code is loaded; a program that uses the runtime alone fills it with its own. An entry
// left empty does nothing: no status or message line, a question answered 0, names, switches and
// amounts left as they are, no cancel, a wait that only waits, "." as the working directory.
#include <cstdint>
#include <string>

#include "runtime/engine_globals.h"

namespace zov {

// Directory kinds of the file-name expansion.
inline constexpr std::int32_t kDirProgram = 0, kDirStationRequests = -2, kDirData = -1;

struct RuntimeHooks {
    void (*showStatus)(const Str& text) = nullptr;
    void (*showMessage)(const Str& text, std::int32_t waitFlag, std::int32_t mode) = nullptr;
    void (*askYesNo)(std::int32_t n, std::int32_t yesBarred, std::int32_t& answer) = nullptr;
    // ExpandMessageText: name rewritten in place into the path that is opened.
    void (*expandFileName)(Str& name, std::int32_t directoryFlag, std::int32_t kind) = nullptr;
    // SwitchArgument: value replaced by the start-up switch of that letter when it is given.
    void (*switchArgument)(Str& value, char letter) = nullptr;
    std::int32_t (*cancelPoll)() = nullptr;  // 27 (Esc) once cancelled, else 0
    void (*waitTicksPumping)(const std::int32_t& ticks) = nullptr;
    const std::string& (*workingDirectory)() = nullptr;
    Str (*amountToCents)(const Str& amount) = nullptr;
    Str (*amountDisplay)(const Str& amount) = nullptr;
};

// Replaces the whole table; not meant to change while a request runs.
void SetRuntimeHooks(const RuntimeHooks& hooks);

// The runtime's calls through the table.
namespace hooks {
void ShowStatus(const Str& text);
void ShowMessage(const Str& text, std::int32_t waitFlag, std::int32_t mode);
void AskYesNo(std::int32_t n, std::int32_t yesBarred, std::int32_t& answer);
void ExpandMessageText(Str& name, std::int32_t directoryFlag, std::int32_t kind);
void SwitchArgument(Str& value, char letter);
std::int32_t RtCancelPoll();
void RtWaitTicksPumping(const std::int32_t& ticks);
const std::string& WorkingDirectory();
Str AmountToCents(const Str& amount);
Str AmountDisplay(const Str& amount);
}  // namespace hooks

}  // namespace zov
