#pragma once
// The engine's serial port: one active port (index 0 to 16) on which every read, write and
// control routine acts. The engine's routines report through the trace and RtErrorFlag (0 after
// success, -1 after a failure) and never stop the engine; the exported Com* functions of
// zovdll32.h are the setup program's face of the same ports.
//
// The port-settings text (what ComParseSettings makes of a port description): character 1 the
// IRQ, character 2 the R value (each as the character of that code), character 3 the parity digit
// ("0" none given, "1" N, "2" E, "3" O), from character 4 the I/O address in decimal, which
// decides the device: 760 COM2, 1000 COM3, 744 COM4, anything else COM1. COMn reaches a device
// through the serial layer's port names (serial/port_names.h).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMaxComPortIndex = 16;

// The device name of an I/O address: "COM1" to "COM4".
Str ComDeviceName(std::int32_t address);
// The line settings text: "baud=%d parity=%c data=%d stop=1", 8 data bits for parity N (either
// case), else 7.
Str ComLineSettingsText(std::int32_t baud, char parity);

// Makes the port the active one. An index outside 0 to 16 is refused: the active port stays, the
// trace says so and RtErrorFlag becomes -1.
void ComSelectPort(std::int32_t& port);
// Selects the port and, by mode, opens and sets it up from the settings text: mode -1 only
// selects; -2 opens without setting the line; 0 or more opens and sets the line. The mode
// receives 0 when that went well, else -1. The parity text becomes "N", "E" or "O" by the
// settings' parity digit 1, 2 or 3.
void ComPortOpen(std::int32_t& port, std::int32_t& baud, Str& parity, std::int32_t& mode,
                 Str& settings);
// Turns a port description ("2", "2 E", "04 2F8 R5 O") into the port-settings text; the status is
// always 0.
void ComParseSettings(Str& settings, Str& unused, std::int32_t& status);
// Opens the device of the address on the active port, raising DTR and RTS.
void opencomx(std::int32_t address, std::int32_t irq);
// The settings block of setcom.
struct ComLineBlock {
    std::int32_t baud = 0;
    char parity = 'N';
};
// Sets the line of the active port: reads return at once, then speed, parity and data bits.
void setcom(ComLineBlock& block);
// Writes every byte of the text to the active port.
void comprint(const Str& text);
// Reads up to count bytes without waiting, the look-ahead byte first; bytes that have not arrived
// are simply missing from the result.
void ComInputChars(Str& result, std::int32_t& count);
void cominput_str(Str& result, std::int32_t count);
// 1 when no byte is waiting on the active port, else 0; a byte that is waiting is read ahead into
// the port's look-ahead slot, where the next read takes it.
std::int32_t ComAtEof();
// Discards the input the system holds for the active port (not the look-ahead byte).
void ComFlushInput();
// Raises (nonzero) or drops (0) DTR and RTS of the active port; nothing while it is closed.
void dtr(std::int32_t on);
// Drops DTR and RTS, waits one tick and closes the active port.
void closecom();

// The descriptor of a port's open device, for waiting on it with poll; -1 while the port is
// closed or the index is out of range.
int ComPortDescriptor(std::int32_t port);

}  // namespace zov
