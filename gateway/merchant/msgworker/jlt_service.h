#pragma once
// The merchant service: its settings, the kit's start-up with the operator's PIN, the listening
// socket whose connections go to a fixed pool of worker slots, and the capture timer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jw_listening_socket.h"
#include "jw_service.h"
#include "odbc/database.h"
#include "setkit/setkit.h"
#include "win32/events.h"
#include "worker.h"

namespace jlt {


struct ServiceSettings {
    std::int64_t port = 0;
    std::int64_t max_threads = 0;
    std::int64_t read_timeout = 0;
    std::int64_t exit_timeout = 0;
    std::int64_t capture_start = 0;
    std::int64_t capture_interval = 0;
    std::string connect;
    std::string listen_address = "127.0.0.1";
    std::vector<std::string> allowed_peers{"127.0.0.1"};
};

// The run loop's pool; only the run loop changes which slots are in use.
class CSocketThreadPool {
  public:
    explicit CSocketThreadPool(int count);
    ~CSocketThreadPool();
    // Frees the slots whose thread has ended; the slot count.
    int nReapFinishedSlots();
    CSocketThreadSlot* FreeSlot();
    int Count() const { return static_cast<int>(slots_.size()); }
    std::string CountText() const { return std::to_string(slots_.size()); }
    CSocketThreadSlot& Slot(int index) { return *slots_[static_cast<std::size_t>(index)]; }

  private:
    std::vector<std::unique_ptr<CSocketThreadSlot>> slots_;
};

class CJLTService : public JwService {
  public:
    explicit CJLTService(JwLog* log);
    ~CJLTService() override;
    bool bDoWork() override;

    // The first eight values (and the listening address and peers); false when one is missing.
    bool bReadServiceSettings(ServiceSettings& settings);
    // Asks for the PIN and starts the kit on the service's own connection.
    bool bStartToolkit(setkit::ToolkitAppContext& context);
    // True when a capture run is due now, from CaptureLevel.
    bool bCaptureDue();
    // Seconds from now to the next hhmm of local time; -1 for a value that is no time of day.
    static std::int64_t SecondsUntil(std::int64_t hhmm);

  protected:
    std::string UnitServiceLines() const override;

  private:
    void vAcceptConnection();
    void vStartCapture();
    void vArmCaptureTimer(std::int64_t seconds);
    void vSetFirstCaptureTimer(std::int64_t start_time, std::int64_t interval_seconds);
    // A free slot, waiting in one-second steps; null when the service is stopping.
    CSocketThreadSlot* TakeSlot();
    bool StartOnSlot(CSocketThreadSlot& slot, bool capture);
    bool PeerAllowed(const std::string& address) const;

    setkit::Toolkit* toolkit_ = nullptr;
    win32::WaitableTimer capture_timer_{false};
    win32::Event accept_event_{false, false};
    JwListeningSocket listener_;
    std::unique_ptr<CSocketThreadPool> pool_;
    WorkerSettings worker_;
    ServiceSettings settings_;
};

}  // namespace jlt
