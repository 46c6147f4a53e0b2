#pragma once
// The thin helpers every line's ODBC code shares, on unixODBC: the environment, connect strings,
// the driver's diagnostic records, the data source list, and binding a value as a statement
// parameter. Each program keeps its own connection and statement classes on top.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace odbc {

// A new environment handle declared for ODBC 3 into `environment`; on failure it is left null
// and the call's code returned.
SQLRETURN AllocateEnvironment(SQLHENV& environment);

// Connect strings: "KEY=value;KEY={value}". A value holding ";", "{" or "}", or blanks at either
// end, travels in braces with each "}" doubled, so that nothing in it adds or changes a key.
std::string ConnectStringValue(std::string_view value);
// "KEY=" and the value quoted as above.
std::string ConnectStringItem(std::string_view key, std::string_view value);
// The value of the first item whose key matches without regard to case, braces removed; none
// when the string has no such key.
std::optional<std::string> FindConnectValue(std::string_view connect_string, std::string_view key);

struct Diagnostic {
    std::string state;  // five characters
    std::int32_t native = 0;
    std::string message;
};

// Record `number` (1-based) of the handle: the call's return code, the record filled on 0 or 1.
int ReadDiagnostic(SQLSMALLINT handle_type, SQLHANDLE handle, int number, Diagnostic& record);

// Every record of the handle, in order, until the first read that does not succeed.
std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT handle_type, SQLHANDLE handle);

// The records of the first of statement, connection and environment that has any (null handles
// skipped): a failed connect leaves its reasons on the connection, a failed allocation on the
// environment.
std::vector<Diagnostic> ReadDiagnostics(SQLHSTMT statement, SQLHDBC connection,
                                        SQLHENV environment);

// The names of every data source the driver manager knows, in its order; false when the list
// could not be read to its end (the names read so far are kept).
bool ListDataSources(SQLHENV environment, std::vector<std::string>& names,
                     std::vector<std::string>* descriptions = nullptr);

// How a bound value reaches the driver: always as character data, described to it as text, an
// exact number (its scale taken from the digits after the point) or a timestamp.
enum class ParameterType { kText, kNumber, kTimestamp };

// Binds parameter `number` (1-based) to `text`, or to NULL when `text` is null. `text` and
// `length` must stay alive until the statement has run.
SQLRETURN BindParameter(SQLHSTMT statement, SQLUSMALLINT number, ParameterType type,
                        const std::string* text, SQLLEN& length);

// One parameter of a statement: its text, or NULL.
struct Parameter {
    ParameterType type = ParameterType::kText;
    std::string text;
    bool null = false;
};

// Prepares the statement, binds the parameters to its "?" markers in order and runs it; without
// parameters the text runs directly. The statement's earlier cursor and bindings are dropped.
SQLRETURN ExecuteWithParameters(SQLHSTMT statement, const std::string& sql,
                                const std::vector<Parameter>& parameters);

}  // namespace odbc
