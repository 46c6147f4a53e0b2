// FrontServ: the front-end TCP service. No argument: the service under systemd; "install",
// "remove" or "run" (in the console).
#include <ctime>

#include "front_serv.h"
#include "jw_log.h"

int main(int argc, char** argv) {
    ::tzset();
    JwLog log("FrontServ", 0, nullptr, 0, 0, JwLog::kEventLog);
    frontserv::CFrontServService service(&log);
    return gwsvc::RunServiceMain(argc, argv, service, "FrontServ", "Payment Service using WFC");
}
