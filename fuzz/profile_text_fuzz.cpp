// A report-info file's bytes, read for a key and for the list of a section's key names, into
// buffers of several sizes: the answer always ends inside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/file_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t buffer_size : {1u, 2u, 9u, 100u}) {
        for (const char* key : {"Key", static_cast<const char*>(nullptr)}) {
            std::vector<char> buffer(buffer_size, 'x');
            const int r = fwd::ReadProfileTextFromBytes("Report", key, "default", buffer, bytes);
            if (r != 0 && r != -1) std::abort();
            if (std::memchr(buffer.data(), '\0', buffer.size()) == nullptr) std::abort();
            if (!key && r == 0 &&
                (buffer.size() < 2 || buffer[buffer.size() - 1] != '\0'))
                std::abort();
        }
    }
    return 0;
}
