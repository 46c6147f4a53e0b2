#pragma once
// The server: its worker objects and the states it goes through from start-up to shut-down, on
// the service thread as direct calls or timed tasks. The database log and the transaction
// intake are the program's to supply (ServerParts); this class owns the rest.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "batch/pipe_check.h"
#include "batch/store_controller.h"
#include "config/server_configuration.h"
#include "posport/posport_manager.h"
#include "shell/scheduler.h"
#include "shell/sequence_generator.h"
#include "manager/service_application.h"

namespace fwd {

// Server states, as the admin protocol numbers them.
enum ServerState : int {
    kStateInitializing = 0,
    kStateDatabaseLogin = 1,
    kStateInitializingPipe = 2,
    kStateCheckingPipe = 3,
    kStateCleaningBatches = 4,
    kStateProcessing = 5,
    kStateNotAccepting = 6,
    kStateDatabaseNotConnected = 7,
    kStateClosingTransactions = 8,
    kStateClosingBatches = 9,
    kStateShutdown = 10,
    kStateError = 11,
};

inline constexpr std::int64_t kLoginRetryMs = 60000;
inline constexpr std::int64_t kCapacityCheckMs = 3600000;

class PROCESS_MANAGER;

// The program's own parts of the server: created after the configuration, the sequence
// generator and the posport manager exist, deleted before they go.
class ServerParts {
  public:
    virtual ~ServerParts() = default;
    virtual void Create(PROCESS_MANAGER& server) = 0;
    // 0 logged on; 1 invalid data source, 2 invalid user or password; 3 any other failure; 4 the
    // database lacks some of the server's tables.
    virtual int DatabaseLogin() = 0;
    // 2 when both of the intake's sockets are ready.
    virtual int InitializeSource() = 0;
    // Takes a finished client transaction: logs it and answers its client.
    virtual void CompleteTransaction(std::unique_ptr<CTransactionRecord> record) = 0;
    virtual bool DatabaseConnected() const { return true; }
    // Takes a worker's event (the database log writes its row and the event log's entry); false
    // leaves it to the shell's event log alone.
    virtual bool ReportEvent(const EventReport&) { return false; }
    // Transactions a posport has finished that the parts have not answered yet; a stop waits
    // for them as for busy devices.
    virtual bool HasPendingReplies() const { return false; }
    // A settled batch's row, and the row of an item the processor rejected.
    virtual void LogSettlement(const SettlementValues&) {}
    virtual void LogBadTransaction(const CTransactionRecord&, std::string_view /*code*/,
                                   std::string_view /*text*/) {}
    // DB_STATUS's oldest transaction's age and the total of transactions; -1 unreadable.
    virtual std::int32_t GetDBAgeParam() { return -1; }
    virtual std::int32_t GetDBVolumeParam() { return -1; }
    // Intake and database log go; the posport manager is still there.
    virtual void Destroy() = 0;
};

class PROCESS_MANAGER : public ServiceApplication {
  public:
    // The parts outlive the manager.
    explicit PROCESS_MANAGER(ServerParts& parts);
    ~PROCESS_MANAGER() override;

    bool OnStart() override;
    void OnStop() override;
    void OnRunEnd() override;

    virtual void StartUpServer();
    // Closes, shuts down and starts again without the service stopping.
    virtual void RestartServer();
    virtual void RequestStop();
    virtual void CreateScheduler();
    virtual void DestroyScheduler();
    virtual void CheckStopped();
    virtual void ResumeState();
    virtual void Shutdown();
    virtual void InitializeServer();
    virtual void DatabaseLogin();
    virtual void InitializePosportPipe();
    virtual void CheckPosportPipe();
    virtual void CleanBatches();
    virtual void ProcessTransactions();
    virtual void CloseTransactions();
    virtual void FinishCloseTransactions();
    virtual void CloseBatches();

    int GetState() const { return state_; }
    // A stop was asked for (a restart closes the same way without it).
    bool StopRequested() const { return stop_flag_; }
    int GetReportedState() const;
    std::int32_t GetMode() const { return mode_; }
    std::int32_t GetCurrentPaymentPipe() const { return current_pipe_; }

    // While the server runs (between InitializeServer and Shutdown): its workers.
    CServerConfiguration* GetConfiguration() const { return config_.get(); }
    CSchedulerWnd* GetScheduler() const { return scheduler_.get(); }
    SequenceGenerator* GetSequenceGenerator() const { return sequence_.get(); }
    PosportManager* GetPosportManager() const { return posports_.get(); }
    CBatchManager* GetBatchManager() const { return batches_.get(); }
    StoreManager* GetStoreManager() const { return stores_.get(); }
    CPipeChecker* GetPipeChecker() const { return pipe_.get(); }

    // Warns when the database nears the size or age its settings allow; hourly.
    void CheckDBCapacity();
    // Starts the database utility's check; daily at 00:00:59.
    void RunDBTool();
    // Where the database utility is looked for, in order: the setting "DBToolPath" when it is
    // set, else beside the server and then where the build puts it beside the server's folder.
    virtual std::vector<std::string> DBToolPaths();
    RecordContext& GetRecordContext() { return records_; }
    // What every worker reports through: the parts' log, or else the event log.
    EventSink GetEventSink() {
        return [this](const EventReport& r) {
            if (!parts_.ReportEvent(r)) Report(r);
        };
    }

  private:
    void Retry(std::int64_t delay_ms);
    void WaitRestart();

    ServerParts& parts_;
    std::unique_ptr<CServerConfiguration> config_;
    std::unique_ptr<CSchedulerWnd> scheduler_;
    std::unique_ptr<SequenceGenerator> sequence_;
    std::unique_ptr<PosportManager> posports_;
    PosportContext posport_context_;
    BatchContext batch_context_;
    ServerIntervals intervals_;
    std::unique_ptr<CBatchManager> batches_;
    std::unique_ptr<StoreManager> stores_;
    std::unique_ptr<CPipeChecker> pipe_;
    RecordContext records_;
    std::uint64_t tick_timer_ = 0;
    std::atomic<int> state_{kStateInitializing};
    bool stop_flag_ = false;
    bool restart_flag_ = false;
    bool parts_created_ = false;
    std::int32_t mode_ = 0;
    std::int32_t current_pipe_ = 0;
};

}  // namespace fwd
