#pragma once
// Runs the platform's timers (win32/timers.h) from the toolkit's event loop: a program with
// windows keeps one of these while its loop runs.
#include <memory>

namespace ui {

class TimerPump {
  public:
    // Looks for due timers every `interval_ms`.
    explicit TimerPump(int interval_ms = 50);
    ~TimerPump();
    TimerPump(const TimerPump&) = delete;
    TimerPump& operator=(const TimerPump&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
