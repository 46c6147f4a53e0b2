#include "hostlink/tcp_host_connection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/diag_log.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "host.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "net/winsock.h"
#include "routines/hub_routines.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "shared/socket_errors.h"
#include "transaction/transaction.h"
#include "win32/clock.h"
#include "win32/events.h"
#include "win32/timers.h"

namespace orlen {

namespace {

constexpr std::size_t kHostAddressText = 22;
constexpr std::size_t kHostPortText = 58;
constexpr std::size_t kBackupAddressText = 94;
constexpr std::size_t kBackupPortText = 130;
constexpr int kReceiveChunk = 2048;
constexpr std::int64_t kWakeTickMs = 16;
constexpr std::int64_t kIdleWaitMs = 600 * kWakeTickMs;
constexpr std::int64_t kReadWaitMs = 10 * kWakeTickMs;
constexpr std::int32_t kPacketReadTicks = 10;
constexpr std::int32_t kShortestPacket = 4;

bool Framed(const CAgency* agency) { return agency->Word(kAgencyFraming) != 0; }

void LogSocketError(int error) {
    if (error != 0) HubLogLine(SocketErrorText(error));
}

std::string PText(const Byte* text) {
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

}  // namespace

struct CTcpHostConnection::Wake {
    win32::Event event{false, false};
};

namespace {

// The wake of each agency's thread by agency number, for the queue's callback, which runs on
// whichever thread queues a transaction.
struct AgencyWakes {
    std::mutex lock;
    std::map<std::int16_t, std::shared_ptr<void>> byAgency;
    std::map<std::int16_t, std::function<void()>> signal;
};
AgencyWakes& Wakes() {
    static AgencyWakes wakes;
    return wakes;
}

// Links still connecting, drops since the last host message, restarts queued: by agency.
struct HostLinkStarts {
    net::UiLoop* loop = nullptr;
    std::map<std::int16_t, std::unique_ptr<CTcpHostConnection>> connecting;
    std::map<std::int16_t, int> drops;
    std::set<std::int16_t> restartQueued;
    HostLinkRetry retry;
};
HostLinkStarts& Starts() { return E().Module<HostLinkStarts>(); }

std::uint32_t RetryTicks(std::int64_t ms) {
    return std::uint32_t(std::max<std::int64_t>(ms * 60 / 1000, 1));
}

// One restart at a time for the agency, after a wait that doubles with every drop.
void QueueAgencyRestart(std::int16_t agency) {
    HostLinkStarts& s = Starts();
    if (!s.restartQueued.insert(agency).second) return;
    const int drops = std::min(s.drops[agency]++, 20);
    const std::int64_t wait = std::min(s.retry.firstMs << drops, s.retry.longestMs);
    PostHubQueueItem(kQueueRestartAgencies, nullptr, agency, 0, RetryTicks(wait));
}

void TransactionQueued(CSignalEvent*, std::uint32_t agencyNumber, std::uint32_t) {
    AgencyWakes& w = Wakes();
    std::lock_guard<std::mutex> hold(w.lock);
    const auto it = w.signal.find(std::int16_t(agencyNumber));
    if (it != w.signal.end()) it->second();
}

}  // namespace

CTcpHostConnection::CTcpHostConnection(CAgency* agency, net::UiLoop& loop)
    : agency_(agency),
      loop_(loop),
      frames_(Framed(agency)),
      wake_(std::make_shared<Wake>()),
      alive_(std::make_shared<int>(0)),
      uiThread_(std::this_thread::get_id()) {
    // The agency's thread and the UI thread run the links' scripts beside dial-outs and
    // settlements: none of them may end another's call.
    ownsItsCall = true;
}

CTcpHostConnection::~CTcpHostConnection() { Stop(); }

void CTcpHostConnection::LogLink(const char* what) const {
    char line[160];
    std::snprintf(line, sizeof line, "%s - %s : %i", what, address_.c_str(), port_);
    HubLogLine(line);
}

bool CTcpHostConnection::HasHost() const {
    return !address_.empty() && port_ > 0 && port_ <= 65535;
}

bool CTcpHostConnection::BeginOpen(std::function<void(bool connected)> done) {
    // A link once started (and perhaps stopped) is never connected again: a new one is made.
    if (opened_) return false;
    opened_ = true;
    StampCallDate();
    // No host to call: nothing waits for a connect that cannot be made.
    if (!HasHost()) {
        LogLink("Unable to start connection");
        return false;
    }
    socket_ = std::make_shared<net::TcpSocket>(loop_);
    const int error =
        socket_->BeginConnect(address_, std::uint16_t(port_), [this](int e) { ConnectDone(e); });
    if (error != 0) {
        socket_.reset();
        LogSocketError(error);
        LogLink("Unable to start connection");
        return false;
    }
    connectDone_ = std::move(done);
    // A connect that has not been made within its time is no link.
    connectTimer_ = win32::timers::set_timer(kConnectMs, [this] {
        if (socket_ != nullptr) socket_->Close();
        ConnectDone(net::winsock::kTimedOut);
    });
    return true;
}

void CTcpHostConnection::ConnectDone(int error) {
    win32::timers::kill_timer(connectTimer_);
    connectTimer_ = 0;
    std::function<void(bool)> done = std::move(connectDone_);
    connectDone_ = nullptr;
    if (error != 0) {
        if (socket_ != nullptr) socket_->Close();
        LogSocketError(error);
        LogLink("Unable to start connection");
        if (done) done(false);
        return;
    }
    // A request is written in pieces (its head, then its data) and waits for its answer.
    socket_->SendAtOnce();
    socket_->onReceive = [this](int e) { OnReceive(e); };
    socket_->onClose = [this](int e) { OnClose(e); };
    {
        std::lock_guard<std::mutex> hold(framesLock_);
        frames_.Reset();
    }
    connected_ = true;
    CConnection::Open();
    LogLink("Connection started");
    if (done) done(true);
}

void CTcpHostConnection::Stop() {
    win32::timers::kill_timer(connectTimer_);
    connectTimer_ = 0;
    connectDone_ = nullptr;
    if (socket_ != nullptr) socket_->Close();
    if (connected_) {
        connected_ = false;
        LogLink("Connection stopped");
    }
    if (thread_.joinable()) {
        {
            AgencyWakes& w = Wakes();
            std::lock_guard<std::mutex> hold(w.lock);
            const auto it = w.byAgency.find(agency_->number);
            if (it != w.byAgency.end() && it->second == wake_) {
                w.byAgency.erase(it);
                w.signal.erase(agency_->number);
                agency_->queue.event.callback = nullptr;
            }
        }
        wake_->event.Set();
        JoinAgencyThread();
    }
    socket_.reset();
}

void CTcpHostConnection::JoinAgencyThread() {
    // Counted on the platform clock; a manual one stands still, so there the steps count.
    const bool manual = win32::clock::is_manual();
    const std::int64_t start = win32::clock::elapsed_ms();
    std::int64_t stepped = 0;
    std::unique_lock<std::mutex> hold(doneLock_);
    while (!done_) {
        const std::int64_t waited =
            std::max(win32::clock::elapsed_ms() - start, stepped);
        if (waited >= kAgencyStopMs) {
            aborted = true;
            hold.unlock();
            wake_->event.Set();
            agency_->FailAll(nullptr);
            LogLink("Agency session aborted");
            hold.lock();
            break;
        }
        doneSignal_.wait_for(hold, std::chrono::milliseconds(manual ? 1 : 10));
        stepped += 10;
    }
    hold.unlock();
    thread_.join();
}

void CTcpHostConnection::Write(const std::uint8_t* data, std::int32_t length, int, bool mask) {
    if (!connected_ || aborted || length <= 0) return;
    if (CDiagLog::IsOpen()) CDiagLog::Write(data, length, kDiagSent, mask);
    if (std::this_thread::get_id() == uiThread_) {
        {
            // After what the agency's thread has waiting, not before it.
            std::lock_guard<std::mutex> hold(outboxLock_);
            if (!outbox_->empty()) {
                outbox_->append(reinterpret_cast<const char*>(data), std::size_t(length));
                return;
            }
        }
        socket_->Send(data, length);
        return;
    }
    // The socket is the UI loop's: the agency's thread has it sent there, in order, what it
    // wrote meanwhile in one piece.
    {
        std::lock_guard<std::mutex> hold(outboxLock_);
        const bool posted = !outbox_->empty();
        outbox_->append(reinterpret_cast<const char*>(data), std::size_t(length));
        if (posted) return;
    }
    std::weak_ptr<net::TcpSocket> socket = socket_;
    loop_.Post([this, socket, outbox = outbox_] {
        auto s = socket.lock();
        if (s == nullptr) return;
        std::string bytes;
        {
            std::lock_guard<std::mutex> hold(outboxLock_);
            bytes.swap(*outbox);
        }
        s->Send(bytes.data(), int(bytes.size()));
    });
}

void CTcpHostConnection::WaitWake(std::int64_t ms) { win32::wait_for_one(wake_->event, ms); }

int CTcpHostConnection::Read(std::uint8_t* buffer, std::int32_t& count, std::int32_t timeoutTicks,
                             const KeepWaiting& keepWaiting) {
    const std::int32_t room = count;
    count = 0;
    if (!connected_) return 1;
    const std::uint32_t start = GetTicks();
    for (;;) {
        std::string message;
        CHostFrames::Result result;
        {
            std::lock_guard<std::mutex> hold(framesLock_);
            result = frames_.Next(message);
            if (result == CHostFrames::kLengthError) frames_.Reset();
        }
        if (result == CHostFrames::kLengthError) return 1;
        if (result == CHostFrames::kMessage) {
            const std::size_t n = std::min(message.size(), std::size_t(std::max(room, 0)));
            std::memcpy(buffer, message.data(), n);
            count = std::int32_t(n);
            return 0;
        }
        if (!connected_ || aborted) return 0;
        if (GetTicks() - start >= std::uint32_t(std::max(timeoutTicks, 0))) return 0;
        if (keepWaiting && !keepWaiting()) return 0;
        WaitWake(kReadWaitMs);
    }
}

void CTcpHostConnection::WaitTicks(std::int32_t ticks, const KeepWaiting& keepWaiting) {
    const std::uint32_t start = GetTicks();
    while (GetTicks() - start < std::uint32_t(std::max(ticks, 0)) && connected_ && !aborted &&
           (!keepWaiting || keepWaiting())) {
        {
            std::lock_guard<std::mutex> hold(framesLock_);
            frames_.Reset();
        }
        WaitWake(kReadWaitMs);
    }
    std::lock_guard<std::mutex> hold(framesLock_);
    frames_.Reset();
}

bool CTcpHostConnection::ReceivePacket(std::uint8_t* buffer, std::int32_t size) {
    if (size < 2) return false;
    while (connected_ && !aborted && !IsCancelled()) {
        std::int32_t count = size - 1;
        if (Read(buffer, count, kPacketReadTicks, [this] { return !IsCancelled(); }) != 0)
            return false;
        if (count > kShortestPacket) {
            buffer[count] = 0;
            Calls().receivedLength = std::int16_t(count);
            return true;
        }
    }
    return false;
}

void CTcpHostConnection::SetHost(const Byte* address, const Byte* port) {
    SetHostAddress(PText(address), std::atoi(PText(port).c_str()));
}

void CTcpHostConnection::SetHostAddress(const std::string& address, int port) {
    address_ = address.substr(0, 35);
    port_ = port;
}

void CTcpHostConnection::StartAgencyThread() {
    if (thread_.joinable()) return;
    {
        AgencyWakes& w = Wakes();
        std::lock_guard<std::mutex> hold(w.lock);
        w.byAgency[agency_->number] = wake_;
        w.signal[agency_->number] = [wake = wake_] { wake->event.Set(); };
        agency_->queue.event.userData = std::uint32_t(agency_->number);
        agency_->queue.event.callback = TransactionQueued;
    }
    done_ = false;
    thread_ = std::thread([this] {
        RunAgencyLoop();
        std::lock_guard<std::mutex> hold(doneLock_);
        done_ = true;
        doneSignal_.notify_all();
    });
}

CTcpHostConnection::ScriptSession::ScriptSession(CTcpHostConnection& link) : link_(link) {
    link_.agency_->scriptLock.Lock();
    link_.scriptRunning_ = true;
}

CTcpHostConnection::ScriptSession::~ScriptSession() {
    link_.scriptRunning_ = false;
    link_.agency_->scriptLock.Unlock();
}

void CTcpHostConnection::RunAgencyLoop() {
    while (connected_ && !aborted) {
        for (std::int32_t before = agency_->queue.Count(); connected_ && !aborted && before > 0;) {
            {
                ScriptSession session(*this);
                GetHost().UpdateStatusDisplay(kHubAuthorizing, 1);
                SetRunMode(kRunAgencyQueue);
                // The queue command takes what is queued and does not wait for more.
                stopWord = 1;
                Bind(nullptr, agency_, nullptr, nullptr);
                RunAgencyScript(agency_->Word(kAgencyQueueScript));
                Unbind();
                const Byte none[1] = {0};
                SetProgressText(none);
                GetHost().UpdateStatusDisplay(kHubIdle, 0);
            }
            // What came meanwhile and no read of the script took.
            loop_.Post([this, alive = std::weak_ptr<int>(alive_)] {
                if (alive.lock()) HandleFrames();
            });
            const std::int32_t after = agency_->queue.Count();
            // A script that took nothing would only run again: it waits for the next wake.
            if (after >= before) break;
            before = after;
        }
        // A manual clock never moves by itself: there the thread waits for its wake alone.
        WaitWake(win32::clock::is_manual() ? win32::kInfinite : kIdleWaitMs);
    }
}

void CTcpHostConnection::OnReceive(int error) {
    if (error != 0) {
        LogSocketError(error);
        return;
    }
    std::uint8_t buffer[kReceiveChunk];
    const int n = socket_->Receive(buffer, sizeof buffer);
    if (n <= 0) return;
    if (CDiagLog::IsOpen()) CDiagLog::Write(buffer, n, kDiagReceived, false);
    {
        std::lock_guard<std::mutex> hold(framesLock_);
        frames_.Append(buffer, std::size_t(n));
    }
    // A script of the agency's thread may be reading: it takes what it waits for.
    if (scriptRunning_) {
        wake_->event.Set();
        return;
    }
    HandleFrames();
}

void CTcpHostConnection::HandleFrames() {
    LockHold hold(agency_->scriptLock);
    while (connected_) {
        std::string message;
        CHostFrames::Result result;
        {
            std::lock_guard<std::mutex> frames(framesLock_);
            result = frames_.Next(message);
            if (result == CHostFrames::kLengthError) frames_.Reset();
        }
        if (result == CHostFrames::kNone) return;
        if (result == CHostFrames::kLengthError) {
            HubLogLine("Message length error");
            // Not from inside this socket's own notification: the links go through the queue.
            QueueAgencyRestart(agency_->number);
            return;
        }
        // The host answers: the waits after its drops start short again.
        Starts().drops.erase(agency_->number);
        if (onHostMessage) {
            onHostMessage(message);
            continue;
        }
        // The primary link keeps the transactions sent and waiting for their answers.
        auto* primary = dynamic_cast<CTcpHostConnection*>(agency_->primaryConnection);
        (primary != nullptr ? primary : this)->RunReceiveScript(message);
    }
}

void CTcpHostConnection::RunReceiveScript(const std::string& message) {
    const std::int16_t script = agency_->Word(kAgencyReceiveScript);
    const std::int32_t size = agency_->Word(kAgencyBufferSize);
    if (script == 0 || size <= 0) return;
    LockHold hold(agency_->scriptLock);
    if (!ReserveBuffers(std::size_t(size) + 1, std::size_t(size) + 1)) return;
    GetHost().UpdateStatusDisplay(kHubAuthorizing, 1);
    const std::size_t n = std::min(message.size(), std::size_t(size));
    std::memcpy(ReceiveBuffer().data, message.data(), n);
    ReceiveBuffer().data[n] = 0;
    Calls().receivedLength = std::int16_t(n);
    SetRunMode(kRunSingle);
    if (CWorkStation* current = CurrentWorkStation()) current->SetCurrentTransaction(nullptr, nullptr);
    Bind(nullptr, agency_, nullptr, nullptr);
    const std::int32_t waiting = WaitQueue().Count();
    RunAgencyScript(script);
    // The script matched the answer to a transaction it had sent: that one is done.
    CWorkStation* ws = BoundWorkStation();
    CTransaction* t = ws != nullptr ? ws->CurrentTransaction() : nullptr;
    if (t != nullptr && WaitQueue().Count() < waiting) {
        AddHubStatistic(kStatCalls, 1);
        t->StampDateTime(RunMode());
        FinishTransaction(t);
    }
    Unbind();
    GetHost().UpdateStatusDisplay(kHubIdle, 0);
}

void CTcpHostConnection::OnClose(int error) {
    LogSocketError(error);
    if (!connected_) return;
    // Our end closes at once: a dropped link holds no socket while its restart waits.
    connected_ = false;
    socket_->Close();
    wake_->event.Set();
    LogLink("Connection stopped");
    // Not from inside this socket's own notification: the links go through the queue.
    QueueAgencyRestart(agency_->number);
}

void StopAgencyConnections(CAgency* agency) {
    HostLinkStarts& starts = Starts();
    if (const auto it = starts.connecting.find(agency->number); it != starts.connecting.end()) {
        // Deleted from the loop: the connect's own notification may be what stops it.
        auto* link = it->second.release();
        starts.connecting.erase(it);
        link->Stop();
        starts.loop->Post([link] { delete link; });
    }
    for (CConnection** slot : {&agency->primaryConnection, &agency->secondaryConnection}) {
        delete *slot;
        *slot = nullptr;
    }
}

namespace {

// Starts the agency's link to the host at the offsets of its communications record; `stood` is
// told once it stands. A link that fails is tried again after the longest wait, the whole
// agency anew; one without a host address is not.
void OpenLink(CAgency* agency, net::UiLoop& loop, std::size_t address, std::size_t port,
              std::function<void(CTcpHostConnection*)> stood) {
    HostLinkStarts& starts = Starts();
    starts.loop = &loop;
    auto link = std::make_unique<CTcpHostConnection>(agency, loop);
    const Byte* comm = agency->commSettings;
    if (comm != nullptr) link->SetHost(comm + address, comm + port);
    CTcpHostConnection* raw = link.get();
    const std::int16_t number = agency->number;
    const bool started = link->BeginOpen([raw, number, stood = std::move(stood)](bool connected) {
        HostLinkStarts& s = Starts();
        const auto it = s.connecting.find(number);
        if (it == s.connecting.end() || it->second.get() != raw) return;
        std::unique_ptr<CTcpHostConnection> done = std::move(it->second);
        s.connecting.erase(it);
        if (connected) {
            stood(done.release());
            return;
        }
        s.loop->Post([link = done.release()] { delete link; });
        PostHubQueueItem(kQueueStartAgency, nullptr, number, 0, RetryTicks(s.retry.longestMs));
    });
    if (started) {
        starts.connecting[number] = std::move(link);
    } else if (link->HasHost()) {
        PostHubQueueItem(kQueueStartAgency, nullptr, number, 0, RetryTicks(starts.retry.longestMs));
    }
}

}  // namespace

void StartAgencyConnections(CAgency* agency, net::UiLoop& loop) {
    StopAgencyConnections(agency);
    if (IsStandaloneAgency(E().primaryAgencyNumber)) return;
    OpenLink(agency, loop, kHostAddressText, kHostPortText,
             [agency, &loop](CTcpHostConnection* primary) {
                 agency->primaryConnection = primary;
                 primary->StartAgencyThread();
                 OpenLink(agency, loop, kBackupAddressText, kBackupPortText,
                          [agency](CTcpHostConnection* secondary) {
                              agency->secondaryConnection = secondary;
                          });
             });
}

void TakeAgencyRestart(std::int32_t agencyNumber) {
    Starts().restartQueued.erase(std::int16_t(agencyNumber));
}

void SetHostLinkRetry(std::int64_t firstMs, std::int64_t longestMs) {
    constexpr std::int64_t kShortest = 50, kLongest = 600000;
    HostLinkRetry& retry = Starts().retry;
    retry.longestMs = std::clamp(longestMs, kShortest, kLongest);
    retry.firstMs = std::clamp(firstMs, kShortest, retry.longestMs);
}

HostLinkRetry GetHostLinkRetry() { return Starts().retry; }

void StartAllTcpAgencies(net::UiLoop& loop) {
    CQueue& list = AgencyList();
    for (CListItem* item = list.First(); item != nullptr; item = item->next) {
        auto* agency = static_cast<CAgency*>(item);
        if (agency->IsTcpIp()) StartAgencyConnections(agency, loop);
        if (item == list.Last()) break;
    }
}

void StopAllTcpAgencies() {
    CQueue& list = AgencyList();
    for (CListItem* item = list.First(); item != nullptr; item = item->next) {
        auto* agency = static_cast<CAgency*>(item);
        if (agency->IsTcpIp()) StopAgencyConnections(agency);
        if (item == list.Last()) break;
    }
}

}  // namespace orlen
