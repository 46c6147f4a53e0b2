#include "db/database_connection.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "odbc/odbc.h"
#include "win32/clock.h"

namespace fwd {

struct DatabaseEnvironment {
    SQLHENV handle = SQL_NULL_HENV;
    DatabaseEnvironment() = default;
    DatabaseEnvironment(const DatabaseEnvironment&) = delete;
    DatabaseEnvironment& operator=(const DatabaseEnvironment&) = delete;
    ~DatabaseEnvironment() {
        if (handle != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, handle);
    }
};

// One Connect: the connection handle, its worker and the hand-over between them. Statements and
// a worker left behind by a time-out hold it, so the handle goes only after the last of them.
struct DatabaseSession {
    std::shared_ptr<DatabaseEnvironment> environment;
    SQLHDBC handle = SQL_NULL_HDBC;
    bool connected = false;

    std::mutex mutex;
    std::condition_variable changed;
    bool request = false, done = false, stop = false, abandoned = false;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    std::string sql;
    std::vector<SqlValue> values;
    SQLRETURN result = SQL_SUCCESS;
    std::thread worker;

    DatabaseSession() = default;
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;
    ~DatabaseSession() {
        if (connected) SQLDisconnect(handle);
        if (handle != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, handle);
    }
};

namespace {

SQLCHAR* Chars(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

SQLRETURN Run(SQLHSTMT statement, const std::string& sql, const std::vector<SqlValue>& values) {
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
    if (values.empty()) return SQLExecDirect(statement, Chars(sql), SQL_NTS);
    SQLRETURN r = SQLPrepare(statement, Chars(sql), SQL_NTS);
    if (!SQL_SUCCEEDED(r)) return r;
    std::vector<SQLLEN> lengths(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const SqlValue& v = values[i];
        const odbc::ParameterType type = v.kind == SqlValue::Kind::kNumber ? odbc::ParameterType::kNumber
                                         : v.kind == SqlValue::Kind::kTimestamp
                                             ? odbc::ParameterType::kTimestamp
                                             : odbc::ParameterType::kText;
        r = odbc::BindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), type,
                                v.kind == SqlValue::Kind::kNull ? nullptr : &v.text, lengths[i]);
        if (!SQL_SUCCEEDED(r)) return r;
    }
    return SQLExecute(statement);
}

// The worker: one statement at a time, as the caller hands them over.
void Work(std::shared_ptr<DatabaseSession> s) {
    std::unique_lock lock(s->mutex);
    for (;;) {
        s->changed.wait(lock, [&] { return s->request || s->stop; });
        if (s->stop) return;
        s->request = false;
        const SQLHSTMT statement = s->statement;
        const std::string sql = s->sql;
        const std::vector<SqlValue> values = s->values;
        lock.unlock();
        const SQLRETURN result = Run(statement, sql, values);
        lock.lock();
        if (s->abandoned) {
            // The caller gave up on it; nobody else holds this handle any more.
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
            return;
        }
        s->result = result;
        s->done = true;
        s->changed.notify_all();
    }
}

void Stop(DatabaseSession& s) {
    {
        std::lock_guard lock(s.mutex);
        s.stop = true;
    }
    s.changed.notify_all();
    if (s.worker.joinable()) s.worker.join();
}

int Diagnostic(SQLSMALLINT type, SQLHANDLE handle, std::string& state, std::int32_t& native,
               std::string& message) {
    odbc::Diagnostic record;
    const int r = odbc::ReadDiagnostic(type, handle, 1, record);
    if (SQL_SUCCEEDED(r)) {
        state = record.state;
        native = record.native;
        message = record.message;
    }
    return r;
}

}  // namespace

CStatement::CStatement(CDatabaseConnection& owner, std::shared_ptr<DatabaseSession> session,
                       SQLHSTMT handle)
    : owner_(owner), session_(std::move(session)), handle_(handle) {}

CStatement::~CStatement() { Free(); }

void CStatement::Free() {
    if (handle_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    handle_ = SQL_NULL_HSTMT;
}

int CStatement::Execute(std::string_view sql, const std::vector<SqlValue>& values) {
    return owner_.Execute(*this, sql, values);
}
int CStatement::Fetch() { return owner_.Fetch(*this); }
int CStatement::GetData(int column, std::string& text, std::size_t size) {
    return owner_.GetData(*this, column, text, size);
}
int CStatement::GetError(std::string& state, std::int32_t& native, std::string& message) {
    return owner_.GetError(*this, state, native, message);
}

CDatabaseConnection::CDatabaseConnection() = default;

CDatabaseConnection::~CDatabaseConnection() { Disconnect(); }

int CDatabaseConnection::EnsureEnvironment() {
    if (environment_) return kSqlSuccess;
    auto environment = std::make_shared<DatabaseEnvironment>();
    const SQLRETURN r = odbc::AllocateEnvironment(environment->handle);
    if (SQL_SUCCEEDED(r)) environment_ = std::move(environment);
    return r;
}

int CDatabaseConnection::Connect(std::string_view data_source, std::string_view user,
                                 std::string_view password) {
    if (const int r = EnsureEnvironment(); !SQL_SUCCEEDED(r)) return r;
    if (session_ && !dead_) Stop(*session_);
    session_.reset();

    auto s = std::make_shared<DatabaseSession>();
    s->environment = environment_;
    SQLRETURN r = SQLAllocHandle(SQL_HANDLE_DBC, environment_->handle, &s->handle);
    if (!SQL_SUCCEEDED(r)) return r;
    session_ = s;
    const std::string dsn(data_source), name(user), secret(password);
    r = SQLConnect(s->handle, Chars(dsn), static_cast<SQLSMALLINT>(dsn.size()), Chars(name),
                   static_cast<SQLSMALLINT>(name.size()), Chars(secret),
                   static_cast<SQLSMALLINT>(secret.size()));
    if (SQL_SUCCEEDED(r)) {
        s->connected = true;
        s->worker = std::thread(Work, s);
        dead_ = false;
    }
    return r;
}

int CDatabaseConnection::Disconnect() {
    if (session_ && !dead_) Stop(*session_);
    session_.reset();
    environment_.reset();
    dead_ = false;
    return kSqlSuccess;
}

void CDatabaseConnection::MarkDead() {
    if (dead_) return;
    if (session_) Stop(*session_);
    session_.reset();
    dead_ = true;
}

bool CDatabaseConnection::DriverSaysDead() {
    // One given up already is handled as lost: only the driver's own word counts here.
    if (dead_ || !session_ || !session_->connected) return false;
    SQLUINTEGER value = SQL_CD_FALSE;
    const SQLRETURN r =
        SQLGetConnectAttr(session_->handle, SQL_ATTR_CONNECTION_DEAD, &value, 0, nullptr);
    return SQL_SUCCEEDED(r) && value == SQL_CD_TRUE;
}

std::unique_ptr<CStatement> CDatabaseConnection::AllocStatement() {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!dead_ && session_ && session_->connected &&
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, session_->handle, &handle)))
        handle = SQL_NULL_HSTMT;
    return std::unique_ptr<CStatement>(new CStatement(*this, session_, handle));
}

int CDatabaseConnection::FreeStatement(std::unique_ptr<CStatement> statement) {
    if (!statement || !statement->HasHandle()) return kSqlSuccess;
    const SQLRETURN r = SQLFreeHandle(SQL_HANDLE_STMT, statement->handle_);
    statement->handle_ = SQL_NULL_HSTMT;
    return r;
}

int CDatabaseConnection::Execute(CStatement& statement, std::string_view sql,
                                 const std::vector<SqlValue>& values) {
    if (dead_) return kSqlNotConnected;
    // A statement of an earlier connection has no worker any more.
    if (!statement.HasHandle() || statement.session_ != session_) return kSqlError;
    DatabaseSession& s = *session_;
    std::unique_lock lock(s.mutex);
    s.statement = statement.handle_;
    s.sql = sql;
    s.values = values;
    s.done = false;
    s.request = true;
    s.changed.notify_all();

    namespace clock = win32::clock;
    const std::int64_t start = clock::elapsed_ms();
    const auto real_start = std::chrono::steady_clock::now();
    for (;;) {
        if (s.done) return s.result;
        const std::int64_t waited = clock::elapsed_ms() - start;
        if (waited >= kStatementLimitMs) break;
        if (!clock::is_manual()) {
            s.changed.wait_for(lock, std::chrono::milliseconds(kStatementLimitMs - waited),
                               [&] { return s.done; });
            continue;
        }
        // A manual clock moves on only once the statement has kept the worker for a real second:
        // a statement that is merely slow on a loaded machine must not age the test's time.
        if (s.changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return s.done; }))
            continue;
        if (std::chrono::steady_clock::now() - real_start < std::chrono::seconds(1)) continue;
        lock.unlock();
        clock::sleep_ms(std::min<std::int64_t>(10000, kStatementLimitMs - waited));
        lock.lock();
    }
    // Given up: the driver is asked to stop, and the worker frees the handle once it lets go.
    s.abandoned = true;
    SQLCancel(statement.handle_);
    statement.handle_ = SQL_NULL_HSTMT;
    s.worker.detach();
    lock.unlock();
    session_.reset();
    dead_ = true;
    return kSqlNotConnected;
}

int CDatabaseConnection::Fetch(CStatement& statement) {
    if (dead_) return kSqlNotConnected;
    return SQLFetch(statement.handle_);
}

int CDatabaseConnection::GetData(CStatement& statement, int column, std::string& text,
                                 std::size_t size) {
    if (dead_) return kSqlNotConnected;
    if (!statement.HasHandle()) return kSqlError;
    std::vector<char> buffer(std::max<std::size_t>(size, 1), '\0');
    SQLLEN length = 0;
    const SQLRETURN r = SQLGetData(statement.handle_, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR,
                                   buffer.data(), static_cast<SQLLEN>(buffer.size()), &length);
    if (SQL_SUCCEEDED(r)) {
        text = length == SQL_NULL_DATA ? std::string() : std::string(buffer.data());
        if (text == " ") text.clear();
    }
    return r;
}

int CDatabaseConnection::GetError(CStatement& statement, std::string& state, std::int32_t& native,
                                  std::string& message) {
    if (dead_) {
        state = "     ";
        native = 0;
        message = "Not Connected to Database";
        return kSqlNotConnected;
    }
    if (statement.HasHandle() &&
        Diagnostic(SQL_HANDLE_STMT, statement.handle_, state, native, message) == SQL_SUCCESS)
        return kSqlSuccess;
    return GetConnectionError(state, native, message);
}

int CDatabaseConnection::GetConnectionError(std::string& state, std::int32_t& native,
                                            std::string& message) {
    if (session_ &&
        Diagnostic(SQL_HANDLE_DBC, session_->handle, state, native, message) == SQL_SUCCESS)
        return kSqlSuccess;
    if (environment_ &&
        Diagnostic(SQL_HANDLE_ENV, environment_->handle, state, native, message) == SQL_SUCCESS)
        return kSqlSuccess;
    return kSqlNoData;
}

bool CDatabaseConnection::ListDataSources(std::string& text) {
    if (!SQL_SUCCEEDED(EnsureEnvironment())) return false;
    std::vector<std::string> names;
    const bool whole = odbc::ListDataSources(environment_->handle, names);
    for (const std::string& name : names) text += name + ";";
    return whole;
}

}  // namespace fwd
