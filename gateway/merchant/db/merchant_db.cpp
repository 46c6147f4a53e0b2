#include "db/merchant_db.h"

#include <ctime>
#include <mutex>

#include "win32/clock.h"

namespace jlt {
namespace {

std::mutex g_default_mutex;
std::string g_default_source = "k7";

}  // namespace

void SetDefaultDataSource(std::string name) {
    std::lock_guard lock(g_default_mutex);
    g_default_source = std::move(name);
}

std::string DefaultConnect() {
    std::lock_guard lock(g_default_mutex);
    return "ODBC;DSN=" + g_default_source;
}

BOOL bKeepDBConnectionAlive(gwodbc::CDatabase& database, std::string_view connect,
                            unsigned options) {
    try {
        database.ExecuteSQL("SELECT 0");
        return 1;
    } catch (const gwodbc::CDBException&) {
    }
    try {
        if (database.IsOpen()) database.Close();
        const bool opened = database.OpenEx(connect, options);
        // The option is SQL Server's own; other drivers refuse or misread it.
        if (opened && database.GetDBMSName().find("SQL Server") != std::string::npos)
            database.SetConnectOption(SQL_COPT_SS_USE_PROC_FOR_PREP, SQL_UP_ON_DROP);
        return opened ? 1 : 0;
    } catch (const gwodbc::CDBException&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void vSetByteArrayFromId(gwodbc::CByteArray& bytes, const setkit::SetId& id) {
    const std::size_t length = std::min<std::size_t>(id.length, sizeof id.data);
    bytes.assign(id.data, id.data + length);
}

void vNowLocal(gwodbc::CDBTime& now) {
    const win32::clock::LocalDateTime t = win32::clock::local_now();
    now = {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

void vNowUtc(gwodbc::CDBTime& now) {
    const win32::clock::LocalDateTime t = win32::clock::local_now();
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;
    const std::time_t instant = std::mktime(&local);
    std::tm utc{};
    gmtime_r(&instant, &utc);
    now = {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

}  // namespace jlt
