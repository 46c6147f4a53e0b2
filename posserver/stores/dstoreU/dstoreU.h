#pragma once
// The POS server suite's database connections: at start-up each active store's data source is
// read from the registry and, pooled, sized by its "Connections" and its terminal rows; a
// CBaseDB borrows one of the store's connections and gives it back when destroyed. Wide texts
// are UTF-16, as unixODBC's SQLWCHAR.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string_view>

#include "msgresU/msgresU.h"

static_assert(sizeof(SQLWCHAR) == sizeof(WCHAR16));

class CmTilLog;
struct StorePool;

// Store names as they may stand in SQL and registry paths: letters and digits, a letter first.
bool IsStoreName(std::u16string_view name);

class CDB {
  public:
    // Waits without limit for a free connection of a pooled store.
    EStatus GetDatabaseConnection(const WCHAR16* store, SQLHDBC& connection);
    // 0x4101E when the store or, pooled, the handle is unknown; the wait count is given back
    // in every pooled case.
    EStatus ReleaseDatabaseConnection(const WCHAR16* store, SQLHDBC connection);

    StorePool* m_stores = nullptr;  // newest first
    int m_mode = 0;                 // 1 pooled
    SQLHENV m_environment = SQL_NULL_HENV;
};
extern CDB gDB;

// 1 when every active store was read (and, pooled, connected), else 0.
int DBStartUp(int mode);
void DBShutDown();
// Writes the handle's diagnostic records to the debug event log; a null environment pointer
// means gDB's.
void ODBC_error(SQLHENV* environment, SQLHDBC* connection, SQLHSTMT* statement);

class CBaseDB {
  public:
    CBaseDB();
    ~CBaseDB();
    CBaseDB(const CBaseDB&) = delete;
    CBaseDB& operator=(const CBaseDB&) = delete;

    // Borrows a connection of the store; mode 1 runs it in one manual transaction, rolled back
    // unless committed.
    EStatus Init(const WCHAR16* store, int mode);
    // Works on the caller's handles, which the caller keeps and frees.
    EStatus Init(const WCHAR16* store, int unused, SQLHDBC& connection, SQLHSTMT& statement);
    void CommitTransaction();
    EStatus SetTransact(int mode);
    EStatus SetLog(CmTilLog* log);
    // The date escape ("{d '1998-03-07'}", format 70) or timestamp escape (any other format) as
    // the DBMS takes it: Oracle's quoted day-month-year, else unchanged. `out` must hold the
    // date's length and 12 more units.
    EStatus FormatDateForDBMS(const WCHAR16* date, WCHAR16* out, const WCHAR16* dbms,
                              std::int16_t format);

    SQLHDBC m_hdbc;
    SQLHSTMT m_hstmt;
    unsigned char m_buffer[8394];  // the DBMS name as wide text in the first 100 bytes
    SQLRETURN m_rc = 0;
    unsigned char m_reserved[42];
    WCHAR16 m_store[100];
    std::int16_t m_flag = 0;
    int m_transact = 0;
    int m_external = 0;
    CmTilLog* m_log;
};
