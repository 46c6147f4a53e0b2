#pragma once
// The merchant service's database: each worker slot's connection, its keep-alive, and the
// helpers that fill the tables' identifier and time columns. The recordsets are in recordsets.h.
#include <string>
#include <string_view>

#include "odbc/database.h"
#include "odbc/recordset.h"
#include "setkit/setkit.h"

namespace jlt {

// How every connection of the service is opened.
inline constexpr unsigned kOpenOptions =
    gwodbc::CDatabase::useCursorLib | gwodbc::CDatabase::noOdbcDialog;

// SQL Server's connection option that drops a prepared statement's temporary procedure with the
// statement, and its value.
inline constexpr SQLINTEGER SQL_COPT_SS_USE_PROC_FOR_PREP = 1202;
inline constexpr SQLULEN SQL_UP_ON_DROP = 2;

// The data source a recordset opened without a connection uses ("k7" until set).
void SetDefaultDataSource(std::string name);
std::string DefaultConnect();

// Runs "SELECT 0" on the connection; when that fails (or the connection is closed) closes and
// reopens it with `connect` and `options`. TRUE when the connection works now, FALSE when the
// reopening failed. A memory failure of the first statement is not caught.
BOOL bKeepDBConnectionAlive(gwodbc::CDatabase& database, std::string_view connect,
                            unsigned options = kOpenOptions);

// The identifier's bytes (at most 20, however long it says it is).
void vSetByteArrayFromId(gwodbc::CByteArray& bytes, const setkit::SetId& id);

// The platform clock's local time, and the same instant as UTC calendar fields.
void vNowLocal(gwodbc::CDBTime& now);
void vNowUtc(gwodbc::CDBTime& now);

}  // namespace jlt
