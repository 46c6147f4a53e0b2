#pragma once
// The blocks that go on the host line: the end character, the start part and the check
// characters of a composed message. Each processor's block form is one row of a table keyed by
// the processor letter (case-sensitive); the routines below read that table and touch no globals,
// so the frames can be driven from plain byte buffers.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr char kFrameSoh = 1, kFrameStx = 2, kFrameEtx = 3, kFrameEtb = 23;

// CRC-16/ARC (reflected polynomial 0xA001, initial 0, no final XOR) of the text's bytes, as two
// characters, low byte first: "123456789" gives 0x3D, 0xBB.
Str HostCrc16(const Str& text);

// The translated frame: STX + T + ETX + ETX + HostCrc16(T + ETX), T being the message mapped
// through the first translation table (already done by the caller: `translated`).
Str TranslatedFrame(const Str& translated);

// What a frame depends on besides the message.
struct FrameContext {
    char processor = 0;          // first character of the processor code
    bool foodOrBar = false;  // IndustryFoodOrBar nonzero
    bool entryKindC = false;     // an entry of kind C is running
    Str lineProtocol;            // first two characters of the slot's line protocol text
};

// Terminal step: message := message + ETX (or NUL for "*" on a protocol neither starting with
// "X" nor "NU"), length := its length. Processor "e" with an entry of kind C keeps the message
// as prepared. Then the check-character frame.
void FrameMessage(Str& message, std::int32_t& length, const FrameContext& ctx);

// Multi-block batches: message := message + ETB, then the check-character frame.
void FrameMessageEtb(Str& message, std::int32_t& length, const FrameContext& ctx);

// The check-character frame alone: start part, XOR check over the first `length` characters
// (after the start part that counts), end part. `length` grows with the frame.
void CheckCharacterFrame(Str& message, std::int32_t& length, const FrameContext& ctx);

}  // namespace zov
