#pragma once
// The acquirer side of our SET kit: start-up with the acquirer's PIN, checked against the Config
// row, and shutdown; and the installation of the acquirer's tables. The kit reaches the
// database only through the connection handle in the fifth word of the database record it is
// given. Its database module reports every ODBC failure through the service's call-backs.
#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "setkit/setkit.h"

namespace setkit {

// The kit's database record: nine words, all zero but the fifth, the connection handle.
struct SA_DbRecord {
    void* words[9] = {};
    SQLHDBC Connection() const { return static_cast<SQLHDBC>(words[4]); }
    void SetConnection(SQLHDBC connection) { words[4] = connection; }
};

// The application context of every call: the database record, then three zero words.
struct SA_AppContext {
    SA_DbRecord* database = nullptr;
    void* reserved[3] = {};
};

// The PIN as the kit takes it: the caller's text and its length in bytes.
struct SA_Pin {
    const char* text = nullptr;
    std::size_t length = 0;
};

struct AcquirerKit;
using SA_Handle = AcquirerKit*;

// What the service gives the kit's database module: `report` (2500 for no data, 2501 for an
// error, after logging the driver's reasons) and `check_no_data` (0 with the flag set for no
// data, else what `report` returns). Without them the module returns the same codes silently.
struct SA_DatabaseCallbacks {
    int (*report)(const SA_DbRecord* record, SQLRETURN code, SQLHSTMT statement) = nullptr;
    int (*check_no_data)(const SA_DbRecord* record, SQLRETURN code, SQLHSTMT statement,
                         bool& no_data) = nullptr;
};
// Process-wide; set once before the first start-up.
void SA_SetDatabaseCallbacks(const SA_DatabaseCallbacks& callbacks);

// Reads the Config row ("select * from Config") and opens its sealed master key with a key
// derived from the PIN. 0 with `handle` set; SE_Interface without a connection or PIN,
// SE_Install with no Config row, SE_Config for a row the kit did not write, SE_Startup for a
// wrong PIN, or what the database call-back returned. The caller wipes its PIN.
int SA_Startup(const SA_AppContext* context, const SA_Pin* pin, SA_Handle* handle);
// Ends the kit and clears `handle`: 0, or SE_Interface for none.
int SA_Shutdown(const SA_AppContext* context, SA_Handle* handle);

// The acquirer's tables, each creation text with the 13-character long-text placeholder
// "**BlobValue**" in place of a type.
struct AcquirerTable {
    const char* name;
    const char* create;
};
std::span<const AcquirerTable> AcquirerTables();
// The creation text with every placeholder overwritten by `long_text_type`, blank-padded or
// cut to 13 characters.
std::string AcquirerCreateStatement(const AcquirerTable& table, const std::string& long_text_type);
// The first type name the driver reports for long variable-length character data.
std::string LongTextType(SQLHDBC connection);

// Makes the acquirer's tables anew (a table of the same name is dropped first, with its rows)
// and the Config row sealed under the PIN. 0, SE_Interface for an empty PIN, SE_DatabaseError
// (the driver's reasons in `error`).
int InstallAcquirer(SQLHDBC connection, std::span<const std::uint8_t> pin,
                    const InstallOptions& options = {}, std::string* error = nullptr);

}  // namespace setkit
