#include "hostsim/simulator.h"

#include <unistd.h>

#include "hostsim/runner.h"

namespace zov::hostsim {

Simulator::Simulator() : shared_(std::make_unique<detail::Shared>()) {}

Simulator::~Simulator() { Stop(); }

bool Simulator::Launch(std::function<void()> body) {
    if (!ok() || started_ || shared_->stop_fd < 0 || shared_->wake_fd < 0) return false;
    started_ = true;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->running = true;
    }
    thread_ = std::thread([this, body = std::move(body)] {
        body();
        std::lock_guard lock(shared_->mutex);
        shared_->running = false;
        shared_->changed.notify_all();
    });
    return true;
}

void Simulator::RunInRealTime(bool on) {
    if (!started_) shared_->real_time = on;
}

bool Simulator::StartModem(ModemScript modem) {
    return Launch([this, modem = std::move(modem)] {
        detail::Line line(pty_.master_fd(), *shared_);
        detail::RunModem(line, *shared_, modem);
    });
}

bool Simulator::StartDirect(std::vector<HostScript> hosts) {
    return Launch([this, hosts = std::move(hosts)] {
        detail::Line line(pty_.master_fd(), *shared_);
        detail::RunDirect(line, *shared_, hosts);
    });
}

void Simulator::Stop() {
    if (!thread_.joinable()) return;
    shared_->stop = true;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = write(shared_->stop_fd, &one, sizeof one);
    thread_.join();
}

bool Simulator::WaitIdle(Duration safety) {
    std::unique_lock lock(shared_->mutex);
    if (!shared_->running) return true;
    const std::uint64_t request = ++shared_->idle_request;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = write(shared_->wake_fd, &one, sizeof one);
    return shared_->changed.wait_for(
        lock, safety, [&] { return shared_->idle_done >= request || !shared_->running; });
}

bool Simulator::WaitHostsEnded(int count, Duration safety) {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, safety, [&] {
        return shared_->hosts_ended >= count || !shared_->running;
    }) && shared_->hosts_ended >= count;
}

Log Simulator::log() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->log;
}

std::vector<StepResult> Simulator::results() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->results;
}

std::vector<StepResult> Simulator::results(int host) const {
    std::lock_guard lock(shared_->mutex);
    std::vector<StepResult> out;
    for (const auto& r : shared_->results) {
        if (r.host == host) out.push_back(r);
    }
    return out;
}

std::string Simulator::failure() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->failure;
}

int Simulator::hosts_ended() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->hosts_ended;
}

bool Simulator::carrier() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->carrier;
}

}  // namespace zov::hostsim
