#pragma once
// A TCP/IP agency's permanent link to its processor host: a line connection whose line is a TCP
// socket on the UI loop. Host messages arrive as socket notifications, are cut by the agency's
// framing and run through the agency's receive script, which finishes the transaction they
// answer. Each agency keeps a primary and a secondary link; a link that cannot be opened is tried
// again later through the hub queue (30 seconds by default), and one the host drops is started
// again after a wait that doubles with every drop up to that time. A connect never waits: it
// completes through the loop's own events. An agency without a host address is not tried
// again until its links are started anew. The primary link has the agency's thread, which
// runs the send script whenever transactions are queued for the agency.
//
// The socket belongs to the UI loop: what the agency's thread writes is sent from the loop, and
// while one of its scripts runs the bytes that arrive stay in the link's frames for its
// synchronous reads; what they leave is handled as host messages once the script has ended.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/types.h"
#include "hostlink/host_frames.h"
#include "line/connection.h"

namespace net {
class TcpSocket;
class UiLoop;
}  // namespace net

namespace orlen {

class CAgency;

// The hub queue item that starts an agency's links again (value1: the agency number), and the
// one that restarts them all after a framing error or a host's close.
inline constexpr std::int32_t kQueueStartAgency = 104;
inline constexpr std::int32_t kQueueRestartAgencies = 105;
inline constexpr std::uint32_t kAgencyRetryTicks = 1800;
// Longest wait for a connect, in ms.
inline constexpr std::int64_t kConnectMs = 10000;

// The waits before a link is tried again, in ms: a dropped link waits `firstMs`, doubled with
// each drop that follows, up to `longestMs`, which is also the wait after a failed connect. Both
// are kept between 50 ms and 10 minutes, the first no longer than the longest.
struct HostLinkRetry {
    std::int64_t firstMs = 1000;
    std::int64_t longestMs = std::int64_t(kAgencyRetryTicks) * 1000 / 60;
};
void SetHostLinkRetry(std::int64_t firstMs, std::int64_t longestMs);
HostLinkRetry GetHostLinkRetry();
// Longest wait for an agency's thread to leave before its session is aborted, in ms.
inline constexpr std::int64_t kAgencyStopMs = 10000;

class CTcpHostConnection : public CConnection {
  public:
    CTcpHostConnection(CAgency* agency, net::UiLoop& loop);
    ~CTcpHostConnection() override;

    // A script's Open: true while the link stands; a link is never connected from a script.
    bool Open() override { return connected_; }
    // Starts the connect, once per link: false when it cannot start (no host address, or one
    // that does not resolve; logged); otherwise `done` is told later on the UI loop whether the
    // link stands. `done` may delete the link only through the loop (Post).
    bool BeginOpen(std::function<void(bool connected)> done);
    bool HasHost() const;
    void Close() override {}
    // Closes the socket for good (the links stay up between scripts, so Close does not), then
    // waits for the agency's thread: after 10 seconds its session is aborted, then it is joined.
    void Stop();
    void Write(const std::uint8_t* data, std::int32_t length, int flag, bool maskInLog) override;
    bool IsOpen() const override { return true; }
    // The next host frame in the agency's framing, for a script that waits for its answer: 0 with
    // `count` its bytes (0 after the time-out or once the link is down), 1 for a frame whose
    // head is no length or a link that is not open.
    int Read(std::uint8_t* buffer, std::int32_t& count, std::int32_t timeoutTicks,
             const KeepWaiting& keepWaiting) override;
    // Host frames that come meanwhile are dropped.
    void WaitTicks(std::int32_t ticks, const KeepWaiting& keepWaiting) override;
    // A frame of more than 4 bytes, read until the script's call stops.
    bool ReceivePacket(std::uint8_t* buffer, std::int32_t size) override;
    bool Connected() const { return connected_; }

    // Both length-prefixed texts; the port is decimal.
    void SetHost(const Byte* address, const Byte* port);
    void SetHostAddress(const std::string& address, int port);
    const std::string& HostAddress() const { return address_; }
    int Port() const { return port_; }

    // The agency's thread on this link: it sends what is queued for the agency.
    void StartAgencyThread();
    void RunAgencyLoop();
    // Runs the agency's receive script on one host message (UI thread).
    void RunReceiveScript(const std::string& message);

    // One of the agency's scripts running on this link, for its scope: it holds the agency's
    // script lock, and host bytes wait in the link's frames for its reads.
    class ScriptSession {
      public:
        explicit ScriptSession(CTcpHostConnection& link);
        ~ScriptSession();
        ScriptSession(const ScriptSession&) = delete;
        ScriptSession& operator=(const ScriptSession&) = delete;

      private:
        CTcpHostConnection& link_;
    };

    // Replaces the receive script for one whole host message (tests).
    std::function<void(const std::string& message)> onHostMessage;

  private:
    struct Wake;
    void OnReceive(int error);
    void OnClose(int error);
    // The whole host messages the frames hold, each to the receive script, until the link
    // restarts or goes down.
    void HandleFrames();
    void LogLink(const char* what) const;
    void WaitWake(std::int64_t ms);
    void JoinAgencyThread();
    void ConnectDone(int error);

    CAgency* agency_;
    net::UiLoop& loop_;
    std::shared_ptr<net::TcpSocket> socket_;
    std::mutex framesLock_;
    CHostFrames frames_;
    std::atomic<bool> connected_{false};
    bool opened_ = false;
    std::atomic<bool> scriptRunning_{false};
    std::shared_ptr<Wake> wake_;
    std::thread thread_;
    std::mutex doneLock_;
    std::condition_variable doneSignal_;
    bool done_ = false;
    std::mutex outboxLock_;
    std::shared_ptr<std::string> outbox_ = std::make_shared<std::string>();
    std::shared_ptr<int> alive_;  // what the agency's thread posts to the loop checks it
    std::thread::id uiThread_;
    std::string address_;
    int port_ = 0;
    std::function<void(bool)> connectDone_;
    std::uint64_t connectTimer_ = 0;
};

// The primary link first; the secondary only once the primary stands. Nothing for the hub's
// stand-alone agency. Links still connecting are dropped by a stop or a new start.
void StartAgencyConnections(CAgency* agency, net::UiLoop& loop);
// The hub queue's restart for the agency has come due: another drop may queue the next one.
void TakeAgencyRestart(std::int32_t agencyNumber);
void StopAgencyConnections(CAgency* agency);
void StartAllTcpAgencies(net::UiLoop& loop);
void StopAllTcpAgencies();

}  // namespace orlen
