#pragma once
// The serial link to the PIN pad, card reader or check reader on the PIN-pad port
// (AuxPortSlot, device kind AuxDeviceMode): open, send a framed message and wait for its
// acknowledgement, receive one message, discard input, reset. DeviceBusyFlag is -1 while the
// port is open; nothing happens while AuxDeviceActive or AuxPortSlot is 0. Waits that the
// device would otherwise hold open end after PinPadWaitTicks or on the caller's cancel.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Modes of PinPadExchange.
inline constexpr std::int32_t kPadResetClose = 0, kPadOpen = 1, kPadReceive = 2, kPadSend = 3,
                              kPadDiscard = 4, kPadResetKeep = 5;
inline constexpr std::int32_t kMsgPadSilent = 27, kMsgPromptPrefix = 7;

// Mode 3 sends text; mode 2 receives into text (empty, EOT, Esc, STX + message + ETX, or STX +
// "xxx" + reader or keyboard data); modes 0 and 5 send the reset ("72", or nothing for kinds 2
// and 3) and mode 0 then closes the port; mode 1 opens it; mode 4 discards pending input.
void PinPadExchange(Str& text, std::int32_t& mode);

// One character from the device into character (empty after about two seconds without one, or
// when a key or a port error ends the wait); status gets the runtime error flag of each empty
// round, key the key that ended the wait.
void PinPadPoll(Str& character, std::int32_t& status, Str& key);

// Brings the pad back to rest once (kinds 0 and 4 and above), resetting the receipt device of
// device types 2 and 4 with it; clears PinPadArmed.
void PinPadRest();

// Reads one message without its framing. status 0 read (possibly empty), 1 cancelled with Esc
// (the pad is reset and closed), -1 the device sent EOT.
void PinPadReadMessage(Str& message, std::int32_t& status);

// Rests the pad, shows text ("Z2", the character of code 26, the text) and sends "Z" + command
// + "255".
void PinPadDisplayPrompt(Str& text, Str& command);

// Shows message 7, a blank and message n on the message line; with a nonzero mode and a PIN pad
// of kind -1 also on the pad.
void ShowPromptMessage(std::int32_t messageNumber, std::int32_t mode);

}  // namespace zov
