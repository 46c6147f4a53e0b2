#include "dstoreU/dstoreU.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "com/com.h"
#include "eventlog/eventlog.h"
#include "odbc/odbc.h"
#include "protect/protect.h"
#include "registry/registry.h"
#include "win32/semaphore.h"

namespace {

constexpr EStatus kOutOfMemory = 0x41011;
constexpr EStatus kDatabaseFailure = 0x4101E;
constexpr EStatus kNoConnection = 0x41020;
constexpr EStatus kRegistryOpen = 0x41021;
constexpr EStatus kRegistryRead = 0x41022;
constexpr EStatus kSyncObject = 0x4103E;
constexpr int kSlots = 32;

}  // namespace

struct StorePool {
    std::u16string dsn, uid, pwd, db, store;  // cut to their fields' sizes
    std::array<std::pair<SQLHDBC, int>, kSlots> slots{};  // state -1 none, 0 free, 1 lent
    // In-process: a thread that ends while holding it cannot leave the slots half-changed.
    std::mutex mutex;
    std::unique_ptr<win32::Semaphore> semaphore;
    long connections = 0;
    int kind = -1;  // 2: Oracle, never pooled
    std::int64_t auto_recover = 0;
    StorePool* next = nullptr;
};

CDB gDB;

namespace {

using registry::Hive;

std::string Narrow(std::u16string_view text) { return com::FromUtf16(text); }
const SQLWCHAR* Sql(const std::u16string& text) {
    return reinterpret_cast<const SQLWCHAR*>(text.c_str());
}

// Entries are written only while the product's "DebugLog" is set, read at each entry.
void DebugLog(eventlog::Type type, const std::string& text) {
    if (registry::read_integer(Hive::LocalMachine, kProductKey, "DebugLog").value_or(0) == 0) {
        return;
    }
    static const eventlog::MessageTable table{{0, "%1"}};
    static eventlog::EventSource source("mTIL", table);
    const std::string strings[] = {text};
    source.Report(type, 0, strings);
}
void DebugError(const std::string& text) { DebugLog(eventlog::Type::kError, text); }

bool SameName(std::u16string_view a, std::u16string_view b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return lower(x) == lower(y);
           });
}

std::u16string Cut(std::u16string text, std::size_t field) {
    if (text.size() >= field) text.resize(field - 1);
    return text;
}

// A value holding ";" or a brace is braced, so that it cannot add a keyword of its own.
std::u16string ConnectValue(const std::u16string& value) {
    if (value.find_first_of(u";{}") == std::u16string::npos) return value;
    std::u16string braced = u"{";
    for (char16_t c : value) {
        braced += c;
        if (c == u'}') braced += u'}';
    }
    return braced + u"}";
}

EStatus Connect(const StorePool& pool, SQLHDBC& connection) {
    connection = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, gDB.m_environment, &connection))) {
        connection = SQL_NULL_HDBC;
        return kDatabaseFailure;
    }
    std::u16string text;
    if (!pool.dsn.empty()) text = u"DSN=" + ConnectValue(pool.dsn);
    if (!pool.pwd.empty()) text += u";PWD=" + ConnectValue(pool.pwd);
    if (!pool.uid.empty()) text += u";UID=" + ConnectValue(pool.uid);
    SQLWCHAR out[1024];
    SQLSMALLINT out_length = 0;
    const SQLRETURN rc = SQLDriverConnectW(connection, nullptr, const_cast<SQLWCHAR*>(Sql(text)),
                                           SQL_NTS, out, 1024, &out_length, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) return kStatusSuccess;
    ODBC_error(nullptr, &connection, nullptr);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    connection = SQL_NULL_HDBC;
    return kDatabaseFailure;
}

void Disconnect(SQLHDBC connection) {
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
}

std::u16string DbmsName(SQLHDBC connection, bool& ok) {
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    ok = SQL_SUCCEEDED(SQLGetInfoW(connection, SQL_DBMS_NAME, name, sizeof name, &length));
    return ok ? std::u16string(reinterpret_cast<const char16_t*>(name)) : std::u16string();
}

std::optional<std::u16string> ReadText(const std::string& key, const char* name,
                                       std::size_t field) {
    auto value = registry::read_string(Hive::LocalMachine, key, name);
    if (!value) return std::nullopt;
    return Cut(com::ToUtf16(*value), field);
}

// Sizes the pool of a store from its first connection.
EStatus StartPool(StorePool& pool) {
    const std::string name = Narrow(pool.store);
    SQLHDBC& first = pool.slots[0].first;
    if (Connect(pool, first) != kStatusSuccess) {
        DebugError("Unable to Obtain Database Connection " + name + " ");
        return kNoConnection;
    }
    pool.slots[0].second = 0;
    bool ok = false;
    const std::u16string dbms = DbmsName(first, ok);
    if (!ok) {
        ODBC_error(nullptr, &first, nullptr);
        return kNoConnection;
    }
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, first, &statement))) return kNoConnection;
    const std::u16string sql = u"SELECT COUNT(*) FROM " + pool.store + u"_tid";
    SQLINTEGER count = 0;
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLExecDirectW(statement, const_cast<SQLWCHAR*>(Sql(sql)), SQL_NTS)) ||
        !SQL_SUCCEEDED(SQLBindCol(statement, 1, SQL_C_SLONG, &count, 0, &indicator)) ||
        !SQL_SUCCEEDED(SQLFetch(statement))) {
        ODBC_error(nullptr, &first, &statement);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return kDatabaseFailure;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    if (count < pool.connections) pool.connections = count;
    if (dbms.starts_with(u"Oracle")) {
        pool.kind = 2;
        pool.connections = 1;
    }
    if (pool.connections <= 0) pool.connections = 1;
    // Each store counts its own connections: one machine-wide pair would hold every store to
    // the first creator's count.
    pool.semaphore = win32::Semaphore::create(pool.connections, pool.connections);
    if (!pool.semaphore) {
        DebugError("Unable to Initialize Semaphore for " + name + " ");
        return kSyncObject;
    }
    DebugLog(eventlog::Type::kInformation, "mTIL connected to " + name + " successfully");
    return kStatusSuccess;
}

EStatus ReadStore(const std::string& stores_key, const std::string& name) {
    const std::string key = stores_key + "\\" + name;
    const std::u16string wide = com::ToUtf16(name);
    if (!IsStoreName(wide)) {
        DebugError("Invalid store name " + name);
        return kStatusInvalidArgument;
    }
    auto active = registry::read_integer(Hive::LocalMachine, key, "Active");
    if (!active) {
        DebugError("Could not read " + name + "'s Active Registry key");
        return kRegistryRead;
    }
    if (*active == 0) return kStatusSuccess;
    const std::string db_key = key + "\\API\\DB", mct_key = key + "\\API\\MCT";
    if (!registry::key_exists(Hive::LocalMachine, db_key) ||
        !registry::key_exists(Hive::LocalMachine, mct_key)) {
        return kRegistryOpen;
    }
    auto* pool = new StorePool;
    pool->store = Cut(wide, 102);
    pool->next = gDB.m_stores;
    gDB.m_stores = pool;
    for (auto& slot : pool->slots) slot = {SQL_NULL_HDBC, -1};

    auto failed = [&](const char* what) {
        DebugError("Could not read " + name + "'s " + what);
        return kRegistryRead;
    };
    auto recover = registry::read_integer(Hive::LocalMachine, mct_key, "AutoRecover");
    if (!recover) return failed("Auto Recover key.");
    pool->auto_recover = *recover;
    auto db = ReadText(db_key, "DB", 32);
    if (!db) return failed("DB Name Registry Key");
    pool->db = *db;
    auto stored = registry::read_string(Hive::LocalMachine, db_key, "PWD");
    std::optional<std::string> password = stored;
    if (stored && protect::IsSealedText(*stored)) password = protect::OpenText(*stored);
    if (!password) return failed("DB Password Registry Key");
    pool->pwd = Cut(com::ToUtf16(*password), 32);
    auto dsn = ReadText(db_key, "DSN", 128);
    if (!dsn) return failed("DB Server Name Registry Key");
    pool->dsn = *dsn;
    auto uid = ReadText(db_key, "UID", 32);
    if (!uid) return failed("DB User Name Registry Key");
    pool->uid = *uid;
    auto connections = registry::read_integer(Hive::LocalMachine, db_key, "Connections");
    if (!connections) return failed("DB connections Registry Key");
    pool->connections = static_cast<long>(std::clamp<std::int64_t>(*connections, 0, kSlots));
    return gDB.m_mode == 1 ? StartPool(*pool) : kStatusSuccess;
}

EStatus StartUp(int mode) {
    gDB.m_mode = mode;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &gDB.m_environment)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(gDB.m_environment, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        return kOutOfMemory;
    }
    const std::string stores_key = std::string(kProductKey) + "\\Stores";
    if (!registry::key_exists(Hive::LocalMachine, stores_key)) return kRegistryOpen;
    for (const std::string& name : registry::subkeys(Hive::LocalMachine, stores_key)) {
        if (name.size() > 260) return kRegistryOpen;
        if (EStatus status = ReadStore(stores_key, name); status != kStatusSuccess) return status;
    }
    return kStatusSuccess;
}

// Takes the store's semaphore, then its slot lock; false when either wait failed.
bool Enter(StorePool& pool) {
    if (!pool.semaphore->wait()) {
        DebugError("Unable to Enter Store - Timed Out");
        return false;
    }
    pool.mutex.lock();
    return true;
}

}  // namespace

bool IsStoreName(std::u16string_view name) {
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    return !name.empty() && letter(name[0]) &&
           std::all_of(name.begin(), name.end(), [&](char16_t c) { return letter(c) || digit(c); });
}

int DBStartUp(int mode) { return StartUp(mode) == kStatusSuccess ? 1 : 0; }

void DBShutDown() {
    while (StorePool* pool = gDB.m_stores) {
        gDB.m_stores = pool->next;
        for (long i = 0; i < pool->connections && i < kSlots; ++i) {
            auto& slot = pool->slots[static_cast<std::size_t>(i)];
            if (slot.second != -1 && slot.first != SQL_NULL_HDBC) Disconnect(slot.first);
            slot = {SQL_NULL_HDBC, -1};
        }
        delete pool;
    }
    if (gDB.m_environment != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, gDB.m_environment);
    gDB.m_environment = SQL_NULL_HENV;
}

EStatus CDB::GetDatabaseConnection(const WCHAR16* store, SQLHDBC& connection) {
    if (!store) return kDatabaseFailure;
    const std::u16string_view name(store);
    for (StorePool* pool = m_stores; pool; pool = pool->next) {
        if (!SameName(pool->store, name)) continue;
        if (m_mode != 1 || pool->kind == 2) return Connect(*pool, connection);
        if (!Enter(*pool)) continue;
        EStatus result = kDatabaseFailure;
        for (long i = 0; i < pool->connections; ++i) {
            auto& slot = pool->slots[static_cast<std::size_t>(i)];
            if (slot.second == 1) continue;
            if (slot.second == -1) {
                result = Connect(*pool, slot.first);
                if (result != kStatusSuccess) break;
            }
            slot.second = 1;
            connection = slot.first;
            result = kStatusSuccess;
            break;
        }
        pool->mutex.unlock();
        if (result != kStatusSuccess && !pool->semaphore->release()) {
            DebugError("Store Release Failed");
        }
        return result;
    }
    return kDatabaseFailure;
}

EStatus CDB::ReleaseDatabaseConnection(const WCHAR16* store, SQLHDBC connection) {
    if (!store) return kDatabaseFailure;
    const std::u16string_view name(store);
    StorePool* pool = m_stores;
    while (pool && !SameName(pool->store, name)) pool = pool->next;
    if (!pool) return kDatabaseFailure;
    if (m_mode != 1 || pool->kind == 2) {
        Disconnect(connection);
        return kStatusSuccess;
    }
    EStatus result = kDatabaseFailure;
    {
        std::lock_guard lock(pool->mutex);
        for (long i = 0; i < pool->connections; ++i) {
            auto& slot = pool->slots[static_cast<std::size_t>(i)];
            if (slot.first == connection && slot.second == 1) {
                slot.second = 0;
                result = kStatusSuccess;
                break;
            }
        }
    }
    if (!pool->semaphore->release()) DebugError("Store Release Failed");
    return result;
}

void ODBC_error(SQLHENV* environment, SQLHDBC* connection, SQLHSTMT* statement) {
    SQLSMALLINT type = SQL_HANDLE_ENV;
    SQLHANDLE handle = environment ? *environment : gDB.m_environment;
    if (statement && *statement) {
        type = SQL_HANDLE_STMT;
        handle = *statement;
    } else if (connection && *connection) {
        type = SQL_HANDLE_DBC;
        handle = *connection;
    }
    if (!handle) {
        DebugError("SQLError failed!");
        return;
    }
    for (const odbc::Diagnostic& record : odbc::ReadDiagnostics(type, handle)) {
        DebugError("SQLSTATE = " + record.state);
        DebugError("NATIVE ERROR = " + std::to_string(record.native));
        DebugError("MSG = " + record.message.substr(0, 511));
    }
}

CBaseDB::CBaseDB() : m_hdbc(SQL_NULL_HDBC), m_hstmt(SQL_NULL_HSTMT), m_log(nullptr) {
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(m_reserved, 0, sizeof m_reserved);
    m_store[0] = u'\0';
}

CBaseDB::~CBaseDB() {
    if (m_external) return;
    if (m_hstmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
    m_hstmt = SQL_NULL_HSTMT;
    if (m_hdbc != SQL_NULL_HDBC) {
        if (m_transact == 1) SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_ROLLBACK);
        gDB.ReleaseDatabaseConnection(m_store, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
    }
}

EStatus CBaseDB::Init(const WCHAR16* store, int mode) {
    m_external = 0;
    m_flag = 0;
    if (!store) return kNoConnection;
    // The name is kept before the borrow so that the destructor gives the connection back to
    // the store it came from whatever step fails after it.
    const std::u16string name = Cut(store, 100);
    std::copy(name.begin(), name.end(), m_store);
    m_store[name.size()] = u'\0';
    if (gDB.GetDatabaseConnection(store, m_hdbc) != kStatusSuccess) {
        m_hdbc = SQL_NULL_HDBC;
        return kNoConnection;
    }
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(m_hdbc, SQL_DBMS_NAME, m_buffer, 100, &length))) {
        ODBC_error(nullptr, &m_hdbc, nullptr);
        return kDatabaseFailure;
    }
    m_buffer[98] = m_buffer[99] = 0;
    if (SetTransact(mode) != kStatusSuccess) return kDatabaseFailure;
    if (mode == 1) {
        SQLSetConnectAttrW(m_hdbc, SQL_ATTR_TXN_ISOLATION,
                           reinterpret_cast<SQLPOINTER>(SQL_TXN_SERIALIZABLE), 0);
    }
    m_rc = SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &m_hstmt);
    if (m_rc != SQL_SUCCESS) return kOutOfMemory;
    return kStatusSuccess;
}

EStatus CBaseDB::Init(const WCHAR16* store, int, SQLHDBC& connection, SQLHSTMT& statement) {
    if (connection == SQL_NULL_HDBC || statement == SQL_NULL_HSTMT) return kStatusInvalidArgument;
    m_external = 1;
    m_flag = 0;
    m_hdbc = connection;
    m_hstmt = statement;
    const std::u16string name = store ? Cut(store, 100) : std::u16string();
    std::copy(name.begin(), name.end(), m_store);
    m_store[name.size()] = u'\0';
    return kStatusSuccess;
}

void CBaseDB::CommitTransaction() { SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_COMMIT); }

EStatus CBaseDB::SetTransact(int mode) {
    const auto value = mode == 1 ? SQL_AUTOCOMMIT_OFF : SQL_AUTOCOMMIT_ON;
    m_transact = mode;
    m_rc = SQLSetConnectAttrW(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0);
    return SQL_SUCCEEDED(m_rc) ? kStatusSuccess : kDatabaseFailure;
}

EStatus CBaseDB::SetLog(CmTilLog* log) {
    if (log) m_log = log;
    return kStatusSuccess;
}

EStatus CBaseDB::FormatDateForDBMS(const WCHAR16* date, WCHAR16* out, const WCHAR16* dbms,
                                   std::int16_t format) {
    if (!date || !out) return kStatusSuccess;
    const std::u16string_view text(date);
    auto copy = [&](std::u16string_view result) {
        std::copy(result.begin(), result.end(), out);
        out[result.size()] = u'\0';
    };
    const std::size_t at = format == 70 ? 6 : 7;
    if (!dbms || !std::u16string_view(dbms).starts_with(u"Oracle") || text.size() < at + 8) {
        copy(text);
        return kStatusSuccess;
    }
    auto two = [&](std::size_t i) { return std::u16string(text.substr(i, 2)); };
    const std::u16string year = two(at), month = two(at + 3), day = two(at + 6);
    static const char16_t* kMonths[] = {u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                        u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};
    int number = 0;
    for (char16_t c : month) number = c >= u'0' && c <= u'9' ? number * 10 + (c - u'0') : 99;
    if (number < 1 || number > 12) {
        copy(text);
        return kStatusSuccess;
    }
    copy(u"'" + day + u"-" + kMonths[number - 1] + u"-" + year + u"'");
    return kStatusSuccess;
}
