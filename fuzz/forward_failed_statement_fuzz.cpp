// A yv_dberr.log line as a crash or a hand may leave it: what parses must format to a line that
// parses to the same statement, and a formatted line never holds a line break.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "db/failed_statements.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto statement =
        fwd::ParseFailedLine(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!statement) return 0;
    const std::string line = fwd::FormatFailedLine(*statement);
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) std::abort();
    const auto again = fwd::ParseFailedLine(line);
    if (!again || again->sql != statement->sql || again->values.size() != statement->values.size())
        std::abort();
    for (std::size_t i = 0; i < again->values.size(); ++i)
        if (again->values[i].text != statement->values[i].text ||
            again->values[i].kind != statement->values[i].kind ||
            again->values[i].shown != statement->values[i].shown)
            std::abort();
    return 0;
}
