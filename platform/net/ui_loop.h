#pragma once
// An event loop run on the thread that owns it, for programs with windows: the toolkit's own
// loop drives it (Poll from its idle and timer events, ui::NetPump), and a blocking socket call
// runs it nested (RunUntil) so that notifications, timers and windows go on while it waits.
// Without a toolkit (tests, tools) the owner calls Poll or RunUntil itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace asio {
class io_context;
}

namespace net {

class UiLoop {
  public:
    UiLoop();
    UiLoop(const UiLoop&) = delete;
    UiLoop& operator=(const UiLoop&) = delete;
    ~UiLoop();

    // The process's loop for windows (made on first use; owned by the process).
    static UiLoop& Main();

    // Owner's thread: runs every handler that is ready now; how many ran.
    std::size_t Poll();
    // Owner's thread: runs the loop, and the pump hook between rounds, until `done` holds or
    // `timeout_ms` has passed on the platform clock (negative: no limit). The result is `done`.
    bool RunUntil(const std::function<bool()>& done, std::int64_t timeout_ms = -1);
    // What a nested wait lets run besides the loop (the toolkit's pending events).
    void SetPumpHook(std::function<void()> hook);
    // Called from whichever thread posts, so that the toolkit wakes and polls.
    void SetWakeHook(std::function<void()> hook);

    // Any thread: runs work on the owner's thread at its next poll, in order.
    void Post(std::function<void()> work);

    asio::io_context& context();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
