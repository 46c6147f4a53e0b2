// The log's byte map file, loaded from the input: whatever the file holds, at most 40 entries
// are kept, and a hex dump of every byte value gives one blank-ended name or pair of digits each.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "jw_log.h"

namespace {

// One file for the process, rewritten for each input; a plain array, so that it is still there
// when the exit handler removes the file.
char g_path[] = "/tmp/zov-byte-map-XXXXXX";

const char* MapPath() {
    static const bool made = [] {
        const int fd = ::mkstemp(g_path);
        if (fd < 0) std::abort();
        ::close(fd);
        std::atexit([] { ::unlink(g_path); });
        return true;
    }();
    (void)made;
    return g_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = MapPath();
    const int fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) std::abort();
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (!written) std::abort();

    JwLog log("fuzz", 0, path, 1, 0, JwLog::kEventLog);
    if (log.MapEntryCount() > 40) std::abort();
    std::uint8_t every[256];
    for (int i = 0; i < 256; ++i) every[i] = static_cast<std::uint8_t>(i);
    const std::string dump = log.DumpText(1, every, 256);
    if (std::count(dump.begin(), dump.end(), ' ') != 256 || dump.size() > 256 * 4) std::abort();
    // The other modes look the same names up through their translations.
    log.DumpText(2, every, 256);
    log.DumpText(0, every, 256);
    return 0;
}
