#pragma once
// PSource, the server's transaction intake: the listening socket on the transaction port and up
// to 255 client connections. Each request frame is read into a transaction record, checked and
// handed to a posport and to the database log; each reply goes back on the connection the request
// came from, found again by slot and serial so that a late answer never reaches a later client
// in the same slot. Everything runs on the server's loop.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/socket_window.h"
#include "common/wire_message.h"
#include "config/server_configuration.h"
#include "events/event_table.h"
#include "record/transaction_record.h"

namespace net {
class Loop;
}

namespace fwd {

// Events the intake reports.
inline constexpr std::uint32_t kEventNoConnectionForReply = 0xA00003EC;
inline constexpr std::uint32_t kEventClientNotAccepted = 0xA00003ED;
inline constexpr std::uint32_t kEventSocketStartup = 0xE0001394;
inline constexpr std::uint32_t kEventServerSocket = 0xE0001395;

// Statuses the intake answers with itself.
inline constexpr std::int32_t kStatusNotAccepting = 11;
inline constexpr std::int32_t kStatusSecurityRefused = 1006;
inline constexpr std::int32_t kCodeBeginSession = 11000, kCodeEndSession = 11001;
inline constexpr int kMaxConnections = 255;

// The server around the intake. Called on the loop's thread; it outlives the intake.
class IntakeHost {
  public:
    virtual RecordContext& Records() = 0;
    virtual std::int32_t GetTransactionPort() = 0;
    virtual std::int32_t GetSecurity() = 0;
    // How long a request may take to arrive (see kRequestReadTimeoutMs).
    virtual std::int64_t GetRequestReadTimeoutMs() { return kRequestReadTimeoutMs; }
    // The transaction port's listen queue.
    virtual int GetListenBacklog() { return kListenBacklog; }
    // The log manager holds a database connection.
    virtual bool DatabaseConnected() = 0;
    // The device that is to carry the record; none when no posport serves it.
    virtual CarrierDevice* ChoosePosportDevice(CTransactionRecord& record) = 0;
    // Hands the record to the device, which answers through CompleteTransaction on a later turn
    // of the loop, never from within this call.
    virtual void QueueTransaction(CarrierDevice& device,
                                  std::unique_ptr<CTransactionRecord> record) = 0;
    // A negative result other than -2 and -3 (-3: kept for the replay) is a row neither written
    // nor kept.
    virtual int LogTransaction(CTransactionRecord& record) = 0;
    // Logs the new record, or the completed one, and then runs `then` on the loop's thread, at
    // once or on a later turn once the row is written, told whether the row was written or kept.
    virtual void LogTransactionThen(CTransactionRecord& record, bool completed,
                                    std::function<void(bool kept)> then) {
        (void)completed;
        const int result = LogTransaction(record);
        then(result >= -3);
    }
    // An event with its location, through the log manager (event types 1, 2, 4).
    virtual void LogMessage(std::uint32_t id, std::string_view location, int type,
                            const std::vector<std::string>& strings = {}) = 0;

    // Sessions while "Security" is on, for the client at that address: 0 passes, else the
    // status the client is answered with. Without a session table nothing has a session.
    virtual std::int32_t BeginSession(CTransactionMessage&, const std::string& /*address*/) {
        return 1000;
    }
    // A log-on may wait on the system for seconds (a refused password does): the host may run
    // it elsewhere and call `done` on the loop's thread on a later turn. Here it runs at once.
    virtual void BeginSessionThen(
        CTransactionMessage message, const std::string& address,
        std::function<void(std::int32_t status, CTransactionMessage& answered)> done) {
        const std::int32_t status = BeginSession(message, address);
        done(status, message);
    }
    virtual std::int32_t EndSession(CTransactionMessage&, const std::string& /*address*/) {
        return 1002;
    }
    virtual std::int32_t CheckRequest(CTransactionMessage&, const std::string& /*address*/) {
        return 1002;
    }

  protected:
    ~IntakeHost() = default;
};

class PSource;

// One accepted client.
class CClientConnection {
  public:
    CClientConnection(net::Loop& loop, PSource& owner, int slot, std::int32_t serial);
    CClientConnection(const CClientConnection&) = delete;
    CClientConnection& operator=(const CClientConnection&) = delete;
    ~CClientConnection();

    // Accepts the listening socket's waiting connection; false when that fails.
    bool Create(CSocketWnd& listener);
    std::optional<Bytes> TakeFrame() { return socket_.ReceiveFrame(); }
    int SendFrame(std::span<const std::uint8_t> body) { return socket_.SendFrame(body); }
    std::string PeerAddress();
    int slot() const { return slot_; }
    std::int32_t serial() const { return serial_; }

    // Starts the wait for the next request again; when it runs out the owner is told.
    void RestartReadTimer(std::int64_t ms);
    // Requests taken and not yet answered.
    int unanswered = 0;
    bool ReceivingFrame() const { return socket_.ReceivingFrame(); }

  private:
    void OnSocket(std::uintptr_t code, std::intptr_t param);

    net::Loop& loop_;
    std::uint64_t read_timer_ = 0;
    PSource& owner_;
    int slot_;
    std::int32_t serial_;
    CSocketWnd socket_;
};

class PSource {
  public:
    // Reads the transaction port; the loop and the host outlive the intake.
    PSource(net::Loop& loop, IntakeHost& host);
    PSource(const PSource&) = delete;
    PSource& operator=(const PSource&) = delete;
    // Closes the listening socket and every connection.
    ~PSource();

    // 2 ready; -1 when the listening socket cannot be made (event 0xE0001395 with the port and
    // the reason, which ListenFailure then holds).
    int Initialize();
    // "port <n>: <reason>" after a failed Initialize; empty otherwise.
    const std::string& ListenFailure() const { return listen_failure_; }
    int status() const { return status_; }
    int connection_count() const { return connection_count_; }
    std::uint16_t ListeningPort() const { return listener_ ? listener_->LocalPort() : 0; }

    int MakeConnection(std::uintptr_t code, std::intptr_t param);
    int OnConnectionStream(std::uintptr_t code, std::intptr_t param);
    int OnReceive(int slot);
    // One request body as from the client in the slot: 0 handled, -1 refused.
    int HandleRequest(std::span<const std::uint8_t> body, int slot, std::int32_t serial,
                      const std::string& address);
    int SendTX(std::span<const std::uint8_t> body, int slot, std::int32_t serial,
               const char* sequence_number = nullptr);
    int ReturnTransaction(std::unique_ptr<CTransactionRecord> record, std::int32_t status);
    int ReplyStatus(CTransactionMessage& message, std::int32_t status, int slot,
                    std::int32_t serial);
    // The posport's answer: logged, then sent if the client is still there. -1 when it could
    // not be sent; 0 too when the host logs on another thread and the answer goes later.
    int CompleteTransaction(std::unique_ptr<CTransactionRecord> record);
    int CloseConnection(int slot);

  private:
    friend class CClientConnection;
    // A connection's notification, posted; dropped when the slot holds another connection by then.
    void PostFromConnection(int slot, std::int32_t serial, std::uintptr_t code,
                            std::intptr_t param);
    // One waiting connection into a free slot, or taken and closed when none is free; true
    // when it took one into a slot.
    bool AcceptOne();
    // A connection's wait for its next request ran out.
    void OnReadTimeout(int slot, std::int32_t serial);
    std::optional<Bytes> BuildReply(const CTransactionRecord& record, std::int32_t status);

    net::Loop& loop_;
    IntakeHost& host_;
    std::unique_ptr<CWinsock> winsock_;
    std::unique_ptr<CSocketWnd> listener_;
    std::array<std::unique_ptr<CClientConnection>, kMaxConnections> connections_;
    std::int32_t connection_count_ = 0;
    std::int32_t status_ = 0;
    std::string listen_failure_;
    std::int32_t connection_serial_ = 0;
    std::int32_t transaction_port_;
    std::int32_t security_ = 0;
    std::int64_t read_timeout_ms_;
    // Refusals since the last client was taken: only the first of a burst is logged.
    int refused_in_burst_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace fwd
