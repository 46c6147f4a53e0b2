#include "shell/scheduler.h"

#include "win32/clock.h"

namespace fwd {

namespace {

bool Earlier(const CScheduledTask& a, const CScheduledTask& b) {
    return a.due_seconds < b.due_seconds ||
           (a.due_seconds == b.due_seconds && a.due_milliseconds < b.due_milliseconds);
}

}  // namespace

CScheduledTask::CScheduledTask(std::int64_t delay_ms) {
    const std::int64_t now = win32::clock::elapsed_ms();
    const std::int64_t sum = now % 1000 + delay_ms;
    due_milliseconds = static_cast<std::int32_t>(sum % 1000);
    due_seconds = static_cast<std::int32_t>(now / 1000 + sum / 1000);
}

void CScheduledTask::SetDueAt(std::int64_t due_ms) {
    due_milliseconds = static_cast<std::int32_t>(due_ms % 1000);
    due_seconds = static_cast<std::int32_t>(due_ms / 1000);
}

void CSchedulerWnd::ScheduleAt(int kind, std::int64_t due_ms, std::function<void()> work) {
    auto task = std::make_unique<FunctionTask>(kind, 0, std::move(work));
    task->SetDueAt(due_ms);
    Schedule(std::move(task));
}

std::int64_t CSchedulerWnd::NextDue(std::int64_t last_due_ms, std::int64_t period_ms) {
    const std::int64_t now = win32::clock::elapsed_ms();
    const std::int64_t due = last_due_ms + period_ms;
    return due <= now ? now + period_ms : due;
}

void CSchedulerWnd::Schedule(std::unique_ptr<CScheduledTask> task) {
    std::lock_guard lock(mutex_);
    auto it = tasks_.begin();
    while (it != tasks_.end() && Earlier(**it, *task)) ++it;
    tasks_.insert(it, std::move(task));
}

void CSchedulerWnd::RemoveKind(int kind) {
    std::lock_guard lock(mutex_);
    tasks_.remove_if([kind](const auto& task) { return task->kind == kind; });
}

void CSchedulerWnd::Tick() {
    for (;;) {
        std::unique_ptr<CScheduledTask> due;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return;
            const std::int64_t now = win32::clock::elapsed_ms();
            const auto seconds = now / 1000, millis = now % 1000;
            const CScheduledTask& first = *tasks_.front();
            if (seconds < first.due_seconds ||
                (seconds == first.due_seconds && millis < first.due_milliseconds))
                return;
            due = std::move(tasks_.front());
            tasks_.pop_front();
        }
        due->Execute();
    }
}

std::size_t CSchedulerWnd::size() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace fwd
