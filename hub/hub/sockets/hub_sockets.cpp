#include "sockets/hub_sockets.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "base/diag_log.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/pstring.h"
#include "net/winsock.h"
#include "routines/hub_routines.h"
#include "shared/hub_record.h"
#include "shared/socket_errors.h"
#include "transaction/transaction.h"

namespace orlen {

namespace {

constexpr std::size_t kHalfBuffer = 2048;
constexpr int kLayoutTransactionPush = 2011, kLayoutMerchantPush = 2091;

// The live connections by id; ids are never given again.
struct ConnectionModule {
    std::map<ConnectionId, CSrvSocket*> live;
    std::function<void(std::function<void()>)> poster;
    std::thread::id uiThread;
};
ConnectionModule& Connections() { return E().Module<ConnectionModule>(); }
ConnectionId NextId() {
    static std::uint64_t next = 0;
    return ++next;
}

}  // namespace

// ---- the workstation entry ----

CWorkStationLink::~CWorkStationLink() {
    EndSession();
    connection = 0;
}

void CWorkStationLink::EndSession() {
    if (counted && Hub().clientsLoggedOn > 0) --Hub().clientsLoggedOn;
    counted = false;
    active = 0;
}

bool CWorkStationLink::Option(std::size_t offset) const {
    const Byte* services = ServicesRecord();
    return services != nullptr && services[offset] != 0;
}

void CWorkStationLink::GetName(Byte* out) {
    const char* name = reinterpret_cast<const char*>(identity + 4);
    if (name[0] != 0) {
        CStrToPStr(std::string(name, strnlen(name, 31)).c_str(), out);
    } else {
        CStrToPStr(DottedAddress(identity).c_str(), out);
    }
}

bool CWorkStationLink::IsMerchantAccount() {
    std::uint32_t address = 0;
    std::memcpy(&address, identity, 4);
    return address == 0;
}

int CWorkStationLink::Send(std::string_view text) {
    ConnectionModule& m = Connections();
    if (m.poster && std::this_thread::get_id() != m.uiThread) {
        m.poster([id = connection, bytes = std::string(text)] {
            SendToWorkStation(id, bytes.data(), int(bytes.size()));
        });
        return int(text.size());
    }
    return SendToWorkStation(connection, text.data(), int(text.size()));
}

void SetUiPoster(std::function<void(std::function<void()>)> poster) {
    ConnectionModule& m = Connections();
    m.poster = std::move(poster);
    m.uiThread = std::this_thread::get_id();
}

void CWorkStationLink::MerchantRecordChanged(Byte* merchantRecord) {
    SendMerchantRecord(merchantRecord);
}

void CWorkStationLink::SendMerchantRecord(Byte* merchantRecord) {
    if (!LoggedOn() || connection == 0) return;
    PushCurrent();
    Byte* kept = context[1];
    if (merchantRecord != nullptr) context[1] = merchantRecord;
    Byte buffer[kMaxRecordLength];
    const std::int32_t n = MakePacket(buffer, sizeof buffer, kLayoutMerchantPush);
    context[1] = kept;
    PopCurrent();
    if (n > 0) Send(std::string_view(reinterpret_cast<const char*>(buffer), std::size_t(n)));
}

void CWorkStationLink::TransactionChanged(CTransaction* transaction) {
    if (!LoggedOn() || connection == 0 || transaction == nullptr) return;
    if (!ViewsAll() && transaction->Field32(txn::kStationNumber) != stationNumber) return;
    PushCurrent();
    SetCurrentTransaction(transaction, transaction->record);
    Byte buffer[kMaxRecordLength];
    const std::int32_t n = MakePacket(buffer, sizeof buffer, kLayoutTransactionPush);
    PopCurrent();
    if (n > 0) Send(std::string_view(reinterpret_cast<const char*>(buffer), std::size_t(n)));
}

void CWorkStationLink::Ping() {
    if (LoggedOn()) Send(HubCommandRecord("PING"));
}

void CWorkStationLink::BatchOpened() {
    if (!LoggedOn()) return;
    SendMerchantRecord(MerchantRecord());
    SendOptions();
    Send(HubCommandRecord("OPEN"));
}

void CWorkStationLink::BatchClosed() {
    if (LoggedOn()) Send(HubCommandRecord("CLOSE"));
}

void CWorkStationLink::BatchSettled() {
    if (LoggedOn()) Send(HubCommandRecord("SETTLE"));
}

void CWorkStationLink::LogOnNotice() {
    if (LoggedOn()) Send(HubCommandRecord("LOGON"));
}

void CWorkStationLink::LogOffNotice() {
    if (LoggedOn()) Send(HubCommandRecord("LOGOFF"));
}

void CWorkStationLink::SendOptions() {
    if (LoggedOn()) Send(OptionsRecord(MaySettle(), MayListBatches(), ViewsAll()));
}

void CWorkStationLink::SendMessage(std::string_view text) {
    if (LoggedOn()) Send(NoticeRecord(text));
}

// ---- sending and logging ----

CSrvSocket* FindConnection(ConnectionId connection) {
    auto& live = Connections().live;
    const auto it = live.find(connection);
    return it == live.end() ? nullptr : it->second;
}

int SendToWorkStation(ConnectionId connection, const void* text, int length) {
    CSrvSocket* socket = FindConnection(connection);
    if (socket == nullptr || !socket->Socket().IsOpen()) return 0;
    return socket->Send(text, length);
}

int ReportSocketError(int error) {
    if (error == 0 || error == net::winsock::kWouldBlock) return 0;
    HubLogLine("Communications error: " + SocketErrorText(error));
    return error;
}

void LogWorkStationEvent(const CSrvSocket& socket, int n) {
    HubLogLine(HubText(kTextWorkstation) + socket.AddressText() + HubText(n));
}

// ---- one connection ----

CSrvSocket::CSrvSocket(CLsnSocket& listener, net::UiLoop& loop)
    : listener_(listener), id_(NextId()), socket_(loop) {
    Connections().live[id_] = this;
    socket_.onReceive = [this](int error) { OnReceive(error); };
    socket_.onClose = [this](int error) { OnClose(error); };
}

CSrvSocket::~CSrvSocket() {
    Connections().live.erase(id_);
    if (workstation != nullptr && workstation->connection == id_) workstation->connection = 0;
    socket_.onReceive = nullptr;
    socket_.onClose = nullptr;
    socket_.Close();
}

std::string CSrvSocket::AddressText() const {
    const char* name = reinterpret_cast<const char*>(identity + 4);
    return std::string(name, strnlen(name, 31)) + "  " + peerAddress;
}

void CSrvSocket::Diagnose(const Byte* bytes, std::size_t length) {
    if (Hub().diagnosticsOn && CDiagLog::IsOpen())
        CDiagLog::Write(bytes, std::int32_t(length), kDiagReceived, false);
}

int CSrvSocket::Send(const void* text, int length) {
    const int sent = socket_.Send(text, length);
    if (sent < 0) {
        const int error = socket_.LastError();
        char line[64];
        std::snprintf(line, sizeof line, "Error on Send: %d (0x%x)", error, unsigned(error));
        HubLogLine(line);
    }
    if (Hub().diagnosticsOn && CDiagLog::IsOpen()) {
        CDiagLog::Write(static_cast<const Byte*>(text), length, kDiagSent, false);
    }
    return sent;
}

void CSrvSocket::OnReceive(int error) {
    if (ReportSocketError(error) != 0) return;
    const ConnectionId self = id_;
    if (!buffer_) buffer_ = std::make_unique<CRecordBuffer>(kHalfBuffer, kHalfBuffer, kRecordEnd);
    const std::span<std::uint8_t> free = buffer_->Reserve();
    const int n = socket_.Receive(free.data(), int(free.size()));
    if (n <= 0) {
        if (n < 0) ReportSocketError(socket_.LastError());
        return;
    }
    const std::size_t dropped = buffer_->Dropped();
    buffer_->Commit(std::size_t(n));
    if (buffer_->Dropped() != dropped) {
        Diagnose(free.data(), std::size_t(n));
        // A full buffer without an end byte: the peer does not speak records.
        LogWorkStationEvent(*this, kTextTooLong);
        listener_.Drop(this);
        return;
    }
    for (;;) {
        if (FindConnection(self) == nullptr || !socket_.IsOpen()) return;
        const std::span<const std::uint8_t> record = buffer_->Take();
        if (record.empty()) break;
        // Whole records, so that the log's masking sees a card number however the stream broke.
        Diagnose(record.data(), record.size());
        if (listener_.sink) listener_.sink(*this, record.data(), record.size());
    }
    if (FindConnection(self) != nullptr && buffer_ && buffer_->Remaining() == 0) buffer_.reset();
}

void CSrvSocket::OnClose(int) {
    if (workstation != nullptr && workstation->connection == id_) {
        workstation->connection = 0;
        workstation->EndSession();
        LogWorkStationEvent(*this, kTextDisconnected);
    }
    listener_.Drop(this);
}

// ---- the listener ----

CLsnSocket::CLsnSocket(net::UiLoop& loop) : loop_(loop), listener_(loop) {
    listener_.onAccept = [this] { OnAccept(); };
}

CLsnSocket::~CLsnSocket() { Close(); }

int CLsnSocket::Listen(std::uint16_t port) { return listener_.Listen(port, false, 5); }

void CLsnSocket::Close() {
    listener_.Close();
    open_.clear();
}

void CLsnSocket::Drop(CSrvSocket* socket) {
    const auto it = open_.find(socket->Id());
    if (it == open_.end()) return;
    std::shared_ptr<CSrvSocket> gone(it->second.release());
    open_.erase(it);
    gone->socket_.onReceive = nullptr;
    gone->socket_.onClose = nullptr;
    gone->socket_.Close();
    Connections().live.erase(gone->Id());
    // The socket may be the one whose notification is running.
    loop_.Post([gone] {});
}

void CLsnSocket::OnAccept() {
    for (;;) {
        auto socket = std::make_unique<CSrvSocket>(*this, loop_);
        const int accepted = listener_.Accept(socket->Socket());
        if (accepted == net::winsock::kWouldBlock) return;
        if (accepted != 0) {
            LogWorkStationEvent(*socket, kTextDisconnected);
            return;
        }
        socket->peerAddress = socket->Socket().PeerAddress(&socket->peerPort);
        in_addr address{};
        ::inet_pton(AF_INET, socket->peerAddress.c_str(), &address);
        std::memcpy(socket->identity, &address.s_addr, 4);
        auto* station =
            dynamic_cast<CWorkStationLink*>(FindWorkStationByAddress(socket->identity));
        if (station == nullptr || station->IsMerchantAccount()) {
            HubLogError(kHubErrorNotDefined);
            HubLogLine("===> " + socket->peerAddress + "  ");
            LogWorkStationEvent(*socket, kTextDisconnected);
            continue;  // the socket closes as it goes
        }
        ++Hub().totalConnects;
        socket->workstation = station;
        std::memcpy(socket->identity + 4, station->identity + 4, 32);
        const ConnectionId id = socket->Id();
        open_[id] = std::move(socket);
    }
}

}  // namespace orlen
