#pragma once
// Kernel objects that a thread waits on, as the Windows programs know them: events (on eventfd),
// threads whose handle is signalled once they end, waitable timers on the platform clock, and
// the wait on many of them at once.
//
// Under a manual clock a wait that finds nothing signalled lets the clock's wait hook run, then
// moves the clock forward to its deadline or to the next timer due, whichever is first, as a
// sleep does; a wait without a deadline and without timers blocks until an object is signalled.
// Under a held manual clock a wait never moves it: it watches its objects until one is
// signalled or the test has moved the clock past its deadline.
#include <poll.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace win32 {

class Waitable {
  public:
    virtual ~Waitable() = default;
    // Takes the signal when there is one; an auto-reset object is reset by taking it.
    virtual bool TryTake() = 0;
    // Descriptors whose readiness may mean the object became signalled.
    virtual void AddPollFds(std::vector<pollfd>& fds) const = 0;
    // The platform-clock time (elapsed_ms) at which the object signals itself; -1 for none.
    virtual std::int64_t DueMs() const { return -1; }
};

class Event : public Waitable {
  public:
    Event(bool manual_reset, bool initially_set);
    ~Event() override;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // False when the event could not be made (no descriptor left).
    bool valid() const { return fd_ >= 0; }
    void Set();
    void Reset();
    // Signalled now, without taking it.
    bool IsSet() const;

    // While the descriptor is ready for `events` (poll's), the event counts as signalled: the
    // way a socket's network events reach it. One descriptor at a time; -1 unbinds.
    void Bind(int fd, short events);
    int bound_fd() const;

    bool TryTake() override;
    void AddPollFds(std::vector<pollfd>& fds) const override;

  private:
    bool BoundReady() const;
    bool TakeFlag();
    void Drain();

    int fd_ = -1;
    bool manual_;
    std::atomic<bool> set_;
    std::atomic<bool> armed_;  // the descriptor has a count pending
    mutable std::mutex mutex_;
    int bound_ = -1;
    short bound_events_ = 0;
};

// A thread whose handle is signalled once its routine has returned.
class Thread : public Waitable {
  public:
    explicit Thread(std::function<unsigned()> routine);
    // Joins the thread unless it was detached.
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool HasEnded() const { return state_->ended.IsSet(); }
    // The routine's result once it has ended; STILL_ACTIVE (259) before.
    unsigned ExitCode() const;
    void Join();
    // Leaves a thread that did not end in time running on its own; the process's exit ends it.
    void Detach();

    bool TryTake() override { return state_->ended.IsSet(); }
    void AddPollFds(std::vector<pollfd>& fds) const override { state_->ended.AddPollFds(fds); }

  private:
    struct State {
        Event ended{true, false};
        unsigned exit_code = 259;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

// A timer that becomes signalled when its due time on the platform clock has come; periodic
// when given a period, again every period after each due time.
class WaitableTimer : public Waitable {
  public:
    explicit WaitableTimer(bool manual_reset);
    // Due `due_in_ms` from now (0 or less: now); `period_ms` 0 for once.
    void Set(std::int64_t due_in_ms, std::int64_t period_ms = 0);
    void Cancel();

    bool TryTake() override;
    void AddPollFds(std::vector<pollfd>&) const override {}
    std::int64_t DueMs() const override;

  private:
    bool manual_;
    mutable std::mutex mutex_;
    std::int64_t due_ = -1;
    std::int64_t period_ = 0;
    bool signalled_ = false;
};

inline constexpr int kWaitObject0 = 0;
inline constexpr int kWaitTimeout = 258;
inline constexpr int kWaitFailed = -1;
inline constexpr std::int64_t kInfinite = -1;

// The index of the first signalled object (its signal taken), kWaitTimeout once timeout_ms has
// passed on the platform clock (kInfinite: no limit), kWaitFailed for an empty list or a failed
// poll.
int wait_for_any(std::span<Waitable* const> objects, std::int64_t timeout_ms);
int wait_for_one(Waitable& object, std::int64_t timeout_ms);

}  // namespace win32
