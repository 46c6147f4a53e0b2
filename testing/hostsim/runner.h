#pragma once
// Inside the simulator's thread: the master side of the line, and the modem and host that work
// it. Not part of the library's interface.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/host_script.h"
#include "hostsim/log.h"
#include "hostsim/modem.h"

namespace zov::hostsim::detail {

// State that the test thread reads while the simulator runs; guarded by `mutex` except `stop`.
struct Shared {
    Shared();
    ~Shared();
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    mutable std::mutex mutex;
    std::condition_variable changed;
    Log log;
    std::vector<StepResult> results;
    std::string failure;
    int hosts_ended = 0;
    bool carrier = false;
    bool running = false;
    std::uint64_t idle_request = 0;  // raised by WaitIdle
    std::uint64_t idle_done = 0;     // the last request answered by an idle line
    std::atomic<bool> stop{false};
    int stop_fd = -1;        // eventfd: the thread must end
    int wake_fd = -1;        // eventfd: look at the line again (WaitIdle)
    int host_runs = 0;       // thread only
    bool real_time = false;  // set before the thread starts (RunInRealTime)
};

struct LineEvent {
    enum class Kind { kByte, kClosed, kEscape, kStop };
    Kind kind;
    char byte = 0;
};

// The master side. Every byte consumed and sent is logged when it is consumed or sent.
class Line {
  public:
    Line(int master_fd, Shared& shared);

    // The next byte, or why there is none: the program under test closed the line, sent "+++"
    // (only when `online`), or the simulator stops. Blocks until one of these.
    LineEvent Next(bool online);
    void Write(std::string_view bytes);
    void Event(std::string text);
    void SetCarrier(bool on);
    void SetEvenParity(bool on) { even_parity_ = on; }
    // Hangs up the near end, as a serial port whose carrier went: the program's descriptor
    // ends (POLLHUP) until it opens the line anew. Logged, also when the system refuses.
    void HangUpNearEnd();
    // Blocks until the program under test has the line open; false when stopping.
    bool WaitOpen();
    // Blocks until the program under test waits anew (a WaitIdle that began after every byte it
    // wrote so far was read), leaving that wait unanswered until the next read; false when the
    // line closes or the simulator stops.
    bool WaitProgramWait();
    // Once the program under test has read every byte sent to it, as WaitProgramWait; also ends
    // when a byte arrives first (it stays to be read): a request repeated only when the program
    // took the last one and still sends nothing.
    enum class Wake { kWait, kData, kClosed };
    Wake WaitProgramWaitOrData();
    // As WaitProgramWait, once the program under test has read every byte sent to it: a prompt
    // that must not arrive before the program has taken the answer in front of it.
    bool WaitProgramReadAndWait();

  private:
    enum class Probe { kData, kEmpty, kClosed };
    enum class Fill { kData, kClosed, kStop };
    Probe ProbeOnce();
    Fill FillRaw();
    std::uint64_t IdleRequest();
    // Answers the program's waits up to `request`; what was written before reaches its input
    // queue first.
    void AckIdle(std::uint64_t request);
    // The bytes in the program's input queue, -1 when it cannot be looked at.
    int SlaveQueue();
    // Moves what was written into that queue.
    void Deliver();
    Wake WaitProgramAnew(bool or_data);
    Wake WaitProgramRead(bool or_data);
    void WaitFds(bool with_master, int timeout_ms);
    bool MasterHungUp();
    // The speed the program set on its end of the line, 0 when it cannot be read.
    std::uint32_t SlaveBaud();

    int master_;
    std::string slave_path_;
    dev_t slave_device_ = 0;
    int looked_at_ = -1;  // the program's descriptor that SlaveQueue last looked at
    Shared& shared_;
    bool open_ = false;
    std::string raw_;  // read, not yet consumed
    std::size_t raw_pos_ = 0;
    std::string ready_;  // consumed, held back while a "+" run was open
    std::size_t ready_pos_ = 0;
    int plus_run_ = 0;
    bool even_parity_ = false;
    bool undelivered_ = false;  // written since the last Deliver
    // In real time: when the last byte read from the program has crossed the line.
    std::chrono::steady_clock::time_point wire_free_{};
};

// kCarrierDropped: the host hung up and the near end is to see its carrier go (DropCarrier).
enum class HostEnd { kCompleted, kFailed, kClosed, kEscape, kStop, kHostHangUp, kCarrierDropped };

// Runs one host script on the line; records its results and, when a step fails, the failure.
HostEnd RunHost(Line& line, Shared& shared, const HostScript& script, bool online);

void RunModem(Line& line, Shared& shared, const ModemScript& modem);
void RunDirect(Line& line, Shared& shared, const std::vector<HostScript>& hosts);

}  // namespace zov::hostsim::detail
