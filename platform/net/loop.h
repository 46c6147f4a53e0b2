#pragma once
// An event loop on a thread of its own: the thread-safe way in is Post, everything else (sockets,
// timers) is used on the loop's thread only. Timers run on the platform clock, so that a test
// moves the clock and asks the loop to look (CheckTimers) instead of waiting real time.
#include <cstdint>
#include <functional>
#include <memory>

namespace asio {
class io_context;
}

namespace net {

class Loop {
  public:
    using TimerId = std::uint64_t;  // 0 is never a timer

    // Starts the thread. The loop runs until Stop or destruction.
    Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;
    // Stops the loop and joins its thread; work still queued is dropped.
    ~Loop();

    // Any thread: queues work for the loop's thread, run in the order posted.
    void Post(std::function<void()> work);
    // Any thread but the loop's: runs work on the loop and waits for it. On the loop's thread it
    // runs at once; once the loop has stopped it does not run.
    void Call(const std::function<void()>& work);
    // Any thread: the work in hand finishes, nothing more runs.
    void Stop();
    bool InLoopThread() const;

    // Loop thread: calls back once after delay_ms on the platform clock (0 or less: at the next
    // look). A timer killed before it ran is not called.
    TimerId SetTimer(std::int64_t delay_ms, std::function<void()> callback);
    bool KillTimer(TimerId id);
    // Any thread: the loop runs every timer that is due by the platform clock now. Under a
    // manual clock this is the only way timers run; under the real clock the loop also wakes by
    // itself when the next one is due.
    void CheckTimers();

    asio::io_context& context();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
