#pragma once
// The statements the database could not take while it was away, kept for their replay: one line
// each in "yv_dberr.log", the statement with its parameter markers and then its bound values,
// never SQL text built from them, card data among them sealed under the machine key;
// "yvrecover.dat" holds how many lines are replayed. Both files are owner-only; a line is written
// whole and flushed before the caller goes on.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database_connection.h"

namespace fwd {

struct LoggedStatement {
    std::string sql;
    std::vector<SqlValue> values;
};

// The statement and its values, tab-separated, each value led by its kind and how a log shows
// it; backslash, line feed, carriage return and tab escaped.
std::string FormatFailedLine(const LoggedStatement& statement);
// None for a line that is not one FormatFailedLine wrote.
std::optional<LoggedStatement> ParseFailedLine(std::string_view line);

// The event texts' reasons for a file error's cause: a statement that could not be kept, and a
// replay that could not read or update its files.
std::string StoreFailureReason(int error, const std::string& path);
std::string RestoreFailureReason(int error, const std::string& path);

class FailedStatementFile {
  public:
    explicit FailedStatementFile(std::string folder);

    // Appends the statement's line and flushes it to the disk; false when it cannot (nor seal
    // its card data).
    bool Append(const LoggedStatement& statement);
    bool Exists() const;
    // The statements past the replayed count, in order. A last line without its line end was
    // torn by a crash while it was written and is cut off: `torn` says so.
    std::vector<LoggedStatement> Pending(bool& torn, bool& unreadable);
    // Lines already replayed.
    long Replayed() const;
    // Records the replayed count through a work file and a rename; false when it cannot.
    bool SetReplayed(long count);
    // Removes both files once everything is replayed.
    void Finish();

    const std::string& LogPath() const { return log_; }
    // The errno of the last operation that failed.
    int Error() const { return error_; }

  private:
    std::string log_, progress_;
    int error_ = 0;
};

}  // namespace fwd
