#include "runtime/runtime_hooks.h"

#include "runtime/timer.h"
#include "win32/clock.h"

namespace zov {
namespace {

constinit RuntimeHooks g_hooks{};

}  // namespace

void SetRuntimeHooks(const RuntimeHooks& hooks) { g_hooks = hooks; }

namespace hooks {

void ShowStatus(const Str& text) {
    if (g_hooks.showStatus) g_hooks.showStatus(text);
}

void ShowMessage(const Str& text, std::int32_t waitFlag, std::int32_t mode) {
    if (g_hooks.showMessage) g_hooks.showMessage(text, waitFlag, mode);
}

void AskYesNo(std::int32_t n, std::int32_t yesBarred, std::int32_t& answer) {
    if (g_hooks.askYesNo)
        g_hooks.askYesNo(n, yesBarred, answer);
    else
        answer = 0;
}

void ExpandMessageText(Str& name, std::int32_t directoryFlag, std::int32_t kind) {
    if (g_hooks.expandFileName) g_hooks.expandFileName(name, directoryFlag, kind);
}

void SwitchArgument(Str& value, char letter) {
    if (g_hooks.switchArgument) g_hooks.switchArgument(value, letter);
}

std::int32_t RtCancelPoll() { return g_hooks.cancelPoll ? g_hooks.cancelPoll() : 0; }

void RtWaitTicksPumping(const std::int32_t& ticks) {
    if (g_hooks.waitTicksPumping) {
        g_hooks.waitTicksPumping(ticks);
        return;
    }
    const std::int32_t start = RtTimerTicks();
    while (RtTimerTicks() - start < ticks) win32::clock::sleep_ms(10);
}

const std::string& WorkingDirectory() {
    static const std::string here = ".";
    return g_hooks.workingDirectory ? g_hooks.workingDirectory() : here;
}

Str AmountToCents(const Str& amount) {
    return g_hooks.amountToCents ? g_hooks.amountToCents(amount) : amount;
}

Str AmountDisplay(const Str& amount) {
    return g_hooks.amountDisplay ? g_hooks.amountDisplay(amount) : amount;
}

}  // namespace hooks
}  // namespace zov
