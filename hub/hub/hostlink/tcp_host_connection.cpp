#include "hostlink/tcp_host_connection.h"

#include <cstdio>
#include <cstdlib>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/diag_log.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "routines/hub_routines.h"
#include "setup/records.h"

namespace orlen {

namespace {

constexpr std::size_t kHostAddressText = 22;
constexpr std::size_t kHostPortText = 58;
constexpr std::size_t kBackupAddressText = 94;
constexpr std::size_t kBackupPortText = 130;
constexpr int kReceiveChunk = 2048;

bool Framed(const CAgency* agency) { return agency->Word(kAgencyFraming) != 0; }

std::string PText(const Byte* text) {
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

}  // namespace

CTcpHostConnection::CTcpHostConnection(CAgency* agency, net::UiLoop& loop)
    : agency_(agency), loop_(loop), frames_(Framed(agency)) {}

CTcpHostConnection::~CTcpHostConnection() { Stop(); }

void CTcpHostConnection::LogLink(const char* what) const {
    char line[160];
    std::snprintf(line, sizeof line, "%s - %s : %i", what, address_.c_str(), port_);
    HubLogLine(line);
}

bool CTcpHostConnection::Open() {
    if (connected_) return true;
    StampCallDate();
    socket_ = std::make_unique<net::TcpSocket>(loop_);
    // A connect that has not been made within its time is no link.
    const std::uint32_t start = GetTicks();
    socket_->cancelWait = [start] { return GetTicks() - start >= kConnectTicks; };
    const int error = socket_->Connect(address_, std::uint16_t(port_));
    if (error != 0 || port_ <= 0 || port_ > 65535) {
        socket_.reset();
        LogLink("Unable to start connection");
        return false;
    }
    socket_->cancelWait = nullptr;
    socket_->onReceive = [this](int e) { OnReceive(e); };
    socket_->onClose = [this](int e) { OnClose(e); };
    frames_.Reset();
    connected_ = true;
    CConnection::Open();
    LogLink("Connection started");
    return true;
}

void CTcpHostConnection::Stop() {
    if (!connected_) return;
    connected_ = false;
    socket_.reset();
    LogLink("Connection stopped");
}

void CTcpHostConnection::Write(const std::uint8_t* data, std::int32_t length, int, bool mask) {
    if (!connected_ || length <= 0) return;
    socket_->Send(data, length);
    if (CDiagLog::IsOpen()) CDiagLog::Write(data, length, kDiagSent, mask);
}

void CTcpHostConnection::SetHost(const Byte* address, const Byte* port) {
    SetHostAddress(PText(address), std::atoi(PText(port).c_str()));
}

void CTcpHostConnection::SetHostAddress(const std::string& address, int port) {
    address_ = address.substr(0, 35);
    port_ = port;
}

void CTcpHostConnection::OnReceive(int error) {
    if (error != 0) {
        HubLogError(error);
        return;
    }
    std::uint8_t buffer[kReceiveChunk];
    const int n = socket_->Receive(buffer, sizeof buffer);
    if (n <= 0) return;
    if (CDiagLog::IsOpen()) CDiagLog::Write(buffer, n, kDiagReceived, false);
    frames_.Append(buffer, std::size_t(n));
    std::string message;
    for (;;) {
        const CHostFrames::Result result = frames_.Next(message);
        if (result == CHostFrames::kNone) return;
        if (result == CHostFrames::kLengthError) {
            HubLogLine("Message length error");
            frames_.Reset();
            // Not from inside this socket's own notification: the links go through the queue.
            PostHubQueueItem(kQueueRestartAgencies, nullptr, agency_->number, 0, 0);
            return;
        }
        if (onHostMessage) onHostMessage(message);
        if (!connected_) return;
    }
}

void CTcpHostConnection::OnClose(int error) {
    HubLogError(error);
    PostHubQueueItem(kQueueRestartAgencies, nullptr, agency_->number, 0, 0);
}

void StopAgencyConnections(CAgency* agency) {
    for (CConnection** slot : {&agency->primaryConnection, &agency->secondaryConnection}) {
        delete *slot;
        *slot = nullptr;
    }
}

namespace {

CTcpHostConnection* OpenLink(CAgency* agency, net::UiLoop& loop, std::size_t address,
                             std::size_t port) {
    auto link = std::make_unique<CTcpHostConnection>(agency, loop);
    const Byte* comm = agency->commSettings;
    if (comm != nullptr) link->SetHost(comm + address, comm + port);
    if (link->Open()) return link.release();
    PostHubQueueItem(kQueueStartAgency, nullptr, agency->number, 0, kAgencyRetryTicks);
    return nullptr;
}

}  // namespace

void StartAgencyConnections(CAgency* agency, net::UiLoop& loop) {
    StopAgencyConnections(agency);
    if (IsStandaloneAgency(E().primaryAgencyNumber)) return;
    agency->primaryConnection = OpenLink(agency, loop, kHostAddressText, kHostPortText);
    if (agency->primaryConnection == nullptr) return;
    agency->secondaryConnection = OpenLink(agency, loop, kBackupAddressText, kBackupPortText);
}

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
