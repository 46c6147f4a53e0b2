#pragma once
// The host session: one complete exchange with a processor host over a serial port. The caller
// (the host-message code) fills G().HostSessionBlock, calls HostSessionRun and reads the block
// back: the request text becomes the answer, the request length the answer length, and the kind,
// the result code and the line marks tell how it went. The session keeps, between calls, which
// ports are open, which line is still connected and to which host, and the last answer.
//
// Session kinds: 0, 9, 10 ordinary; 1, 2 line connected from the start (2 resends at every
// time-out); 4 answer mode; 5 polling; 6 an 800-tick answer wait; 7 long text answers; 8 file
// transfer; 11 pre-dial; 15 close only; 17 answers taken at the time-out.
//
// Every wait ends: besides the time-outs of the line, a session of kind 2 gives up after
// kMaxTimeoutResends resends without an answer, and answer mode waits at most
// kAnswerModeCallTicks for the call to come in.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMaxTimeoutResends = 60;       // kind 2: about three minutes
inline constexpr std::int32_t kAnswerModeCallTicks = 10920;  // answer mode: ten minutes

// Runs the session described by G().HostSessionBlock. The engine passes two variables holding 0;
// the session then runs to its end before returning.
void HostSessionRun(std::int32_t& pause, std::int32_t& resume);

// Port routines of the session, on the session block's port.
void PortOpenLine(std::int32_t& status);
void PortCloseLine();
void PortReselect();

// Sends the first length characters of the text through the line framing (block-mode frames),
// discarding pending input first unless the line is direct or answers are collected.
void SendOut(const Str& text, std::int32_t length);
// Sends the text unframed: traced with label 12, even parity added on a software-parity line.
void TransmitRaw(const Str& text, std::int32_t length);
// Restarts the wait for the next received character.
void ReceiveTimerRestart();

}  // namespace zov
