#pragma once
// Opening and configuring the library's serial ports.
#include <string>
#include <system_error>

#include "serial/port.h"

namespace zovapi {

// A port-settings text of the system profile's "Ports" section: "9600,n,8,1" (baud, parity
// letter, data bits, stop bits; later items may be left out). False for anything else.
bool ParsePortsText(const std::string& text, serial::LineSettings& settings);

// The settings of a port name ("COM2") from the "Ports" section, key "COM2:", of the registry's
// machine hive; 9600, no parity, 8 data bits, 1 stop bit when there is none. An entry that does
// not read is reported (message box) and the defaults are used.
serial::LineSettings PortsDefaults(const std::string& portName);

// Opens the device of a port name exclusively: a COMn name through the platform's port mapping,
// any other name as a device path. COM ports get reads that return at once, DTR and RTS.
std::error_code OpenByName(serial::Port& port, const std::string& portName);

// True for the errors of a port that someone else holds.
bool IsBusy(std::error_code error);

}  // namespace zovapi
