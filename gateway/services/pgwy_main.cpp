// PgwySvc: the gateway interface service "PGWY_SET". No argument: the service under systemd;
// "install", "remove" or "run" (in the console).
#include <ctime>

#include "jw_log.h"
#include "pgwy_svc.h"

int main(int argc, char** argv) {
    ::tzset();
    JwLog log("PGWY_SET", 0, nullptr, 0, 0, JwLog::kEventLog);
    pgwy::CPgwyService service(&log);
    return gwsvc::RunServiceMain(argc, argv, service, "PGWY_SET", "SET Gateway Interface Service");
}
