#pragma once
// The server's one ODBC data source. Statements run on a worker thread, so that one that hangs
// in the driver cannot hold the caller: after 60 s on the platform clock it is cancelled, the
// connection counts as dead and every call answers -3 until the next Connect, which starts anew.
// The worker is left to finish in the driver on its own and then frees what it held.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fwd {

// ODBC's return codes, and this layer's own.
inline constexpr int kSqlSuccess = 0, kSqlSuccessWithInfo = 1, kSqlNoData = 100, kSqlError = -1,
                     kSqlInvalidHandle = -2, kSqlNotConnected = -3;
inline constexpr std::int64_t kStatementLimitMs = 60000;
inline bool SqlSucceeded(int code) { return code == kSqlSuccess || code == kSqlSuccessWithInfo; }

// A value bound to a statement's "?" marker: outside input never becomes SQL text. How a log may
// show it goes with it: an account number only by its last 4 digits, an expiry date or a track
// not at all.
struct SqlValue {
    // A number travels as its decimal text, a timestamp as "YYYY-MM-DD HH:MM:SS".
    enum class Kind { kNull, kText, kNumber, kTimestamp };
    enum class Shown { kWhole, kLastFour, kHidden };
    Kind kind = Kind::kNull;
    std::string text;
    Shown shown = Shown::kWhole;

    static SqlValue Null() { return {}; }
    static SqlValue Text(std::string t) { return {Kind::kText, std::move(t)}; }
    static SqlValue Number(std::string digits) { return {Kind::kNumber, std::move(digits)}; }
    static SqlValue Timestamp(std::string t) { return {Kind::kTimestamp, std::move(t)}; }
    static SqlValue Account(std::string t) { return {Kind::kText, std::move(t), Shown::kLastFour}; }
    static SqlValue Hidden(std::string t) { return {Kind::kText, std::move(t), Shown::kHidden}; }
};

class CDatabaseConnection;
struct DatabaseSession;

// One statement handle of a connection; none when it was allocated on a dead connection or its
// statement timed out.
class CStatement {
  public:
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;
    ~CStatement();

    bool HasHandle() const { return handle_ != SQL_NULL_HSTMT; }
    int Execute(std::string_view sql, const std::vector<SqlValue>& values = {});
    int Fetch();
    // The column as text, at most size - 1 bytes; a value of one blank, or NULL, reads empty.
    int GetData(int column, std::string& text, std::size_t size = 1024);
    int GetText(std::string& text, int column) { return GetData(column, text); }
    int GetError(std::string& state, std::int32_t& native, std::string& message);

  private:
    friend class CDatabaseConnection;
    CStatement(CDatabaseConnection& owner, std::shared_ptr<DatabaseSession> session,
               SQLHSTMT handle);
    void Free();

    CDatabaseConnection& owner_;
    std::shared_ptr<DatabaseSession> session_;  // keeps the connection handle while it lives
    SQLHSTMT handle_;
};

// Used from one thread (the server's loop); ListDataSources may be called from any.
class CDatabaseConnection {
  public:
    CDatabaseConnection();
    CDatabaseConnection(const CDatabaseConnection&) = delete;
    CDatabaseConnection& operator=(const CDatabaseConnection&) = delete;
    ~CDatabaseConnection();

    // The ODBC code of the first failing step, or of the connect call.
    int Connect(std::string_view data_source, std::string_view user, std::string_view password);
    int Disconnect();
    bool IsDead() const { return dead_; }
    // Gives the connection up as a time-out does, for a driver that reports the link lost.
    void MarkDead();
    // True when the driver says the link is gone (a stopped server fails the first statement
    // with a state of its own, not 08S01); false when the driver cannot tell or the connection
    // was given up already.
    bool DriverSaysDead();

    // A statement without a handle on a dead or unconnected connection.
    std::unique_ptr<CStatement> AllocStatement();
    int FreeStatement(std::unique_ptr<CStatement> statement);

    int Execute(CStatement& statement, std::string_view sql,
                const std::vector<SqlValue>& values = {});
    int Fetch(CStatement& statement);
    int GetData(CStatement& statement, int column, std::string& text, std::size_t size = 1024);
    // On a dead connection: five blanks, "Not Connected to Database", -3.
    int GetError(CStatement& statement, std::string& state, std::int32_t& native,
                 std::string& message);

    // The driver's first diagnostic of the connection handle, after a failed Connect (state
    // "IM002": no such data source); 100 when there is none.
    int GetConnectionError(std::string& state, std::int32_t& native, std::string& message);

    // Appends each data source's name and ";".
    bool ListDataSources(std::string& text);

  private:
    int EnsureEnvironment();

    std::shared_ptr<struct DatabaseEnvironment> environment_;
    std::shared_ptr<DatabaseSession> session_;
    bool dead_ = false;
};

}  // namespace fwd
