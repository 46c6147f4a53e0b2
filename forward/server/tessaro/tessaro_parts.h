#pragma once
// The program's own parts of the server: its database log and its transaction intake, and what
// each of them asks of the server around it (its configuration, posports, records and event
// log). The intake runs on the server's loop; the database log on a thread of its own, so that
// no statement holds the loop: a transaction's rows are written in the order the loop asked for
// them, and a finished transaction is answered once its row is written.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "admin/admin_listener.h"
#include "admin/admin_session.h"
#include "db/log_manager.h"
#include "intake/transaction_intake.h"
#include "net/loop.h"
#include "manager/process_manager.h"

namespace fwd {

inline constexpr std::int64_t kReconnectMs = 60000;
inline constexpr std::int64_t kReplayStepMs = 1000;

class TessaroParts : public ServerParts,
                     public IntakeHost,
                     public LogApplication,
                     public TransactionLookup {
  public:
    TessaroParts() = default;
    ~TessaroParts() override;
    TessaroParts(const TessaroParts&) = delete;
    TessaroParts& operator=(const TessaroParts&) = delete;

    // ServerParts
    void Create(PROCESS_MANAGER& server) override;
    int DatabaseLogin() override;
    // A transaction port it cannot listen on is named on standard error too.
    int InitializeSource() override;
    void CompleteTransaction(std::unique_ptr<CTransactionRecord> record) override;
    bool DatabaseConnected() const override { return connected_; }
    // A worker's event gets its message row too while the database log is there.
    bool ReportEvent(const EventReport& report) override;
    bool HasPendingReplies() const override { return pending_replies_ != 0; }
    // Queued for the database thread.
    void LogSettlement(const SettlementValues& row) override;
    // On the database thread, after every statement asked for before.
    std::int32_t GetDBAgeParam() override;
    std::int32_t GetDBVolumeParam() override;
    void LogBadTransaction(const CTransactionRecord& item, std::string_view code,
                           std::string_view text) override;
    // Every statement asked for is written and every answer waiting on one is given first.
    void Destroy() override;

    // IntakeHost
    RecordContext& Records() override { return server_->GetRecordContext(); }
    std::int32_t GetTransactionPort() override { return Config().GetTransactionPort(); }
    std::int32_t GetSecurity() override { return Config().GetSecurity(); }
    std::int64_t GetRequestReadTimeoutMs() override {
        return Config().GetIntervals().request_read_timeout_ms;
    }
    int GetListenBacklog() override { return Config().GetListenBacklog(); }
    bool DatabaseConnected() override { return connected_; }
    CarrierDevice* ChoosePosportDevice(CTransactionRecord& record) override;
    void QueueTransaction(CarrierDevice& device,
                          std::unique_ptr<CTransactionRecord> record) override;
    // Queued for the database thread: 0, whatever the statement's result comes to be.
    int LogTransaction(CTransactionRecord& record) override;
    void LogTransactionThen(CTransactionRecord& record, bool completed,
                            std::function<void(bool kept)> then) override;
    // After a log-on, the tables the database lacks (for the error state's line).
    const std::string& MissingTables() const { return log_->MissingTables(); }
    std::int32_t BeginSession(CTransactionMessage& message, const std::string& address) override;
    // On a thread of its own, so that a slow log-on never holds the loop.
    void BeginSessionThen(
        CTransactionMessage message, const std::string& address,
        std::function<void(std::int32_t, CTransactionMessage&)> done) override;
    std::int32_t EndSession(CTransactionMessage& message, const std::string& address) override;
    std::int32_t CheckRequest(CTransactionMessage& message, const std::string& address) override;
    // Waits for its row, so that it follows every statement asked for before it.
    void LogMessage(std::uint32_t id, std::string_view location, int type,
                    const std::vector<std::string>& strings = {}) override;

    // TransactionLookup: on the database thread, after every statement asked for before it.
    bool LookupTransaction(CTransactionRecord& record, std::string_view sequence) override;

    // LogApplication
    // A scheduler task on the loop, 60 s on, tries the log-on again on the database thread.
    void ReconnectLater() override;
    void LogEvent(std::uint32_t id, int type, const std::vector<std::string>& strings,
                  std::string_view raw) override {
        server_->LogEvent(id, type, strings, raw);
    }
    // Called on the database thread, which reads the configuration through its own.
    std::string GetTessaroID() override { return database_config_->GetTessaroID(); }
    std::int32_t GetTraceValue() override { return database_config_->GetTraceValue(); }
    std::string GetDatasourceName() override { return database_config_->GetDatasourceName(); }
    std::string GetDatabaseUsername() override { return database_config_->GetDatabaseUsername(); }
    std::string GetDatabasePassword() override { return database_config_->GetDatabasePassword(); }
    // ZOV_DATA_DIR, or else the program's own folder.
    std::string FilesFolder() override;

  private:
    CServerConfiguration& Config() { return *server_->GetConfiguration(); }
    // Runs the work on the database thread and waits for it (at once when there is none).
    void OnDatabase(const std::function<void()>& work);
    void ReplayKept();
    // Loop thread: the answers whose rows are written.
    void RunLogged();
    void StopDatabase();

    PROCESS_MANAGER* server_ = nullptr;
    std::unique_ptr<CServerConfiguration> database_config_;
    std::unique_ptr<LOG_MANAGER> log_;
    std::unique_ptr<net::Loop> database_;
    std::unique_ptr<net::Loop> logons_;
    std::unique_ptr<PSource> source_;
    std::atomic<bool> connected_{false};
    int pending_replies_ = 0;
    std::mutex logged_mutex_;
    std::vector<std::function<void()>> logged_;
    std::shared_ptr<bool> alive_;
};

// What the admin sessions command: each call runs on the server's loop and waits for it.
class TessaroAdmin : public AdminServer {
  public:
    explicit TessaroAdmin(PROCESS_MANAGER& server) : server_(server) {}
    // From here on no call reaches the loop, so that the end of the run may wait for the
    // sessions on the loop's own thread.
    void Stopping();

    std::int32_t GetReportedState() override;
    std::int32_t GetStartupMode() override;
    std::int32_t GetStartupPaymentPipe() override;
    void AcceptTransactions() override;
    void RefuseTransactions() override;
    void SettleAll() override;
    void SettleLostBatches() override;
    void RestartServer() override;
    // On the session's thread: the driver manager's list needs no connection.
    bool ListDataSources(std::string& text) override;

  private:
    // False when the work could not run any more.
    bool OnLoop(std::function<void()> work);

    PROCESS_MANAGER& server_;
    std::mutex mutex_;
    bool stopping_ = false;
};

// The server with its parts and its admin port; it says on standard output when it takes
// transactions and how a stop or restart goes on, since settling every batch takes a while.
class TessaroServer : public PROCESS_MANAGER {
  public:
    explicit TessaroServer(TessaroParts& parts) : PROCESS_MANAGER(parts), admin_(*this) {}
    void ProcessTransactions() override;
    void CloseTransactions() override;
    void CloseBatches() override;
    void Shutdown() override;
    bool OnStart() override;
    void OnStop() override;
    void OnRunEnd() override;

  private:
    // One line of the closing's progress.
    void Progress(const std::string& text);

    TessaroAdmin admin_;
    CAdminListener listener_;
    bool closing_ = false;
    std::size_t closed_shown_ = 0;
    std::int64_t shown_at_ms_ = 0;
};

}  // namespace fwd
