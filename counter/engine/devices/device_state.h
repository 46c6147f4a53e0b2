#pragma once
// The state that the PIN-pad link and the customer device keep between calls (one per engine).
#include <cstddef>
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

struct DeviceModuleState {
    // PIN-pad link
    Str linkBuffer;               // the frame last built, then the character handled last
    Str keyText;                  // the last key the polls saw
    std::int32_t linkStatus = 0;  // runtime error flag after the last port operation
    // Customer device
    std::int32_t portSlot = 0;       // 0: no device port
    std::int32_t firstOpenBaud = 0;  // 0 before the first open, -1 after it
    std::int32_t open = 0;           // -1 while the device port is open
    std::int32_t status = 0;         // runtime error flag after the last device port operation
    Str portText;                    // the device's port settings
    Str lastFrame;                   // the frame last sent
    Str firstPart;                   // first half of a two-part reply
    // Packet bytes a signature capture takes before it ends with a device error (default 64 KiB).
    std::size_t signatureLimit = 64 * 1024;
};

DeviceModuleState& DeviceState();

}  // namespace zov
