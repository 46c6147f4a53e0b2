#pragma once
// The customer device on its own serial port: a pad with a display and a pen (types 0 to 4,
// DeviceType; type 3 is a tablet), on which the customer signs, and the printing of that
// signature as a bit image on the receipt printer. One routine with a mode number does all.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kDeviceConfigure = -1, kDeviceReset = 1, kDeviceOpen = 2,
                              kDeviceSend = 3, kDeviceCapture = 4, kDevicePrint = 5;
inline constexpr std::int32_t kMsgDeviceError = 25, kMsgDeviceWord = 5, kMsgDeviceErrorFirst = 80,
                              kMsgDeviceErrorLast = 89, kMsgDeviceHeading = 300,
                              kMsgSignatureQuestion = 129;
// The device error of a capture that reached its bound (DeviceModuleState::signatureLimit).
inline constexpr std::int32_t kDeviceSignatureTooLong = -14;
// Silent waits of a device exchange, and of a signature capture, in ticks.
inline constexpr std::int32_t kDeviceReplyTicks = 35;

// mode -1: gives the device a port slot from record field 12 (value: the highest slot used, in
// and out; the first character of text is passed on as the slot assignment's flag) and returns
// the slot in mode. 1: resets the display. 2: opens the port and sends the start command. 3:
// sends the command in text; a command that asks for data gets the reply back in text. 4:
// captures a signature into ExtensionValue5. Any other mode prints ExtensionValue5 as a bit image
// through the open printer when value is nonzero.
void CustomerDevice(std::int32_t& mode, std::int32_t& value, Str& text);

// Sends one command, framed for the device type; frame holds the bytes sent afterwards.
void DeviceSendFrame(Str& frame, std::int32_t& status);

// Shows a device error: heading message 300 for kind 0, else 25, then message 5 and the error's
// text (message 80 for the runtime's error flag).
void ShowDeviceError(std::int32_t& kind, std::int32_t& code);

// Mode 4: starts the capture on the device, asks the clerk (message 129), collects the packets
// and leaves the strokes in ExtensionValue5 (empty when nothing usable came). text is scratch.
// A pad that sends more than the bound of packet bytes is stopped, and the capture ends with
// the device error kDeviceSignatureTooLong shown and in the device's status, unsigned.
void CaptureSignature(Str& text);

}  // namespace zov
