#pragma once
// Network plug-in scripts: 'ScrP' resources of little-endian 16-bit words that the interpreter
// of CConnection runs. This header holds what lies outside one connection: the global script
// flags, the error path and the word-level reading of a script.
#include <cstddef>
#include <cstdint>

#include "base/engine_state.h"

namespace orlen {

// Bit values of the global script flags.
enum : std::uint32_t {
    kScriptBatchLoop = 1,  // a batch is processed transaction by transaction
    kScriptKeepCall = 4,   // the call runs on after the user closed the progress window
};

// Opcodes with a meaning to the interpreter itself.
enum : std::uint16_t {
    kOpStop = 0,
    kOpGoto = 3,
    kOpTag = 14,
    kOpEndFor = 17,
    kOpCount = 45,
    kLabelMarker = 0xFEFE,
};

// Configuration error numbers (their texts are strings 749 + n).
enum : int {
    kErrUndefined = 2,
    kErrNoLabel = 3,
    kErrTransmit = 4,
    kErrItem = 5,
    kErrPlugin = 6,
    kErrUnsupported = 7,
    kErrFileTransfer = 8,
};

// The one word of flags that all connections share (no lock: one script runs at a time).
std::uint32_t& GlobalScriptFlags();

// True when the progress window of the call is closed and kScriptKeepCall is clear. Asked
// before every instruction: the window's flag, which is nearly always up, is read inline.
bool IsCallKeptOff();
inline bool IsCallStopped() { return E().keepRunning == 0 && IsCallKeptOff(); }

// Reports "Configuration Error - " and the text of error n in the progress window; in the
// client the engine then waits until the user closes the window. Returns null so that a command
// ends the script by returning it.
const std::uint8_t* ScriptConfigError(int n);
// The same without the "Configuration Error - " prefix.
const std::uint8_t* ScriptError(int n);

// True while an error text of a script waits for the user to close the progress window: a host
// without a user closes it when it sees this.
bool ScriptErrorWaiting();

// Little-endian operands at a byte address.
inline std::uint16_t ScriptWord(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t ScriptLong(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(ScriptWord(p)) |
           (static_cast<std::uint32_t>(ScriptWord(p + 2)) << 16);
}

// The first position at or after `begin` where 14, 0xFEFE, 0xFEFE, label follow one another,
// looked for at every word, not only at instruction starts; null when none.
const std::uint8_t* FindTag(const std::uint8_t* begin, const std::uint8_t* end,
                            std::uint16_t label);

// The size in bytes of the instruction at p, its text included (the next one starts at the
// following even offset); 0 when it runs past `end` or the opcode is unknown.
std::size_t InstructionSize(const std::uint8_t* p, const std::uint8_t* end);

}  // namespace orlen
