#include "common/status_trace.h"

#include <cstdio>
#include <cstdlib>

namespace fwd {

void TraceStatus(const char* what, const std::string& text) {
    const char* path = std::getenv("ZOV_STATUS_TRACE");
    if (!path || !*path) return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "[%s] %s\n", what, text.c_str());
        std::fclose(f);
    }
}

}  // namespace fwd
