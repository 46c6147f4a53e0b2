#pragma once
// The program's own parts of the server: its database log and its transaction intake, and what
// each of them asks of the server around it (its configuration, posports, records and event
// log). Everything runs on the server's loop.
#include <memory>

#include "db/log_manager.h"
#include "intake/transaction_intake.h"
#include "shell/process_manager.h"

namespace fwd {

class TessaroParts : public ServerParts, public IntakeHost, public LogApplication {
  public:
    TessaroParts() = default;
    TessaroParts(const TessaroParts&) = delete;
    TessaroParts& operator=(const TessaroParts&) = delete;

    // ServerParts
    void Create(PROCESS_MANAGER& server) override;
    int DatabaseLogin() override { return log_->LogonDatabase(); }
    int InitializeSource() override { return source_->Initialize(); }
    void CompleteTransaction(std::unique_ptr<CTransactionRecord> record) override;
    bool DatabaseConnected() const override { return log_ && log_->IsConnected(); }
    // A worker's event gets its message row too while the database log is there.
    bool ReportEvent(const EventReport& report) override;
    void Destroy() override;

    // IntakeHost
    RecordContext& Records() override { return server_->GetRecordContext(); }
    std::int32_t GetTransactionPort() override { return Config().GetTransactionPort(); }
    std::int32_t GetSecurity() override { return Config().GetSecurity(); }
    bool DatabaseConnected() override { return log_ && log_->IsConnected(); }
    CarrierDevice* ChoosePosportDevice(CTransactionRecord& record) override;
    void QueueTransaction(CarrierDevice& device,
                          std::unique_ptr<CTransactionRecord> record) override;
    int LogTransaction(CTransactionRecord& record) override { return log_->LogTransaction(record); }
    void LogMessage(std::uint32_t id, std::string_view location, int type,
                    const std::vector<std::string>& strings = {}) override {
        log_->LogMessage(id, location, type, strings);
    }

    // LogApplication
    void LogEvent(std::uint32_t id, int type, const std::vector<std::string>& strings,
                  std::string_view raw) override {
        server_->LogEvent(id, type, strings, raw);
    }
    std::string GetTessaroID() override { return Config().GetTessaroID(); }
    std::int32_t GetTraceValue() override { return Config().GetTraceValue(); }
    std::string GetDatasourceName() override { return Config().GetDatasourceName(); }
    std::string GetDatabaseUsername() override { return Config().GetDatabaseUsername(); }
    std::string GetDatabasePassword() override { return Config().GetDatabasePassword(); }
    // ZOV_DATA_DIR, or else the program's own folder.
    std::string FilesFolder() override;

  private:
    CServerConfiguration& Config() { return *server_->GetConfiguration(); }

    PROCESS_MANAGER* server_ = nullptr;
    std::unique_ptr<LOG_MANAGER> log_;
    std::unique_ptr<PSource> source_;
};

// The server with its parts; it says on standard output when it takes transactions.
class TessaroServer : public PROCESS_MANAGER {
  public:
    explicit TessaroServer(TessaroParts& parts) : PROCESS_MANAGER(parts) {}
    void ProcessTransactions() override;
};

}  // namespace fwd
