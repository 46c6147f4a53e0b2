#pragma once
// The SQL error log, tessaro.log: one entry per statement the database refused, for people to
// read. It shows no card data: values appear as SqlValue says they may.
#include <string>
#include <string_view>
#include <vector>

#include "db/database_connection.h"
#include "win32/clock.h"

namespace fwd {

// The statement with each "?" outside a quoted literal replaced by its value: texts quoted (their
// quotes doubled), numbers as they are, NULL, an account number cut to its last 4 digits, a
// hidden value as '(hidden)'. Markers past the last value stay.
std::string ShownStatement(std::string_view sql, const std::vector<SqlValue>& values);

// "\n\nMM/DD/YY HH:MM:SS: Error during SQL Operation:\nSTATE, message\nstatement".
std::string SqlErrorEntry(const win32::clock::LocalDateTime& now, std::string_view state,
                          std::string_view message, std::string_view shown_statement);

// Appends the entry; the file is created owner-only. False when it cannot be written.
bool AppendSqlErrorLog(const std::string& path, std::string_view entry);

}  // namespace fwd
