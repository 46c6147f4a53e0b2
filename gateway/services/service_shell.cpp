#include "service_shell.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "protect/protect.h"
#include "registry/registry.h"
#include "win32/clock.h"

namespace gwsvc {

namespace {
constexpr auto kHive = registry::Hive::LocalMachine;
constexpr int kInternalError = 100;
}  // namespace

RequiredSettings::RequiredSettings(JwLog& log, std::string key, const char* module)
    : log_(log), key_(std::move(key)), module_(module) {}

bool RequiredSettings::KeyThere() {
    if (!ok_) return false;
    if (registry::key_exists(kHive, key_)) return true;
    log_.eBarf(module_, __LINE__, kInternalError,
               "Can't open key in Registry for [" + key_ + "]. Is Path correct?");
    ok_ = false;
    return false;
}

bool RequiredSettings::Missing(const char* name) {
    log_.eBarf(module_, __LINE__, kInternalError,
               "Failed to get [" + std::string(name) + "] value from Registry\n");
    ok_ = false;
    return false;
}

bool RequiredSettings::Number(const char* name, std::int64_t& value) {
    if (!KeyThere()) return false;
    const auto read = registry::read_integer(kHive, key_, name);
    if (!read) return Missing(name);
    value = *read;
    return true;
}

bool RequiredSettings::Number(const char* name, DWORD& value) {
    std::int64_t read = 0;
    if (!Number(name, read)) return false;
    value = static_cast<DWORD>(read);
    return true;
}

bool RequiredSettings::Text(const char* name, std::string& value) {
    if (!KeyThere()) return false;
    const auto read = registry::read_string(kHive, key_, name);
    if (!read) return Missing(name);
    value = *read;
    return true;
}

bool RequiredSettings::Secret(const char* name, std::string& value) {
    if (!Text(name, value)) return false;
    if (!protect::IsSealedText(value)) return true;
    const auto open = protect::OpenText(value);
    if (!open) {
        log_.eBarf(module_, __LINE__, kInternalError,
                   "The protected value [" + std::string(name) + "] does not open on this machine");
        value.clear();
        ok_ = false;
        return false;
    }
    value = *open;
    return true;
}

void PeerPolicy::Read(const std::string& key) {
    if (open_to_all) listen_address = "0.0.0.0";
    if (auto address = registry::read_string(kHive, key, "ListenAddress")) listen_address = *address;
    if (open_to_all) return;
    if (auto peers = registry::read_string(kHive, key, "AllowedPeers")) {
        allowed.clear();
        std::string text = *peers;
        for (char& c : text)
            if (c == ',') c = ' ';
        std::istringstream in(text);
        for (std::string word; in >> word;) allowed.push_back(word);
    }
}

bool PeerPolicy::Allows(const std::string& address) const {
    if (open_to_all) return true;
    for (const auto& peer : allowed)
        if (peer == address) return true;
    return false;
}

ConnSlots::ConnSlots(int count) : count_text_(std::to_string(count)) {
    for (int i = 0; i < count; ++i) {
        auto slot = std::make_unique<ConnSlot>();
        slot->index = i;
        slot->name = std::to_string(i);
        slots_.push_back(std::move(slot));
    }
}

ConnSlot* ConnSlots::FirstFree() {
    for (auto& slot : slots_)
        if (!slot->busy) return slot.get();
    return nullptr;
}

std::vector<win32::Thread*> ConnSlots::Running() {
    std::vector<win32::Thread*> running;
    for (auto& slot : slots_)
        if (slot->busy && slot->thread && !slot->thread->HasEnded())
            running.push_back(slot->thread.get());
    return running;
}

bool ConnSlots::Reap() {
    bool running = false;
    for (auto& slot : slots_) {
        if (!slot->busy || !slot->thread) continue;
        if (!slot->thread->HasEnded()) {
            running = true;
            continue;
        }
        slot->busy = false;
        slot->start_event.Reset();
        slot->thread.reset();
    }
    return running;
}

void MakeSlotLog(ConnSlot& slot, const char* log_name, const char* key) {
    if (slot.log) {
        slot.log->eWrite(JwLog::kDebug, 1, 1004, slot.name);
        return;
    }
    slot.log = std::make_unique<JwLog>(log_name, slot.index, nullptr, 0, 0, JwLog::kEventLog);
    slot.log->bSetRegLogGroup(key);
    slot.log->eWrite(JwLog::kDebug, 1, 1003, slot.name);
}

ShellService::ShellService(JwLog* log, const char* name, std::string key)
    : JwService(log, 10000, 7, 5000), name_(name), key_(std::move(key)) {
    log->bSetRegLogGroup(key_.c_str());
}

void ShellService::vAccept(ConnSlots& slots) {
    for (;;) {
        std::string peer;
        const int socket = listener_.Accept(&peer);
        if (socket < 0) return;
        if (!shell_.peers.Allows(peer)) {
            ::close(socket);
            continue;
        }
        slots.Reap();
        ConnSlot* slot = slots.FirstFree();
        while (!slot) {
            log_->eWrite(JwLog::kError, 1, kAllBusy, slots.CountText());
            // A stop is not held up by a full table: the waiting connection is let go.
            if (win32::wait_for_one(StopEvent(), 1000) == win32::kWaitObject0) {
                ::close(socket);
                return;
            }
            slots.Reap();
            slot = slots.FirstFree();
        }
        slot->socket = socket;
        slot->peer = peer;
        vFillSlot(*slot);
        ConnSlot* target = slot;
        try {
            slot->thread = std::make_unique<win32::Thread>([this, target]() -> unsigned {
                if (win32::wait_for_one(target->start_event, win32::kInfinite) != win32::kWaitObject0)
                    return 1;
                return nConnectionThread(*target);
            });
        } catch (const std::system_error&) {
            log_->eWrite(JwLog::kError, 0, kNoThread);
            ::close(socket);
            slot->socket = -1;
            continue;
        }
        slot->busy = true;
        slot->start_event.Set();
    }
}

bool ShellService::bDoWork() {
    log_->eWrite(JwLog::kAuditSuccess, 0, kStarted);
    if (!bReadSettings(shell_)) return true;
    if (!bStartUp()) return true;
    if (!listener_.Open(shell_.peers.listen_address, static_cast<std::uint16_t>(shell_.port), 10)) {
        log_->eWrite(JwLog::kError, 0, kNoListener);
        vShutDown();
        return true;
    }
    ConnSlots slots(static_cast<int>(std::max<std::int64_t>(shell_.max_connections, 1)));
    win32::Event accept_event(false, false);
    listener_.BindEvent(accept_event);
    listening_.Announce(name_, shell_.peers.listen_address, listener_.GetPort());
    while (!bShouldStop()) {
        if (win32::wait_for_one(accept_event, 1000) == win32::kWaitObject0) vAccept(slots);
    }
    vAfterAcceptLoop();
    // The threads are given their time together, and the wait ends as soon as the last is done.
    const std::int64_t deadline = win32::clock::elapsed_ms() +
                                  std::max<std::int64_t>(shell_.threads_to_die_seconds, 0) * 1000;
    bool running = slots.Reap();
    for (std::int64_t left; running && (left = deadline - win32::clock::elapsed_ms()) > 0;) {
        WaitForAThread(slots.Running(), left);
        running = slots.Reap();
    }
    if (running) log_->eWrite(JwLog::kError, 0, kThreadsLeft);
    vShutDown();
    listener_.Close();
    return false;
}

void ListenNotice::Announce(const char* name, const std::string& address, std::uint16_t port) {
    std::printf("%s: listening on %s port %u\n", name, address.c_str(),
                static_cast<unsigned>(port));
    std::fflush(stdout);
    port_ = port;
    ready_.Set();
}

bool WaitForAThread(const std::vector<win32::Thread*>& threads, std::int64_t ms) {
    if (threads.empty()) return false;
    std::vector<win32::Waitable*> objects(threads.begin(), threads.end());
    win32::wait_for_any(objects, ms);
    return true;
}

std::string TimeNow() {
    const auto now = win32::clock::local_now();
    char text[16];
    std::snprintf(text, sizeof text, "%0*d:%0*d:%0*d", 2, now.hour, 2, now.minute, 2, now.second);
    return text;
}

int RunServiceMain(int argc, char** argv, JwService& service, const char* name,
                   const char* banner) {
    if (argc > 2) {
        std::printf("%s\nUsage: %s install|remove|run\n\n", banner, argv[0]);
        return 1;
    }
    if (argc == 1)
        service.Initialize(name, nullptr);
    else
        service.bRunwithoutSCM(argc, argv, name, nullptr);
    return 0;
}

}  // namespace gwsvc
