#include "intake/transaction_intake.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "intake/fixed_form.h"
#include "intake/record_conversion.h"
#include "net/loop.h"

namespace fwd {

namespace {

std::int32_t BigEndianWord(std::span<const std::uint8_t> body) {
    if (body.size() < 4) return -1;
    return static_cast<std::int32_t>((std::uint32_t{body[0]} << 24) | (body[1] << 16) |
                                     (body[2] << 8) | body[3]);
}

}  // namespace

CClientConnection::CClientConnection(net::Loop& loop, PSource& owner, int slot, std::int32_t serial)
    : loop_(loop),
      owner_(owner),
      slot_(slot),
      serial_(serial),
      socket_(
          loop,
          [this](unsigned, std::uintptr_t code, std::intptr_t param) { OnSocket(code, param); },
          kSocketMessage) {}

CClientConnection::~CClientConnection() {
    if (read_timer_) loop_.KillTimer(read_timer_);
}

void CClientConnection::RestartReadTimer(std::int64_t ms) {
    if (read_timer_) loop_.KillTimer(read_timer_);
    read_timer_ = loop_.SetTimer(ms, [this] {
        read_timer_ = 0;
        owner_.OnReadTimeout(slot_, serial_);
    });
}

bool CClientConnection::Create(CSocketWnd& listener) {
    return listener.Accept(socket_) == kSocketOk;
}

std::string CClientConnection::PeerAddress() {
    std::string address;
    socket_.GetPeerAddress(address);
    return address;
}

void CClientConnection::OnSocket(std::uintptr_t code, std::intptr_t param) {
    switch (code) {
        case kFrameSent:
            return;  // the intake has nothing to do for a reply that went out
        case kFrameSendFailed:
            return owner_.PostFromConnection(slot_, serial_, slot_ + 1000, param);
        case kFrameReceived:
        case kFrameReceiveFailed:
        case kConnectionClosed:
            return owner_.PostFromConnection(slot_, serial_, code, slot_);
        default:
            return;
    }
}

PSource::PSource(net::Loop& loop, IntakeHost& host)
    : loop_(loop),
      host_(host),
      transaction_port_(host.GetTransactionPort()),
      read_timeout_ms_(host.GetRequestReadTimeoutMs()),
      alive_(std::make_shared<bool>(true)) {}

PSource::~PSource() {
    *alive_ = false;
    for (auto& connection : connections_) connection.reset();
    if (listener_) listener_->Close();
    if (winsock_) winsock_->Cleanup();
}

int PSource::Initialize() {
    status_ = 1;
    if (!winsock_) {
        winsock_ = std::make_unique<CWinsock>(0x0101);
        if (winsock_->Startup() != 0) {
            host_.LogMessage(kEventSocketStartup, "PSource::Initialize", kEventError);
            winsock_.reset();
            return -1;
        }
    }
    if (!listener_) {
        listener_ = std::make_unique<CSocketWnd>(
            loop_,
            [this](unsigned, std::uintptr_t code, std::intptr_t param) {
                MakeConnection(code, param);
            },
            kSocketMessage);
        if (listener_->CreateOnPort(transaction_port_, host_.GetListenBacklog()) != kSocketOk) {
            const int error = listener_->last_error();
            const std::string reason =
                error ? std::system_category().message(error) : "not a usable port number";
            listen_failure_ = "port " + std::to_string(transaction_port_) + ": " + reason;
            host_.LogMessage(kEventServerSocket, "PSource::Initialize", kEventError,
                             {std::to_string(transaction_port_), reason});
            listener_.reset();
            return -1;
        }
    }
    listen_failure_.clear();
    security_ = host_.GetSecurity();
    status_ = winsock_ && listener_ ? 2 : 0;
    return status_;
}

// Takes every connection that waits: one notification may stand for several, and a connection
// left in the short listen queue keeps the next clients' attempts from being queued at all.
int PSource::MakeConnection(std::uintptr_t code, std::intptr_t) {
    if (code != kConnectionPending || !listener_) return 0;
    while (listener_ && AcceptOne()) {
    }
    return 0;
}

bool PSource::AcceptOne() {
    int slot = -1;
    for (int i = 0; i < kMaxConnections; ++i)
        if (!connections_[i]) {
            slot = i;
            break;
        }
    bool taken = false;
    if (slot >= 0) {
        auto connection =
            std::make_unique<CClientConnection>(loop_, *this, slot, connection_serial_);
        if (connection->Create(*listener_)) {
            connection->RestartReadTimer(read_timeout_ms_);
            connections_[slot] = std::move(connection);
            ++connection_count_;
            ++connection_serial_;
            refused_in_burst_ = 0;
            return true;
        }
    } else {
        // Taken and closed at once: a client left waiting in the backlog would wait for
        // nothing, and the listener would be told of it again and again.
        CSocketWnd refused(loop_, nullptr, kSocketMessage);
        taken = listener_->Accept(refused) == kSocketOk;
        if (taken) refused.Close();
    }
    if (!taken && listener_->last_error() == EWOULDBLOCK) return false;
    // A crowd of clients refused while every slot is taken is one event, not one each.
    if (refused_in_burst_++ == 0)
        host_.LogMessage(kEventClientNotAccepted, "PSource::MakeConnection", kEventError);
    // A failing accept would fail again at once, and with every slot taken the closes already
    // under way are to be seen before the next client is refused: the next arrival goes on.
    return false;
}

// A client that is answered is not waited for; one that sends nothing, or a request that never
// becomes whole, gives its slot up to the next.
void PSource::OnReadTimeout(int slot, std::int32_t serial) {
    const auto& connection = connections_[static_cast<std::size_t>(slot)];
    if (!connection || connection->serial() != serial) return;
    if (connection->unanswered > 0 && !connection->ReceivingFrame()) {
        connection->RestartReadTimer(read_timeout_ms_);
        return;
    }
    CloseConnection(slot);
}

void PSource::PostFromConnection(int slot, std::int32_t serial, std::uintptr_t code,
                                 std::intptr_t param) {
    loop_.Post([this, alive = std::weak_ptr<bool>(alive_), slot, serial, code, param] {
        auto still = alive.lock();
        if (!still || !*still) return;
        const auto& connection = connections_[static_cast<std::size_t>(slot)];
        if (!connection || connection->serial() != serial) return;
        OnConnectionStream(code, param);
    });
}

int PSource::OnConnectionStream(std::uintptr_t code, std::intptr_t param) {
    if (code >= 1000) {
        host_.LogMessage(kEventSocketWrite, "[PSource:OnConnectionStream]", kEventError);
        CloseConnection(static_cast<int>(code - 1000));
    } else if (code == kFrameReceived) {
        OnReceive(static_cast<int>(param));
    } else if (code == kFrameReceiveFailed) {
        host_.LogMessage(kEventSocketRead, "PSource::OnConnectionStream", kEventError);
        CloseConnection(static_cast<int>(param));
    } else if (code == kConnectionClosed) {
        CloseConnection(static_cast<int>(param));
    }
    return 0;
}

int PSource::OnReceive(int slot) {
    if (slot < 0 || slot >= kMaxConnections || !connections_[slot]) return 1;
    CClientConnection& connection = *connections_[slot];
    const std::string address = connection.PeerAddress();
    const std::int32_t serial = connection.serial();
    const std::optional<Bytes> body = connection.TakeFrame();
    if (!body) return 0;
    ++connection.unanswered;
    connection.RestartReadTimer(read_timeout_ms_);
    return HandleRequest(*body, slot, serial, address);
}

int PSource::HandleRequest(std::span<const std::uint8_t> body, int slot, std::int32_t serial,
                           const std::string& address) {
    const std::int32_t type = BigEndianWord(body);
    const bool wire = type == kMessageType1 || type == kMessageType25;
    CTransactionPacket message;
    std::unique_ptr<CTransactionRecord> record;
    if (wire) {
        message.ParseBuffer(body);
        record = CreateTransactionRecord(message, host_.Records());
    } else {
        record = CreateRecordFromFixedForm(body, host_.Records());
        if (!record) {
            SendTX(FixedFormWithStatus(body, kStatusUnknownKind), slot, serial);
            return -1;
        }
        record->reply_form = kReplyFixedLayout;
    }
    if (record) {
        record->connection_slot = slot;
        record->connection_serial = serial;
    }

    security_ = host_.GetSecurity();
    const std::int32_t code = message.GetTransactionCode();
    if (security_ != 0) {
        if (type == kMessageType25 && code == kCodeBeginSession) {
            host_.BeginSessionThen(message, address,
                                   [this, alive = std::weak_ptr<bool>(alive_), slot, serial](
                                       std::int32_t status, CTransactionMessage& answered) {
                                       if (auto still = alive.lock(); still && *still)
                                           ReplyStatus(answered, status, slot, serial);
                                   });
            return 0;
        }
        if (type == kMessageType25 && code == kCodeEndSession)
            return ReplyStatus(message, host_.EndSession(message, address), slot, serial);
        if (type == kMessageType25) {
            if (const std::int32_t refused = host_.CheckRequest(message, address))
                return ReplyStatus(message, refused, slot, serial);
        } else {
            if (record) return ReturnTransaction(std::move(record), kStatusSecurityRefused);
            CloseConnection(slot);
            return 0;
        }
    } else if (type == kMessageType25 && (code == kCodeBeginSession || code == kCodeEndSession)) {
        return ReplyStatus(message, 0, slot, serial);
    }

    if (!record) {
        CloseConnection(slot);
        return -1;
    }
    record->SourceIPAddress = address;
    record->SetOwner(nullptr);
    // No sequence number was left for it: the server takes no more transactions.
    if (record->GetSequenceNumber().empty())
        return ReturnTransaction(std::move(record), kStatusNotAccepting);
    CarrierDevice* chosen = host_.DatabaseConnected() ? host_.ChoosePosportDevice(*record) : nullptr;
    if (!chosen) return ReturnTransaction(std::move(record), kStatusNotAccepting);
    // The row names the posport that is to carry it.
    record->SetDevice(chosen);
    // The new row first: what is neither written nor kept never reaches the processor.
    auto held = std::make_shared<std::unique_ptr<CTransactionRecord>>(std::move(record));
    host_.LogTransactionThen(**held, false, [this, alive = std::weak_ptr<bool>(alive_), held](
                                                bool kept) {
        auto still = alive.lock();
        if (!still || !*still || !*held) return;
        std::unique_ptr<CTransactionRecord> queued = std::move(*held);
        queued->SetDevice(nullptr);
        CarrierDevice* device = kept ? host_.ChoosePosportDevice(*queued) : nullptr;
        if (!device) {
            ReturnTransaction(std::move(queued), kStatusNotAccepting);
            return;
        }
        host_.QueueTransaction(*device, std::move(queued));
    });
    return 0;
}

int PSource::SendTX(std::span<const std::uint8_t> body, int slot, std::int32_t serial,
                    const char* sequence_number) {
    if (slot >= 0 && slot < kMaxConnections && connections_[slot] &&
        connections_[slot]->serial() == serial) {
        CClientConnection& connection = *connections_[slot];
        connection.SendFrame(body);
        if (connection.unanswered > 0) --connection.unanswered;
        connection.RestartReadTimer(read_timeout_ms_);
        return 0;
    }
    std::string location = "[PSource::SendTX]";
    if (sequence_number)
        location = "[PSource::SendTX::SeqNum::" + std::string(sequence_number) + "]";
    host_.LogMessage(kEventNoConnectionForReply, location, kEventError);
    return -1;
}

std::optional<Bytes> PSource::BuildReply(const CTransactionRecord& record, std::int32_t status) {
    if (record.reply_form == kReplyFixedLayout) {
        auto reply = BuildFixedFormReply(record);
        if (!reply) return std::nullopt;
        return FixedFormWithStatus(*reply, status);
    }
    CTransactionPacket reply;
    FillReplyMessage(record, reply);
    reply.SetReturnStatus(status);
    reply.Serialize();
    return reply.GetBuffer();
}

int PSource::ReturnTransaction(std::unique_ptr<CTransactionRecord> record, std::int32_t status) {
    auto reply = BuildReply(*record, status);
    if (!reply) return -1;
    return SendTX(*reply, record->connection_slot, record->connection_serial);
}

int PSource::ReplyStatus(CTransactionMessage& message, std::int32_t status, int slot,
                         std::int32_t serial) {
    CTransactionPacket reply;
    static_cast<CTransactionMessage&>(reply) = message;
    // A password never goes back over the wire.
    reply.SetSessionPassword("");
    reply.SetReturnStatus(status);
    reply.Serialize();
    SendTX(reply.GetBuffer(), slot, serial);
    return 0;
}

int PSource::CompleteTransaction(std::unique_ptr<CTransactionRecord> record) {
    std::shared_ptr<CTransactionRecord> logged = std::move(record);
    auto result = std::make_shared<int>(0);
    host_.LogTransactionThen(*logged, true, [this, alive = std::weak_ptr<bool>(alive_), logged,
                                             result](bool kept) {
        auto still = alive.lock();
        if (!still || !*still) return;
        // An answer whose row is neither written nor kept is not given as the processor's.
        auto reply = BuildReply(*logged, kept ? logged->GetReturnStatus() : kStatusNotAccepting);
        if (!reply) {
            *result = -1;
            return;
        }
        const std::string sequence = logged->GetSequenceNumber().substr(0, 16);
        *result =
            SendTX(*reply, logged->connection_slot, logged->connection_serial, sequence.c_str());
    });
    return *result;
}

int PSource::CloseConnection(int slot) {
    if (slot < 0 || slot >= kMaxConnections || !connections_[slot]) return 1;
    connections_[slot].reset();
    --connection_count_;
    return 0;
}

}  // namespace fwd
