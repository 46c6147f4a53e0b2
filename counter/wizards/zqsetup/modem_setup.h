#pragma once
// The modem list and the dial part of the init string.
#include <string>
#include <vector>

#include "setup_data.h"

namespace zqsetup {

inline constexpr const char* kModemFileName = "VANDRELL.mdm";

// Reads the modem names and init strings (names of three characters or fewer are skipped) into
// the data's modem lists; shows the missing-file message and leaves them empty without the file.
bool LoadModemList(SetupData& data);

// The init string after the outside-line prefix changed: what follows "~ATDT" becomes the
// prefix; without "~ATDT", the chosen list modem's init string (when one is chosen) followed by
// the prefix; otherwise unchanged.
std::string BuildDialSuffix(const std::string& initString, const std::string& prefix,
                            const std::string* listInitString);

// The registry key of the installed modems (local machine), one subkey per modem.
inline constexpr const char* kModemRegistryKey =
    "System\\CurrentControlSet\\Services\\Class\\Modem";

// The model name of the installed modem attached to "COM" + the port digit: "Modem not found"
// when its subkey has no model, empty when no subkey names the port.
std::string FindRegistryModem(char portDigit);

// Sends the command (with "AT" in front unless it holds "AT") followed by "E1V1\r" to the
// active port and, after 2000 ms, reads the reply: true when it holds "OK" or "0\r".
bool ProbeModemCommand(const std::string& command);

// Looks for a modem on COM1 to COM4 through the engine's serial exports. A modem the user takes
// gives record 10 field 0 its port digit and field 1 its init string, from the modem list when
// the model is listed, else built by probing commands (the list gains an "Auto Detected" entry
// then). Returns the index of the list entry to select, -1 when no modem was taken.
int DetectModem(SetupData& data, std::vector<std::string>& list);

}  // namespace zqsetup
