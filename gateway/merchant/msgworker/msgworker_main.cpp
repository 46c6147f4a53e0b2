// MSGWORKER: the merchant service "JLT". No argument: the service under systemd; "install",
// "remove" or "run" (in the console).
#include <cstdio>
#include <ctime>

#include "jlt_service.h"
#include "jw_log.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::printf("JLT Socket Service using WFC\nUsage: %s install|remove|run\n\n", argv[0]);
        return 1;
    }
    ::tzset();
    JwLog log("JLT", 0, nullptr, 0, 0, JwLog::kEventLog);
    log.eSetLogGroup(JwLog::kGroupDebug);
    jlt::CJLTService service(&log);
    if (argc == 1)
        service.Initialize("JLT", nullptr);
    else
        service.bRunwithoutSCM(argc, argv, "JLT", nullptr);
    return 0;
}
