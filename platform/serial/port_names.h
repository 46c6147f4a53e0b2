#pragma once
// Windows port names ("COM1", "COM2", ...) to device paths. The device of COMn is the one named
// by set_port_path(n, ...), else by the environment variable ZOV_SERIAL_COM<n>, else
// /dev/ttyS<n-1>. Safe to use from any thread.
#include <string>
#include <string_view>

namespace serial {

inline constexpr int kMaxPortNumber = 256;

// Maps COMn (1 to kMaxPortNumber) to a device; an empty path removes the mapping. Returns false,
// changing nothing, for a number out of range.
bool set_port_path(int n, std::string path);
// Removes every mapping made with set_port_path.
void clear_port_paths();

// The port number of "COMn" written in any case (n in decimal digits only, 1 to kMaxPortNumber);
// 0 for every other name.
int port_number(std::string_view name);

// The device path of a port name; empty when the name is not a COMn name.
std::string device_path(std::string_view name);

}  // namespace serial
