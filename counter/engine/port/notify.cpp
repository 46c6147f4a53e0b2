#include "port/notify.h"

#include "runtime/timer.h"
#include "win32/clock.h"
#include "win32/window.h"
#include "zovdll32.h"

namespace zov {
namespace {
EngineMessages g_messages;
}

const EngineMessages& RegisteredMessages() { return g_messages; }

void RegisterEngineMessages() {
    auto pick = [](const char* name, unsigned fallback) {
        unsigned n = win32::register_window_message(name);
        return n ? n : fallback;
    };
    g_messages.status = pick("ZovStatusEvent", 0xDCC0);
    g_messages.error = pick("ZovErrorEvent", 0xDCC1);
    g_messages.progress = pick("ZovProgressEvent", 0xDCC2);
}

void NotifyCaller(std::int32_t&, std::int32_t&, const Str& text) {
    auto& g = G();
    const char* p = text.c_str();
    auto lparam = reinterpret_cast<win32::LParam>(p);
    switch (g.NotifyMode) {
        case 0:
            if (g.NotifyTarget) reinterpret_cast<ZQNOTIFYPROC>(g.NotifyTarget)(p);
            break;
        case 1:
            if (win32::is_window(g.NotifyTarget))
                win32::send_message(g.NotifyTarget, g_messages.status, 0, lparam);
            break;
        case 2:
            if (win32::is_window(g.NotifyTarget)) {
                win32::send_message(g.NotifyTarget, win32::kWmSetText, 0, lparam);
                win32::send_message(g.NotifyTarget, win32::kWmPaint, 0, 0);
            }
            break;
        default:
            break;
    }
}

std::int32_t NotifyStatus(const Str& text) {
    std::int32_t a = 0, b = 0;
    NotifyCaller(a, b, text);
    return -1;
}

void PumpEngineMessages() { win32::peek_message(1, 1); }

void RtWaitTicksPumping(const std::int32_t& ticks) {
    const std::int32_t count = ticks;
    const std::int32_t start = RtTimerTicks();
    for (;;) {
        PumpEngineMessages();
        if (RtTimerTicks() - start >= count) return;
        win32::clock::sleep_ms(10);
    }
}

std::int32_t RtCancelPoll() {
    PumpEngineMessages();
    return G().CancelRequested.load(std::memory_order_relaxed) == 1 ? 27 : 0;
}

}  // namespace zov

extern "C" void Cancel(void) { zov::G().CancelRequested.store(1, std::memory_order_relaxed); }
