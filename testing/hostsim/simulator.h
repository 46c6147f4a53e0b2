#pragma once
// The far end of a serial line for tests: a pseudo-terminal pair whose master side is worked by
// a simulated modem and processor host in a thread of their own. The test hands slave_path() to
// the program under test (the serial layer maps "COMn" to it), which then dials, logs in and
// exchanges blocks as it would with a real modem and host.
//
// Determinism: the simulator is driven only by the bytes it receives; it has no clock. A test
// whose program under test runs on a manual clock calls WaitIdle() wherever that program waits,
// so that everything written so far has been read and answered before the program looks again.
// Closing the slave is how the line hangs up (a pseudo-terminal has no DTR); a close followed at
// once by a new open is only seen when WaitIdle() runs between them, as it does when the program
// waits before reopening.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/host_script.h"
#include "hostsim/log.h"
#include "hostsim/modem.h"
#include "hostsim/pty_pair.h"

namespace zov::hostsim {

namespace detail {
struct Shared;
}

class Simulator {
  public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration kSafety{10000};  // limit of every wait, only against a hang

    // Opens the pseudo-terminal pair; nothing runs until a Start call. ok() tells whether the
    // pair could be opened (error() says why not).
    Simulator();
    // Stops the thread and closes the pair.
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool ok() const { return pty_.ok(); }
    const std::string& error() const { return pty_.error(); }
    const std::string& slave_path() const { return pty_.slave_path(); }

    // A modem line: the modem answers commands and dials; each connection runs the host script
    // of its dial outcome. False when the pair is not open or a Start call was made before.
    bool StartModem(ModemScript modem);
    // A direct line (no modem): the scripts run one per opening of the line, in order; the
    // first starts as soon as the program under test opens the slave.
    bool StartDirect(std::vector<HostScript> hosts);
    bool StartDirect(HostScript host) { return StartDirect(std::vector<HostScript>{host}); }

    // Before a Start call, for a program under test on the real clock (in a process of its own,
    // which calls no WaitIdle): nothing is answered sooner than the bytes before it could have
    // crossed a line at the speed the program set on its end (ten bits a character), as on a
    // real line, where a program's wait for the echo of what it sent ends before any answer can
    // come; and a host that waits for the program to listen (SendWhenWaited, a batch's next
    // opening) takes a program that has read everything and sent nothing for a host's
    // turnaround (200 ms) as listening.
    void RunInRealTime(bool on = true);

    // Ends the thread, also while it waits for bytes. Idempotent.
    void Stop();

    // Returns once the simulator has read and handled every byte written to the line before the
    // call and waits for more (or has stopped); what it sent is in the slave's input queue, or
    // follows bytes there that the program has not read yet. False only when the safety limit
    // ran out.
    bool WaitIdle(Duration safety = kSafety);
    // Returns once `count` host runs have ended (completed, failed or hung up).
    bool WaitHostsEnded(int count = 1, Duration safety = kSafety);

    // Snapshots, safe while the simulator runs.
    Log log() const;
    std::vector<StepResult> results() const;
    // The results of one host run.
    std::vector<StepResult> results(int host) const;
    // The first failure ("host 0 step 2 expect_control: expected {ACK}, got {NAK}"); empty when
    // no step failed.
    std::string failure() const;
    int hosts_ended() const;
    // The modem's carrier (on a direct line: the line is open and a host runs).
    bool carrier() const;

  private:
    bool Launch(std::function<void()> body);
    PtyPair pty_;
    std::unique_ptr<detail::Shared> shared_;
    std::thread thread_;
    bool started_ = false;
};

}  // namespace zov::hostsim
