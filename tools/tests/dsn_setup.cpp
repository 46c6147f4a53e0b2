// A driver's data-source setup for the tests: adds the data source with the attributes given.
#include <odbcinst.h>

#include <string>

extern "C" BOOL INSTAPI ConfigDSN(HWND, WORD request, LPCSTR driver, LPCSTR attributes) {
    if (request != ODBC_ADD_DSN && request != ODBC_ADD_SYS_DSN) return 0;
    std::string dsn;
    for (const char* a = attributes; a && *a; a += std::string(a).size() + 1)
        if (std::string(a).rfind("DSN=", 0) == 0) dsn = a + 4;
    if (dsn.empty() || !SQLWriteDSNToIni(dsn.c_str(), driver)) return 0;
    for (const char* a = attributes; a && *a; a += std::string(a).size() + 1) {
        const std::string pair = a;
        const auto eq = pair.find('=');
        if (eq == std::string::npos || pair.substr(0, eq) == "DSN") continue;
        SQLWritePrivateProfileString(dsn.c_str(), pair.substr(0, eq).c_str(),
                                     pair.substr(eq + 1).c_str(), "odbc.ini");
    }
    return 1;
}
