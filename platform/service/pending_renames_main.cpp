// Carries out the renames a program asked for at the next start (run by the boot unit).
#include <cstdio>

#include "service/service_manager.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOWS-FOLDER\n", argv[0]);
        return 2;
    }
    const service::RenameResult result = service::ApplyPendingRenames(argv[1]);
    std::printf("renamed %d, failed %d\n", result.done, result.failed);
    return result.failed ? 1 : 0;
}
