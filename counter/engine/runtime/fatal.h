#pragma once
#include <cstdint>

namespace zov {

// Thrown by RtFatalError to end the running request; D32ZQProcess catches it and reports the
// request as failed. It never crosses the library boundary.
struct EngineFatalEnd {
    std::int32_t code;
};

// The unhandled-error end of the engine program: code 0 is an application error (RtMessageText
// the caption), code 9 an I/O error described by PendingIoErrorText. Shows the text in a warning
// box and on the status line, then throws EngineFatalEnd; an error of the trace and host-session
// modules ("ZQCOMSND") ends the request without a box. Returns only for a numbered-file error
// ("ZQDOSQ") of a file that was not found, with RtErrorFlag set to 76.
void RtFatalError(std::int32_t code);

}  // namespace zov
