#pragma once
// The shell the gateway services share: required settings read once at start, a listener whose
// connections each go to a worker thread on a numbered connection slot, reaping of ended
// threads, and the stop sequence that waits a while for them. A service supplies its settings,
// its start-up and shutdown, and the routine its connection threads run.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jw_listening_socket.h"
#include "jw_log.h"
#include "jw_registry.h"
#include "jw_service.h"
#include "win32/events.h"

namespace gwsvc {

// Reads values of one key, each required: a missing one is reported as the internal error that
// names it, and every later read fails too.
class RequiredSettings {
  public:
    RequiredSettings(JwLog& log, std::string key, const char* module);
    bool Number(const char* name, std::int64_t& value);
    bool Number(const char* name, DWORD& value);
    bool Text(const char* name, std::string& value);
    // A protected value: its sealed text opened, or a clear text as it stands. Never logged.
    bool Secret(const char* name, std::string& value);
    bool ok() const { return ok_; }

  private:
    bool KeyThere();
    bool Missing(const char* name);
    JwLog& log_;
    std::string key_;
    const char* module_;
    bool ok_ = true;
};

// Who may connect to a service that only serves its own peers: "ListenAddress" (default
// loopback) and "AllowedPeers", addresses separated by commas or blanks (default loopback).
struct PeerPolicy {
    std::string listen_address = "127.0.0.1";
    std::vector<std::string> allowed{"127.0.0.1"};
    bool open_to_all = false;
    void Read(const std::string& key);
    bool Allows(const std::string& address) const;
};

struct ConnSlot {
    int index = 0;
    std::string name;
    int socket = -1;
    std::string peer;
    std::unique_ptr<JwLog> log;
    win32::Event start_event{false, false};
    bool busy = false;
    // Last, so that it is joined before the rest of the slot goes.
    std::unique_ptr<win32::Thread> thread;
};

class ConnSlots {
  public:
    explicit ConnSlots(int count);
    ConnSlot* FirstFree();
    ConnSlot& Slot(int index) { return *slots_[static_cast<std::size_t>(index)]; }
    int Count() const { return static_cast<int>(slots_.size()); }
    const std::string& CountText() const { return count_text_; }
    // Frees the slots whose thread has ended; true while a busy slot's thread still runs.
    bool Reap();
    // The busy slots' threads that still run.
    std::vector<win32::Thread*> Running();

  private:
    std::vector<std::unique_ptr<ConnSlot>> slots_;
    std::string count_text_;
};

// The slot's log on first use (1003), else 1004, both with the slot's name.
void MakeSlotLog(ConnSlot& slot, const char* log_name, const char* key);

// The line a service prints once it listens, for whoever started it and waits to connect (an
// operator's console or the unit's journal), and the same news for a caller in its own process.
class ListenNotice {
  public:
    void Announce(const char* name, const std::string& address, std::uint16_t port);
    // Set once the service listens.
    win32::Event& Ready() { return ready_; }
    std::uint16_t Port() const { return port_.load(); }

  private:
    win32::Event ready_{true, false};
    std::atomic<std::uint16_t> port_{0};
};

struct ShellSettings {
    std::int64_t port = 0;
    std::int64_t max_connections = 0;
    std::int64_t threads_to_die_seconds = 0;
    PeerPolicy peers;
};

class ShellService : public JwService {
  public:
    // The numbers of the shell's records.
    static constexpr int kStarted = 1000, kAllBusy = 1001, kNoThread = 1002,
                         kThreadsLeft = 1040, kNoListener = 1041, kStopAsked = 1042;

    ShellService(JwLog* log, const char* name, std::string key);
    bool bDoWork() override;
    ListenNotice& Listening() { return listening_; }

  protected:
    // The service's settings, the shell's among them; false ends the start.
    virtual bool bReadSettings(ShellSettings& shell) = 0;
    virtual bool bStartUp() { return true; }
    virtual void vShutDown() {}
    virtual void vAfterAcceptLoop() { log_->eWrite(JwLog::kInformation, 0, kStopAsked); }
    // Runs on the slot's worker thread once its start event is set.
    virtual unsigned nConnectionThread(ConnSlot& slot) = 0;
    // Copies what a connection thread needs into its slot, on the service thread.
    virtual void vFillSlot(ConnSlot&) {}

    const std::string& Key() const { return key_; }
    const char* Name() const { return name_; }
    const ShellSettings& Shell() const { return shell_; }

  private:
    void vAccept(ConnSlots& slots);

    const char* name_;
    std::string key_;
    ShellSettings shell_;
    JwListeningSocket listener_;
    ListenNotice listening_;
};

// Waits up to `ms` for the first of the threads to end; false when none runs.
bool WaitForAThread(const std::vector<win32::Thread*>& threads, std::int64_t ms);

// The local time as the services' timer records show it: "hh:mm:ss".
std::string TimeNow();

// The console entry of every service: none (run under the service manager), one ("install",
// "remove", "run"), or the usage text and 1.
int RunServiceMain(int argc, char** argv, JwService& service, const char* name,
                   const char* banner);

}  // namespace gwsvc
