#include "setkit/setkit.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlext.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "odbc/odbc.h"
#include "setkit/kit_internal.h"

namespace setkit {

struct Pool {
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
};

using namespace internal;

int Startup(const ToolkitAppContext& context, std::span<const std::uint8_t> pin, Toolkit*& handle) {
    handle = nullptr;
    if (context.hdbc == SQL_NULL_HDBC) return SE_Interface;
    Statement statement(context.hdbc);
    if (statement.handle == SQL_NULL_HSTMT) return SE_DatabaseError;
    std::string select = "SELECT masterkeysalt, encrypteddata FROM Config";
    if (!SQL_SUCCEEDED(SQLExecDirect(statement.handle, Chars(select), SQL_NTS))) return SE_Install;
    std::vector<std::uint8_t> salt_column, sealed;
    SQLRETURN r = SQLFetch(statement.handle);
    if (r == SQL_NO_DATA) return SE_Install;
    if (!SQL_SUCCEEDED(r) || !ReadColumn(statement.handle, 1, SQL_C_CHAR, salt_column) ||
        !ReadColumn(statement.handle, 2, SQL_C_BINARY, sealed))
        return SE_DatabaseError;
    // Two rows would leave open which key material counts.
    if (SQLFetch(statement.handle) != SQL_NO_DATA) return SE_Config;

    const std::string salt_text(salt_column.begin(), salt_column.end());
    auto kit = std::unique_ptr<Toolkit>(new (std::nothrow) Toolkit);
    if (!kit) return SE_Memory;
    if (const int opened = OpenConfigRow(pin, salt_text, sealed, kit->master_key, kKeySize))
        return opened;
    if (const int loaded = ReadMerchantCertificates(context.hdbc, *kit); loaded != kOk)
        return loaded;
    handle = kit.release();
    return kOk;
}

int Shutdown(const ToolkitAppContext&, Toolkit*& handle) {
    if (!handle) return SE_Interface;
    delete handle;
    handle = nullptr;
    return kOk;
}

int NewIdentifier(const ToolkitAppContext&, const Toolkit* handle, SetId& id) {
    if (!handle) return SE_Interface;
    std::size_t filled = 0;
    while (filled < sizeof id.data) {
        const ssize_t n = ::getrandom(id.data + filled, sizeof id.data - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return SE_Startup;
        }
        filled += static_cast<std::size_t>(n);
    }
    // Peers that measure an identifier as text would cut one ending in 0.
    while (id.data[sizeof id.data - 1] == 0)
        if (::getrandom(&id.data[sizeof id.data - 1], 1, 0) < 0 && errno != EINTR)
            return SE_Startup;
    id.length = sizeof id.data;
    return kOk;
}

int CreatePool(Pool*& pool) {
    pool = new (std::nothrow) Pool;
    return pool ? kOk : kNoMemory;
}

int PoolAlloc(Pool* pool, std::size_t size, void*& memory) {
    memory = nullptr;
    if (!pool) return kNoMemory;
    try {
        pool->blocks.emplace_back(new std::uint8_t[size ? size : 1]);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    memory = pool->blocks.back().get();
    return kOk;
}

int PoolAllocZero(Pool* pool, std::size_t size, void*& memory) {
    const int r = PoolAlloc(pool, size, memory);
    if (r == kOk) std::memset(memory, 0, size ? size : 1);
    return r;
}

void DestroyPool(Pool*& pool) {
    delete pool;
    pool = nullptr;
}

int Install(const ToolkitAppContext& context, std::span<const std::uint8_t> pin,
            const InstallOptions& options, std::string* error) {
    if (context.hdbc == SQL_NULL_HDBC || pin.empty() || options.iterations == 0)
        return SE_Interface;
    const std::string blob = LongBinaryType(context.hdbc);
    // Index names are the database's, not the table's, on most data sources: a name a table
    // before took is given with this table's name in front.
    std::set<std::string> index_names;
    for (const TableDefinition& table : Tables()) {
        if (!Run(context.hdbc, std::string("DROP TABLE IF EXISTS ") + table.name, error) ||
            !Run(context.hdbc, CreateStatement(table, blob), error))
            return SE_DatabaseError;
        for (const char* const* index = table.indexes; *index; ++index) {
            std::string sql = *index;
            const std::size_t at = sql.find("INDEX ") + 6;
            const std::size_t end = sql.find(' ', at);
            const std::string name = sql.substr(at, end - at);
            if (!index_names.insert(name).second) sql.insert(at, std::string(table.name) + "_");
            if (!Run(context.hdbc, sql, error)) return SE_DatabaseError;
        }
    }

    return WriteConfigRow(context.hdbc, pin, options.iterations, error);
}

}  // namespace setkit
