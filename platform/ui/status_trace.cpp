#include "ui/status_trace.h"

#include <cstdio>
#include <cstdlib>

namespace ui {

void trace_status(std::string_view kind, std::string_view text) {
    const char* path = std::getenv("ZOV_STATUS_TRACE");
    if (!path || !*path) return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "[%.*s] %.*s\n", static_cast<int>(kind.size()), kind.data(), static_cast<int>(text.size()),
                     text.data());
        std::fclose(f);
    }
}

}  // namespace ui
