#include "msg_hand.h"

#include <dlfcn.h>
#include <sqlext.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "jw_log.h"
#include "protect/protect.h"
#include "registry/registry.h"
#include "setkit/pin_input.h"
#include "win32/program_folder.h"

namespace acqserv {

namespace {

constexpr auto kHive = registry::Hive::LocalMachine;
constexpr int kInternalError = 100;
constexpr std::size_t kMaxErrorText = 4000;
constexpr std::size_t kPieceLimit = 450;

thread_local MsgHandContext* t_context = nullptr;

void AppendLine(std::string& text, const std::string& line) {
    std::string whole = line + "\r\n";
    if (text.size() >= kMaxErrorText) return;
    if (text.size() + whole.size() > kMaxErrorText) whole.resize(kMaxErrorText - text.size());
    text += whole;
}

}  // namespace

ScopedMsgHandLog::ScopedMsgHandLog(JwLog& log) {
    context.log = &log;
    t_context = &context;
}

ScopedMsgHandLog::~ScopedMsgHandLog() { t_context = nullptr; }

std::int64_t NextTraceAuditNumber(const std::string& stored) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(stored.c_str(), &end, 10);
    const long long next = errno == 0 ? value + 1 : 0;
    return next > 999999 || next <= 0 ? 1 : next;
}

std::vector<std::string> OdbcErrorPieces(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        auto end = text.find("\r\n", at);
        end = end == std::string::npos ? text.size() : end + 2;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    std::vector<std::string> pieces;
    std::string piece;
    for (const auto& line : lines) {
        if (!piece.empty() && piece.size() + line.size() >= kPieceLimit) {
            pieces.push_back(piece);
            piece.clear();
        }
        piece += line;
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

void LogOdbcErrorText(JwLog& log, const std::string& text) {
    const auto pieces = OdbcErrorPieces(text);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        log.eWrite(JwLog::kError, 2, i + 1 < pieces.size() ? 5017 : 5018, std::to_string(i + 1),
                   pieces[i]);
}

int ReportOdbcError(const ToolkitDbRecord* record, SQLRETURN code, SQLHSTMT statement) {
    if (code == SQL_NO_DATA) return 2500;
    std::string text;
    if (code == SQL_INVALID_HANDLE) {
        AppendLine(text, "*** ODBC SQL Error ***");
        AppendLine(text, "Invalid handle.");
    } else {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {};
        SQLSMALLINT length = 0;
        SQLRETURN got = SQL_NO_DATA;
        if (statement != SQL_NULL_HSTMT)
            got = SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message,
                                sizeof message, &length);
        if (!SQL_SUCCEEDED(got) && record && record->Connection() != SQL_NULL_HDBC)
            got = SQLGetDiagRec(SQL_HANDLE_DBC, record->Connection(), 1, state, &native, message,
                                sizeof message, &length);
        std::string said = SQL_SUCCEEDED(got) ? reinterpret_cast<const char*>(message) : "";
        if (!said.empty() && said.back() == '\n') said.pop_back();
        if (!said.empty()) {
            char line[80];
            AppendLine(text, "*** ODBC SQL Error ***");
            AppendLine(text, said);
            AppendLine(text, "State: " + std::string(reinterpret_cast<const char*>(state)));
            std::snprintf(line, sizeof line, "Native error: %li (0x%lX)", static_cast<long>(native),
                          static_cast<unsigned long>(native));
            AppendLine(text, line);
        }
    }
    if (!text.empty() && t_context && t_context->log) LogOdbcErrorText(*t_context->log, text);
    return 2501;
}

int CheckNoData(const ToolkitDbRecord* record, SQLRETURN code, SQLHSTMT statement,
                bool& no_data) {
    no_data = code == SQL_NO_DATA;
    if (no_data) return 0;
    return ReportOdbcError(record, code, statement);
}

std::unique_ptr<gwodbc::CDatabase> ConnectionPool::Take(JwLog& log, const std::string& connect) {
    {
        std::lock_guard lock(mutex_);
        while (!pooled_.empty()) {
            auto database = std::move(pooled_.front());
            pooled_.erase(pooled_.begin());
            try {
                if (database->IsOpen()) {
                    database->ExecuteSQL("select 0");
                    return database;
                }
            } catch (const gwodbc::CDBException&) {
            }
            database->Close();
        }
    }
    auto database = std::make_unique<gwodbc::CDatabase>();
    try {
        database->OpenEx(connect, gwodbc::CDatabase::useCursorLib | gwodbc::CDatabase::noOdbcDialog);
    } catch (const gwodbc::CDBException& e) {
        // The driver's texts, never the connect string with its password.
        log.eWrite(JwLog::kError, 4, 3004, "conndb", std::to_string(__LINE__),
                   std::to_string(e.m_nRetCode), e.m_strError);
        return nullptr;
    }
    if (!database->SetConnectOption(1202, 2))
        log.eWrite(JwLog::kWarning, 1, 7000, "SQLSetConnectOption");
    database->SetConnectOption(SQL_ATTR_QUERY_TIMEOUT, 125);
    return database;
}

void ConnectionPool::Release(std::unique_ptr<gwodbc::CDatabase>& database) {
    if (!database) return;
    std::lock_guard lock(mutex_);
    pooled_.insert(pooled_.begin(), std::move(database));
}

void ConnectionPool::Clear() {
    std::lock_guard lock(mutex_);
    for (auto& database : pooled_) database->Close();
    pooled_.clear();
}

std::size_t ConnectionPool::Size() {
    std::lock_guard lock(mutex_);
    return pooled_.size();
}

bool Toolkit::bObtainPinAndStart() {
    if (!registry::key_exists(kHive, kSpecialKey)) {
        log_.eBarf("MsgHand", __LINE__, kInternalError,
                   "Can't open key in Registry for [" + std::string(kSpecialKey) +
                       "]. Is Path correct?");
        return false;
    }
    const auto stored = registry::read_string(kHive, kSpecialKey, "SPayPin");
    if (!stored) {
        log_.eBarf("MsgHand", __LINE__, kInternalError,
                   "Failed to get [SPayPin] value from Registry\n");
        return false;
    }
    setkit::PinText pin;
    if (stored->empty()) {
        // No display here: the prompt goes to the operator's console, end of input cancels.
        if (!setkit::ReadPinLine(pin, "Please enter user authentication password: "))
            return false;
    } else if (protect::IsSealedText(*stored)) {
        const auto open = protect::OpenText(*stored);
        if (!open) {
            log_.eBarf("MsgHand", __LINE__, kInternalError,
                       "The value [SPayPin] does not open on this machine");
            return false;
        }
        pin.text = *open;
    } else {
        pin.text = *stored;
    }
    const bool started = StartToolkit(pin.text);
    pin.Wipe();
    return started;
}

bool Toolkit::bReadPayMsgConfig() {
    if (!registry::key_exists(kHive, kPayMsgKey)) {
        log_.eWrite(JwLog::kError, 1, 5001, kPayMsgKey);
        return false;
    }
    auto missing = [&](const char* name) {
        log_.eWrite(JwLog::kError, 2, 5002, name, kPayMsgKey);
        return false;
    };
    auto text = [&](const char* name, std::string& value) {
        const auto read = registry::read_string(kHive, kPayMsgKey, name);
        if (!read) return missing(name);
        value = *read;
        return true;
    };
    auto number = [&](const char* name, DWORD& value) {
        const auto read = registry::read_integer(kHive, kPayMsgKey, name);
        if (!read) return missing(name);
        value = static_cast<DWORD>(*read);
        return true;
    };
    CPayMsgConfig& c = config_;
    if (!text("szAuthProcHostName", c.szAuthProcHostName) ||
        !number("dwAuthProcPortNo", c.dwAuthProcPortNo) ||
        !number("dwAuthProcResponseTimeoutSeconds", c.dwAuthProcResponseTimeoutSeconds) ||
        !text("szAuthMsgFormatFile", c.szAuthMsgFormatFile) ||
        !text("szAuthDownSETResponseCode", c.szAuthDownSETResponseCode) ||
        !text("szAuthDownAuthCode", c.szAuthDownAuthCode) ||
        !number("dwMsgStaleMinutes", c.dwMsgStaleMinutes) ||
        !number("dwMsgPostDateToleranceMinutes", c.dwMsgPostDateToleranceMinutes) ||
        !number("dwPReqPostDateToleranceMinutes", c.dwPReqPostDateToleranceMinutes) ||
        !number("dwSendBlankAuthCodeOnNonApproval", c.dwSendBlankAuthCodeOnNonApproval) ||
        !text("szLogFilePathInSETMsg", c.szLogFilePathInSETMsg) ||
        !text("szLogFilePathOutSETMsg", c.szLogFilePathOutSETMsg) ||
        !text("szSQLOpenString", c.szSQLOpenString) || !number("dwTestMode", c.dwTestMode) ||
        !number("dwSetTimeZone", c.dwSetTimeZone))
        return false;
    if (protect::IsSealedText(c.szSQLOpenString)) {
        const auto open = protect::OpenText(c.szSQLOpenString);
        if (!open) return missing("szSQLOpenString");
        c.szSQLOpenString = *open;
    }
    return true;
}

bool Toolkit::bAdvanceTraceAuditNumber() {
    const auto stored = registry::read_string(kHive, kPayMsgKey, "szSystemTraceAuditNo");
    if (!stored) {
        log_.eWrite(JwLog::kError, 2, 5002, "szSystemTraceAuditNo", kPayMsgKey);
        return false;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%06ld", static_cast<long>(NextTraceAuditNumber(*stored)));
    if (!registry::write_string(kHive, kPayMsgKey, "szSystemTraceAuditNo", text)) {
        log_.eWrite(JwLog::kError, 2, 5003, "szSystemTraceAuditNo", kPayMsgKey);
        return false;
    }
    return true;
}

bool Toolkit::StartToolkit(const std::string& pin) {
    ScopedMsgHandLog scope(log_);
    if (!bReadPayMsgConfig() || !bAdvanceTraceAuditNumber()) return false;
    scope.context.config = &config_;
    if (config_.dwSetTimeZone != 0) ::tzset();
    const std::string library = win32::program_folder() + "libqvnprstm.so";
    module_ = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) {
        log_.eWrite(JwLog::kError, 4, 3020, "MsgHand", std::to_string(__LINE__),
                    "LoadLibrary(qvnrstm)", std::to_string(errno));
        return false;
    }
    scope.context.module = module_;
    pool_.Clear();
    auto database = pool_.Take(log_, config_.szSQLOpenString);
    if (!database) {
        ::dlclose(module_);
        module_ = nullptr;
        return false;
    }
    scope.context.connection = database.get();
    // The kit's database module reports on this thread's context log.
    setkit::SA_SetDatabaseCallbacks({&ReportOdbcError, &CheckNoData});
    setkit::SA_DbRecord record;
    record.SetConnection(database->m_hdbc);
    setkit::SA_AppContext context;
    context.database = &record;
    const setkit::SA_Pin kit_pin{pin.data(), pin.size()};
    const int status = setkit::SA_Startup(&context, &kit_pin, &handle_);
    if (status != 0)
        log_.eWrite(JwLog::kError, 4, 3022, "MsgHand", std::to_string(__LINE__), "SA_Startup",
                    std::to_string(status));
    pool_.Release(database);
    if (status != 0) {
        pool_.Clear();
        ::dlclose(module_);
        module_ = nullptr;
        return false;
    }
    running_ = true;
    return true;
}

bool Toolkit::StopToolkit() {
    if (!running_) return false;
    running_ = false;
    ScopedMsgHandLog scope(log_);
    scope.context.config = &config_;
    scope.context.module = module_;
    int status = -1;
    auto database = pool_.Take(log_, config_.szSQLOpenString);
    if (database) {
        setkit::SA_DbRecord record;
        record.SetConnection(database->m_hdbc);
        setkit::SA_AppContext context;
        context.database = &record;
        status = setkit::SA_Shutdown(&context, &handle_);
        if (status != 0)
            log_.eWrite(JwLog::kError, 4, 3022, "MsgHand", std::to_string(__LINE__),
                        "SA_Shutdown", std::to_string(status));
    }
    if (module_ && ::dlclose(module_) != 0)
        log_.eWrite(JwLog::kError, 4, 3020, "MsgHand", std::to_string(__LINE__), "FreeLibrary",
                    std::to_string(errno));
    module_ = nullptr;
    if (database) database->Close();
    pool_.Clear();
    return status == 0;
}

}  // namespace acqserv
