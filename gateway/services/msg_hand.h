#pragma once
// The payment service's acquirer kit: its PIN, the payment-message settings, the system trace
// audit number advanced at every start, the authorization-processor library held loaded, the
// database connection pool, and the ODBC error report the kit's database module calls back.
#include <sql.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "odbc/database.h"
#include "setkit/acquirer_kit.h"

class JwLog;

namespace acqserv {

inline constexpr const char* kServiceKey = "SOFTWARE\\Vostrane\\QVN\\AcqServ\\CurrentVersion";
inline constexpr const char* kSpecialKey =
    "SOFTWARE\\Vostrane\\QVN\\AcqServ\\CurrentVersion\\Special";
inline constexpr const char* kPayMsgKey =
    "SOFTWARE\\Vostrane\\QVN\\AcqServ\\CurrentVersion\\PayMsg";

struct CPayMsgConfig {
    std::string szAuthProcHostName;
    DWORD dwAuthProcPortNo = 0;
    DWORD dwAuthProcResponseTimeoutSeconds = 0;
    std::string szAuthMsgFormatFile;
    std::string szAuthDownSETResponseCode;
    std::string szAuthDownAuthCode;
    DWORD dwMsgStaleMinutes = 0;
    DWORD dwMsgPostDateToleranceMinutes = 0;
    DWORD dwPReqPostDateToleranceMinutes = 0;
    DWORD dwSendBlankAuthCodeOnNonApproval = 0;
    std::string szLogFilePathInSETMsg;
    std::string szLogFilePathOutSETMsg;
    std::string szSQLOpenString;  // never logged
    DWORD dwTestMode = 0;
    DWORD dwSetTimeZone = 0;
};

using ToolkitDbRecord = setkit::SA_DbRecord;

// Open connections to the acquirer database, each tested before it is handed out.
class ConnectionPool {
  public:
    ~ConnectionPool() { Clear(); }
    // A tested pooled connection or a new one; null when none opens (3004 logged).
    std::unique_ptr<gwodbc::CDatabase> Take(JwLog& log, const std::string& connect);
    void Release(std::unique_ptr<gwodbc::CDatabase>& database);
    void Clear();
    std::size_t Size();

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<gwodbc::CDatabase>> pooled_;
};

// What the start-up steps and the kit's database call-backs share on one thread.
struct MsgHandContext {
    JwLog* log = nullptr;
    const CPayMsgConfig* config = nullptr;
    gwodbc::CDatabase* connection = nullptr;
    void* module = nullptr;
};

// This thread's context for the scope's length: call-backs report on its log.
class ScopedMsgHandLog {
  public:
    explicit ScopedMsgHandLog(JwLog& log);
    ~ScopedMsgHandLog();
    ScopedMsgHandLog(const ScopedMsgHandLog&) = delete;
    ScopedMsgHandLog& operator=(const ScopedMsgHandLog&) = delete;
    MsgHandContext context;
};

// The stored number plus one; past 999999, not above 0 or not a number: 1.
std::int64_t NextTraceAuditNumber(const std::string& stored);

// The error text's pieces as logged: lines gathered while a piece stays under 450 characters.
std::vector<std::string> OdbcErrorPieces(const std::string& text);
// Logs the pieces: 5017 for all but the last, 5018 for the last, each with its number.
void LogOdbcErrorText(JwLog& log, const std::string& text);
// The thread's context log receives the report. 2500 for no data (100), 2501 otherwise.
int ReportOdbcError(const ToolkitDbRecord* record, SQLRETURN code, SQLHSTMT statement);
int CheckNoData(const ToolkitDbRecord* record, SQLRETURN code, SQLHSTMT statement, bool& no_data);

class Toolkit {
  public:
    explicit Toolkit(JwLog& log) : log_(log) {}
    // The PIN from `SPayPin` (protected, or asked for on standard input when empty), then the
    // kit's start-up. False leaves nothing running.
    bool bObtainPinAndStart();
    bool StartToolkit(const std::string& pin);
    bool StopToolkit();
    const CPayMsgConfig& Config() const { return config_; }
    ConnectionPool& Pool() { return pool_; }

  private:
    bool bReadPayMsgConfig();
    bool bAdvanceTraceAuditNumber();

    JwLog& log_;
    CPayMsgConfig config_;
    ConnectionPool pool_;
    void* module_ = nullptr;
    setkit::SA_Handle handle_ = nullptr;
    bool running_ = false;
};

}  // namespace acqserv
