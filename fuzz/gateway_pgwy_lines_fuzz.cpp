// What an acquirer's gateway and the HTTP helper leave for the gateway interface service: a
// greeting or authentication line, and the error file's status text. Parts stay within their
// limits, and a line always parses as one of its three kinds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mime_frame.h"
#include "pgwy_svc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string line = bytes.substr(0, 500);
    const pgwy::GatewayLine parsed = pgwy::ParseGatewayLine(line.substr(0, line.find('\n') + 1));
    if (parsed.text.size() > 500 || parsed.challenge.size() > 500) std::abort();
    if (parsed.kind == pgwy::GatewayLine::kOther && !parsed.text.empty()) std::abort();

    CMimeFramerObj status;
    status.vSetHTTPResponseCode(bytes.c_str());
    if (std::string(status.pszGetResponseDesc()).size() > 300) std::abort();
    if (std::string(status.pszGetResponseDesc()).find_first_of("\r\n") != std::string::npos)
        std::abort();
    return 0;
}
