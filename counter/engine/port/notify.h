#pragma once
// Status texts to the caller, message pumping between waits, and the cancel flag.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// The three registered message numbers, kept from the first attach to unload.
struct EngineMessages {
    unsigned status = 0xDCC0;
    unsigned error = 0xDCC1;
    unsigned progress = 0xDCC2;
};
const EngineMessages& RegisteredMessages();
void RegisterEngineMessages();

// Hands the text to the caller by notify mode; the pointer is valid only during the call.
void NotifyCaller(std::int32_t& unused1, std::int32_t& unused2, const Str& text);
std::int32_t NotifyStatus(const Str& text);  // returns -1
void PumpEngineMessages();
void RtWaitTicksPumping(const std::int32_t& ticks);
std::int32_t RtCancelPoll();  // 27 (Esc) once cancelled, else 0

}  // namespace zov
