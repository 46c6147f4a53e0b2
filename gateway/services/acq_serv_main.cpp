// AcqServ: the payment service. No argument: the service under systemd; "install", "remove" or
// "run" (in the console).
#include <ctime>

#include "acq_serv.h"
#include "jw_log.h"

int main(int argc, char** argv) {
    ::tzset();
    JwLog log("AcqServ", 0, nullptr, 0, 0, JwLog::kEventLog);
    acqserv::CAcqServService service(&log);
    return gwsvc::RunServiceMain(argc, argv, service, "AcqServ", "Payment Service using WFC");
}
