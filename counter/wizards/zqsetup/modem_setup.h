#pragma once
// The modem list and the dial part of the init string.
#include <string>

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

}  // namespace zqsetup
