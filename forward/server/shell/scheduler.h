#pragma once
// Every delay, retry and poll of the server is a task given to the one scheduler, which runs
// each once its due time has come, on the service thread's 50 ms tick. A task that repeats
// schedules itself anew. Times are the platform clock's.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace fwd {

inline constexpr int kTaskBase = 1;
inline constexpr int kTaskOrdinary = 2;      // removed at every shut-down
inline constexpr int kTaskOutlivesStop = 3;  // watches the shut-down finish
inline constexpr std::int64_t kSchedulerTickMs = 50;

class CScheduledTask {
  public:
    // Due the delay after now.
    explicit CScheduledTask(std::int64_t delay_ms);
    // Due at a time of the platform clock's elapsed milliseconds.
    void SetDueAt(std::int64_t due_ms);
    std::int64_t DueAt() const { return std::int64_t{due_seconds} * 1000 + due_milliseconds; }
    virtual ~CScheduledTask() = default;
    // The result is not used.
    virtual int Execute() { return -1; }

    std::int32_t due_seconds;
    std::int32_t due_milliseconds;
    int kind = kTaskBase;
};

// A task that runs one function.
class FunctionTask : public CScheduledTask {
  public:
    FunctionTask(int kind, std::int64_t delay_ms, std::function<void()> work)
        : CScheduledTask(delay_ms), work_(std::move(work)) {
        this->kind = kind;
    }
    int Execute() override {
        work_();
        return 0;
    }

  private:
    std::function<void()> work_;
};

// Safe to schedule into from any thread; ticks run on the service thread.
class CSchedulerWnd {
  public:
    CSchedulerWnd() = default;
    CSchedulerWnd(const CSchedulerWnd&) = delete;
    CSchedulerWnd& operator=(const CSchedulerWnd&) = delete;

    // Takes the task; it goes before every task due at the same time or later, so a new task
    // runs before an older one with the same due time.
    void Schedule(std::unique_ptr<CScheduledTask> task);
    void Schedule(int kind, std::int64_t delay_ms, std::function<void()> work) {
        Schedule(std::make_unique<FunctionTask>(kind, delay_ms, std::move(work)));
    }
    // Due at a time of the platform clock's elapsed milliseconds.
    void ScheduleAt(int kind, std::int64_t due_ms, std::function<void()> work);
    // The next due time of a task that repeats every period: a period after its last one, so
    // that the ticks' lateness does not add up; a whole period late, a period from now.
    static std::int64_t NextDue(std::int64_t last_due_ms, std::int64_t period_ms);
    void RemoveKind(int kind);
    // Runs every task that is due, earliest first, tasks they schedule due at once included.
    void Tick();
    std::size_t size() const;

  private:
    mutable std::mutex mutex_;
    std::list<std::unique_ptr<CScheduledTask>> tasks_;
};

}  // namespace fwd
