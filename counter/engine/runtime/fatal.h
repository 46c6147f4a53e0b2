#pragma once
#include <cstdint>

namespace zov {

// Thrown by RtFatalError to end the running request; D32ZQProcess catches it and reports the
// request as failed. It never crosses the library boundary.
struct EngineFatalEnd {
    std::int32_t code;
};

// The unhandled-error end of the engine program (code 0 application error, 9 I/O error). Returns
// only when a numbered-file error turns into RtErrorFlag 76; otherwise throws EngineFatalEnd.
void RtFatalError(std::int32_t code);

}  // namespace zov
