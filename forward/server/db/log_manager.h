#pragma once
// LOG_MANAGER: the server's one writer to the transaction database. It logs on to the configured
// data source, keeps one YV_TRANSACTION row per transaction up to date and writes a MESSAGE row
// for each event it reports. Used from the server's loop thread only. Every value goes to the
// database bound, never as SQL text; what a refused statement leaves in tessaro.log shows no card
// data.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/database_connection.h"
#include "db/failed_statements.h"
#include "db/settlement_values.h"
#include "events/event_table.h"

namespace fwd {

class CTransactionRecord;

// A transaction's statement that was neither written nor kept for the replay.
inline constexpr int kLogNotKept = -5;

// What the log manager asks of the application that owns it. The configuration is read anew at
// each use, so a changed value counts at once.
class LogApplication {
  public:
    // The event log's entry for the event (the shell's LogEvent).
    virtual void LogEvent(std::uint32_t id, int type, const std::vector<std::string>& strings,
                          std::string_view raw) = 0;
    virtual std::string GetTessaroID() = 0;
    virtual std::int32_t GetTraceValue() = 0;
    virtual std::string GetDatasourceName() = 0;
    virtual std::string GetDatabaseUsername() = 0;
    // In the clear: it goes to Connect and nowhere else.
    virtual std::string GetDatabasePassword() = 0;
    // The folder of the server's own files, tessaro.log among them, ending in "/".
    virtual std::string FilesFolder() = 0;
    // Asks for ReconnectDatabase in 60 s, on the thread the log runs on.
    virtual void ReconnectLater() {}

  protected:
    ~LogApplication() = default;
};

// YV_TRANSACTION's columns in table order.
namespace yv {
enum Column : int {
    kTransactionCode,
    kPresentationResponseCode,
    kServerId,
    kPosportId,
    kAuthorizationResponseCode,
    kApprovalCode,
    kAuthorizationResponseMsg,
    kTransactionDateTime,
    kMerchantNumber,
    kStoreNumber,
    kAccountNumber,
    kExpirationDate,
    kAccountDataSource,
    kTransactionType,
    kCardType,
    kPurchaseAmount,
    kTotalPurchaseAmount,
    kBatchId,
    kGroupId,
    kMerchantIdSelector,
    kDraftId,
    kAddressVerificationField,
    kAddressVerificationResult,
    kRetrievalReferenceNumber,
    kTransactionId,
    kValidationCode,
    kCardHolderName,
    kMultipleClearingSeqNumber,
    kMultipleClearingSeqCount,
    kNoShowSpecialProgram,
    kPurchaseIdentifierFormat,
    kPurchaseIdentifier,
    kUserDefined1,
    kUserDefined2,
    kUserSequenceNumber,
    kTessaroSequenceNumber,
    kParentSequenceNumber,
    kReturnStatus,
    kValidTransaction,
    kBadDataFieldNumber,
    kBadDataField,
    kCardHolderIdCode,
    kAuthorizationSourceCode,
    kOptionalAmount,
    kOptionalAmountId,
    kSubAccountNumber,
    kReturnedAci,
    kRequestedAci,
    kUserName,
    kSourceIpAddress,
    kColumnCount
};
}  // namespace yv

// A transaction record as the log reads it: its numbers, and its texts by the column each goes
// to (amounts in cents; the texts of columns the log fills itself are not read). A text longer
// than its column is cut to the column's width.
struct LoggedTransaction {
    int code = 0;
    int state = 1;  // 1 new, 0 completed, 6, 7, 8 failed at the posport
    std::int32_t posport_id = 0;
    std::int32_t batch_id = 0, group_id = 0, draft_id = 0;
    std::string date, time;  // YYMMDD, HHMMSS
    std::array<std::string, yv::kColumnCount> text;

    std::string& operator[](yv::Column column) { return text[column]; }
    const std::string& operator[](yv::Column column) const { return text[column]; }
};


// The record's values as the log reads them: each text by its column, the device's posport id.
LoggedTransaction LoggedFrom(const CTransactionRecord& record);

class LOG_MANAGER {
  public:
    // The application outlives the log manager.
    explicit LOG_MANAGER(LogApplication& application);
    LOG_MANAGER(const LOG_MANAGER&) = delete;
    LOG_MANAGER& operator=(const LOG_MANAGER&) = delete;
    ~LOG_MANAGER();

    // 0 logged on; 1 no such data source, 2 user name or password refused, 3 any other failure,
    // 4 the database lacks some of the server's tables (each reported as event 0xE000138D with
    // its reason, never the password).
    int LogonDatabase();
    // After a log-on that gave 4: the tables it lacks, ", "-separated.
    const std::string& MissingTables() const { return missing_tables_; }
    bool IsConnected() const { return connected_ != 0; }
    CDatabaseConnection& Connection() { return *connection_; }

    // Inserts, updates or marks the transaction's row as its state and code ask; -2 when nothing
    // applies, else the statement's result (-3: the database is gone or refused it, and the
    // statement is kept for the replay; kLogNotKept: neither written nor kept). A completed
    // record still in state 1 updates its row.
    int LogTransaction(const LoggedTransaction& transaction, bool completed = false);
    int LogTransaction(const CTransactionRecord& record, bool completed = false);
    int InsertNewTransaction(const LoggedTransaction& transaction);
    int UpdateBaseTransactions(const LoggedTransaction& transaction);
    void InvalidateParentTransaction(const LoggedTransaction& transaction);
    int UpdateTransStatus(const LoggedTransaction& transaction);
    int LogManualAuthorization(const LoggedTransaction& transaction);
    // The row with the sequence number into the record (its own code kept); false, the record
    // untouched, when the query cannot run.
    bool LookupTransaction(CTransactionRecord& record, std::string_view sequence);
    int LogSettlement(const SettlementValues& batch);
    // Marks the row of the rejected batch item, found by its batch, group and draft ids.
    int LogBadTransaction(std::int32_t batch_id, std::int32_t group_id, std::int32_t draft_id,
                          std::string_view field_number, std::string_view field_text);
    // DB_STATUS's OLDEST_TRANSACTION and TOTAL_TRANSACTIONS; -1 (reported) when unreadable.
    std::int32_t GetDBAgeParam();
    std::int32_t GetDBVolumeParam();

    // The one way the server's workers report an event: the event log, and a MESSAGE row unless
    // it is information while "TraceValue" is not 1. Never fails loudly and never recurses.
    void LogMessage(std::uint32_t id, std::string_view location, int type,
                    const std::vector<std::string>& strings = {}, std::string_view raw = {});

    // The statement is kept for its replay; a loss is reported once and a reconnect asked for.
    // False when it could not be kept.
    bool HandleDatabaseDisconnect(const LoggedStatement& statement);
    // One log-on attempt while disconnected; a failed one asks for the next.
    void ReconnectDatabase();
    // True from a log-on that found statements kept until they are all replayed, the replay is
    // refused or the connection is lost again. Statements logged meanwhile queue behind it.
    bool Replaying() const { return replaying_; }
    // Replays the next kept statement; an insert whose row is there already is not run again.
    void ReplayStep();
    // Describes a refused statement in tessaro.log; a link the driver reports lost ("08S01")
    // counts as a lost connection.
    // A statement met by a lost connection is kept for the replay unless it is kept already.
    void LogSQLError(CStatement& statement, const LoggedStatement& text, bool kept = false);

  private:
    int ExecuteLogged(const LoggedStatement& statement, std::string_view location);
    std::int32_t ReadStatus(std::string_view column, std::string_view operation);
    bool SaveFailedStatement(const LoggedStatement& statement);
    // Reported once per loss, with a reconnect asked for.
    void LoseConnection();
    void StartReplay();
    bool AlreadyStored(const LoggedStatement& statement);

    LogApplication& application_;
    std::int32_t connected_ = 0;
    FailedStatementFile failed_;
    bool replaying_ = false;
    std::vector<LoggedStatement> pending_;
    std::size_t next_ = 0;
    long replayed_ = 0;
    std::unique_ptr<CDatabaseConnection> connection_;
    std::string missing_tables_;
};

}  // namespace fwd
