#include "hostmsg/resident_hooks.h"

#include "runtime/screen.h"

namespace zov {

void ResidentCall() {
    const auto& g = G();
    if (g.ResidentInterrupt == 0) return;
    InterruptRegisters registers;
    registers.ax = kResidentFunction;
    registers.bx = g.ResidentHookValue;
    registers.cx = g.ResidentSubFunction;
    // The driver's segment word (-1) has no place in this register block; nothing reads it.
    RtCallInterrupt(g.ResidentInterrupt, registers);
}

void ResidentCallStart() {
    auto& g = G();
    if (g.ResidentStartValue != 0) {
        g.ResidentSubFunction = kResidentStart;
        g.ResidentHookValue = g.ResidentStartValue;
        ResidentCall();
    }
    g.ResidentHookLevel = -1;
    g.PendingCommandCode = 0;
    ResidentCallLevel();
}

void ResidentCallLevel() {
    auto& g = G();
    g.ResidentSubFunction = kResidentLevel;
    g.ResidentHookValue = g.ResidentHookLevel;
    ResidentCall();
}

// The two runtime statements these would call are empty in this system.
void TrapOn() {
    auto& g = G();
    if (g.TrapFlag == 0) g.TrapFlag = 1;
}

void TrapOff() {
    auto& g = G();
    if (g.TrapFlag == 1) g.TrapFlag = 0;
}

}  // namespace zov
