#pragma once
// The merchant side of our SET kit: start-up with the merchant's PIN, shutdown, memory pools and
// new identifiers, and the installation that makes the kit's tables in the service database.
// The kit reaches the database only through the ODBC connection handle of the application
// context it is given; it never opens one of its own. Results are the kit's codes: 0 success,
// 600 out of memory (pools), 2401-2532 its errors. No routine throws.
#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace setkit {

inline constexpr int kOk = 0;
inline constexpr int kNoMemory = 600;
inline constexpr int SE_Config = 2403;
inline constexpr int SE_Install = 2405;    // no kit tables or no Config row
inline constexpr int SE_Interface = 2406;  // an argument the call cannot take
inline constexpr int SE_Memory = 2410;
inline constexpr int SE_Startup = 2414;  // the PIN was not accepted
inline constexpr int SE_DatabaseError = 2501;

// What the service hands to every kit call: the ODBC connection of the calling thread's
// database (not owned, open for the call's length) and its own per-request context, which the
// kit passes back to the service's callouts untouched.
struct ToolkitAppContext {
    SQLHDBC hdbc = SQL_NULL_HDBC;
    void* callout_context = nullptr;
};

// A SET identifier (LID-M, XID, RRPID): its length and up to 20 bytes.
struct SetId {
    std::uint16_t length = 0;
    std::uint8_t data[20] = {};
};

// A started kit. One serves every thread at once; it holds the merchant's key material, wiped
// at shutdown.
struct Toolkit;

// Checks the PIN against the Config row: the key derived from it must open the row's sealed
// key material. 0 and `handle` set when it does; SE_Startup for a wrong PIN, SE_Install when the
// kit is not installed, SE_Config for a row the kit did not write, SE_DatabaseError. The caller
// wipes its PIN; the kit keeps no copy.
int Startup(const ToolkitAppContext& context, std::span<const std::uint8_t> pin, Toolkit*& handle);
// Ends the kit and sets `handle` null; 0, or SE_Interface for a null handle.
int Shutdown(const ToolkitAppContext& context, Toolkit*& handle);

// 20 bytes from the system's random source (the last never 0). 0, SE_Interface without a
// started kit, SE_Startup when no random bytes can be had.
int NewIdentifier(const ToolkitAppContext& context, const Toolkit* handle, SetId& id);

// Memory pools: every allocation lives until its pool is destroyed. 0, or 600 when out of
// memory.
struct Pool;
int CreatePool(Pool*& pool);
int PoolAlloc(Pool* pool, std::size_t size, void*& memory);
int PoolAllocZero(Pool* pool, std::size_t size, void*& memory);
void DestroyPool(Pool*& pool);

struct InstallOptions {
    // PBKDF2 rounds the Config row records; start-up uses the row's own.
    unsigned iterations = 600000;
};

// Makes the kit's 14 tables anew (any table of the same name is dropped first, with its rows),
// their indexes, and the Config row sealed under the PIN. 0, SE_Interface for an empty PIN,
// SE_DatabaseError (with the driver's reasons in `error`) when a statement fails.
int Install(const ToolkitAppContext& context, std::span<const std::uint8_t> pin,
            const InstallOptions& options = {}, std::string* error = nullptr);

// The kit's table statements, the long-binary marker already replaced by `long_binary_type`;
// for the installation and for tests that compare the tables made.
struct TableDefinition {
    const char* name;
    const char* create;  // with the marker " **BlobValue**"
    const char* const* indexes;
};
std::span<const TableDefinition> Tables();
std::string CreateStatement(const TableDefinition& table, const std::string& long_binary_type);

}  // namespace setkit
