#pragma once
// The transaction database of the whole line: its four tables as portable column lists (":"
// entries of a column name and an ODBC SQL type name), its three indexes, and the text forms
// that every program writes timestamps and date ranges in.
#include <functional>
#include <string>
#include <string_view>

namespace fwd {

class CODBCConnection;

// Columns 1-29 of YV_TRANSACTION (ending with ":"), 30-50, SETTLEMENT, MESSAGE, DB_STATUS.
extern const char* const kTransactionColumnsHead;
extern const char* const kTransactionColumnsTail;
extern const char* const kSettlementColumns;
extern const char* const kMessageColumns;
extern const char* const kStatusColumns;
// The two YV_TRANSACTION strings joined.
std::string TransactionColumns();

extern const char* const kTransactionTable;  // "YV_TRANSACTION"
extern const char* const kSettlementTable;
extern const char* const kMessageTable;
extern const char* const kStatusTable;
// The index statements, in the order they are made.
extern const char* const kIndexStatements[3];
extern const char* const kInitialStatusInsert;  // DB_STATUS's row (0, 0)

// "1998-07-14 16:05:00".
std::string TimestampText(int year, int month, int day, int hour, int minute, int second);
// "YYYY-MM-DD HH:MM:SS", optionally with a fraction of digits after a ".".
bool IsTimestampText(std::string_view text);
// "{ts '" text "'}".
std::string TimestampLiteral(std::string_view text);
// "COL >= {ts '...'} and COL <= {ts '...'} ", either side left out when its bound is empty;
// empty with both. A bound not in timestamp form gives a condition that matches nothing, so a
// caller's text never becomes SQL.
std::string DateRangeCondition(std::string_view column, std::string_view start,
                               std::string_view end);

// Creates the four tables, DB_STATUS's row and the indexes on the connected data source, each
// step tried whatever the earlier gave; the data source's errors go to the connection's error
// sink. `step` runs after each of the eight. True when every step succeeded.
bool CreateTessaroTables(CODBCConnection& connection, const std::function<void()>& step = {});

}  // namespace fwd
