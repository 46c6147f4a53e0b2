#include "events.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "clock.h"

namespace win32 {

namespace {
constexpr int kHeldSliceMs = 2;
}  // namespace

// The signal lives in a flag, so that setting a set event and taking a signal cost no system
// call; the descriptor only wakes threads blocked in poll. It is written when the flag is set and
// nothing is pending on it, and drained when a taker finds no signal.
Event::Event(bool manual_reset, bool initially_set)
    : manual_(manual_reset), set_(initially_set), armed_(initially_set) {
    fd_ = ::eventfd(initially_set ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Event::~Event() {
    if (fd_ >= 0) ::close(fd_);
}

void Event::Set() {
    set_.store(true);
    if (armed_.exchange(true)) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

void Event::Reset() {
    set_.store(false);
    Drain();
}

void Event::Drain() {
    std::uint64_t value = 0;
    [[maybe_unused]] ssize_t n = ::read(fd_, &value, sizeof value);
    armed_.store(false);
    // A Set between the read and the store skipped its write: write it now.
    if (set_.load() && !armed_.exchange(true)) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t w = ::write(fd_, &one, sizeof one);
    }
}

bool Event::IsSet() const { return set_.load(); }

bool Event::TakeFlag() { return manual_ ? set_.load() : set_.exchange(false); }

void Event::Bind(int fd, short events) {
    std::lock_guard lock(mutex_);
    bound_ = fd;
    bound_events_ = events;
}

int Event::bound_fd() const {
    std::lock_guard lock(mutex_);
    return bound_;
}

bool Event::BoundReady() const {
    std::lock_guard lock(mutex_);
    if (bound_ < 0) return false;
    pollfd p{bound_, bound_events_, 0};
    // A descriptor closed under the binding is never ready.
    return ::poll(&p, 1, 0) == 1 && p.revents != 0 && !(p.revents & POLLNVAL);
}

bool Event::TryTake() {
    if (TakeFlag()) return true;
    if (armed_.load()) {
        // A signal taken without draining left the descriptor ready: drain it, then look again
        // for a Set that came meanwhile (its write may have been skipped as still pending).
        Drain();
        if (TakeFlag()) return true;
    }
    return BoundReady();
}

void Event::AddPollFds(std::vector<pollfd>& fds) const {
    fds.push_back({fd_, POLLIN, 0});
    std::lock_guard lock(mutex_);
    if (bound_ >= 0) fds.push_back({bound_, bound_events_, 0});
}

Thread::Thread(std::function<unsigned()> routine) {
    thread_ = std::thread([state = state_, routine = std::move(routine)] {
        state->exit_code = routine();
        state->ended.Set();
    });
}

Thread::~Thread() { Join(); }

void Thread::Join() {
    if (thread_.joinable()) thread_.join();
}

void Thread::Detach() {
    if (thread_.joinable()) thread_.detach();
}

unsigned Thread::ExitCode() const { return state_->ended.IsSet() ? state_->exit_code : 259; }

WaitableTimer::WaitableTimer(bool manual_reset) : manual_(manual_reset) {}

void WaitableTimer::Set(std::int64_t due_in_ms, std::int64_t period_ms) {
    std::lock_guard lock(mutex_);
    due_ = clock::elapsed_ms() + std::max<std::int64_t>(due_in_ms, 0);
    period_ = std::max<std::int64_t>(period_ms, 0);
    signalled_ = false;
}

void WaitableTimer::Cancel() {
    std::lock_guard lock(mutex_);
    due_ = -1;
}

bool WaitableTimer::TryTake() {
    std::lock_guard lock(mutex_);
    const std::int64_t now = clock::elapsed_ms();
    if (due_ >= 0 && now >= due_) {
        signalled_ = true;
        if (period_ > 0) {
            // A late timer signals once and is due again one period after its last due time.
            while (due_ <= now) due_ += period_;
        } else {
            due_ = -1;
        }
    }
    if (!signalled_) return false;
    if (!manual_) signalled_ = false;
    return true;
}

std::int64_t WaitableTimer::DueMs() const {
    std::lock_guard lock(mutex_);
    if (signalled_ && manual_) return clock::elapsed_ms();
    return due_;
}

int wait_for_any(std::span<Waitable* const> objects, std::int64_t timeout_ms) {
    if (objects.empty()) return kWaitFailed;
    const std::int64_t deadline = timeout_ms < 0 ? -1 : clock::elapsed_ms() + timeout_ms;
    std::vector<pollfd> fds;
    for (;;) {
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->TryTake()) return kWaitObject0 + static_cast<int>(i);
        const std::int64_t now = clock::elapsed_ms();
        if (deadline >= 0 && now >= deadline) return kWaitTimeout;
        std::int64_t wake = deadline;
        for (Waitable* object : objects) {
            const std::int64_t due = object->DueMs();
            if (due >= 0 && (wake < 0 || due < wake)) wake = due;
        }
        fds.clear();
        for (Waitable* object : objects) object->AddPollFds(fds);
        if (clock::is_held() && wake >= 0) {
            // Only the test moves a held clock: watch the objects in short real slices, so that
            // both a signal and a move of the clock are seen.
            if (::poll(fds.data(), fds.size(), kHeldSliceMs) < 0 && errno != EINTR)
                return kWaitFailed;
            continue;
        }
        if (clock::is_manual() && wake >= 0) {
            // Nothing ready now: let peers catch up (the hook), then let the clock move on.
            if (::poll(fds.data(), fds.size(), 0) > 0) continue;
            clock::sleep_ms(std::max<std::int64_t>(wake - now, 1));
            continue;
        }
        int wait = -1;
        if (wake >= 0) wait = static_cast<int>(std::min<std::int64_t>(wake - now, 1 << 30));
        if (::poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR) return kWaitFailed;
    }
}

int wait_for_one(Waitable& object, std::int64_t timeout_ms) {
    Waitable* one[] = {&object};
    return wait_for_any(one, timeout_ms);
}

}  // namespace win32
