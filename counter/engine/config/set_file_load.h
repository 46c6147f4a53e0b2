#pragma once
// Loading the merchant's set file: at start-up (an empty selector) and whenever a request selects
// another merchant, reloads the current one or returns to the alternate one. Around the
// merchant's file two companion files of the same layout are read (the numbered names -515
// before it at start-up, 508 after it). Set files are looked for in ProgramDirectory only.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr char kSelectAlternate = '\x1c';  // selector: back to AltSetFileName
inline constexpr char kSelectMissing = '"';       // answer: the named set file does not exist

// Brings the configuration in line with the set file that the selector names:
//   ""             start-up load (SetBaseName + message 534, or the -P option)
//   "|"            reload CurrentSetFileName
//   "\x1c"         back to AltSetFileName (nothing happens when it is the current one)
//   "~nnnn~"       the merchant of four-digit number nnnn: first four characters of SetBaseName,
//                  nnnn, ".SET"; "|~nnnn~" also makes it the alternate set file
//   "X"            the merchant named in record field 0 or 1 of the current request
//   another name   the set file of that name in ProgramDirectory
// Afterwards the selector is "" when nothing was loaded because the file is the current one or
// no merchant number was found (a number that is not four digits is none), kSelectMissing when
// the file does not exist or its name is refused (a path separator, a drive or ".."), and
// otherwise the text the selector parse left. A missing or empty set file at start-up, a failed
// start-up setting and a configuration error end the request through RtFatalError.
void LoadSetFile(Str& selector);

// The 1-based position in CommandText of SwitchChar immediately followed by the letter; 0 when
// the option is absent.
std::int32_t SwitchPos(char letter);

// When the option is given, value becomes its text as typed: leading blanks removed, cut before
// the next option (and, for every letter but G, before its first blank); a text without "."
// takes the last four characters of the old value as its extension. Otherwise value stays.
void SwitchArgument(Str& value, char letter);

// Mode -1 makes sure the directory name exists (creating it), status 0 when it does. Other modes
// open an existing file (the name is resolved in place): status nonzero when it is missing, -1
// when it is opened for input and empty (it is then left open), else 0. fileNumber receives the
// number in every case.
void FileOpenChecked(Str& name, std::int32_t& mode, std::int32_t& fileNumber, std::int32_t& status);

// A port spec (a leading "COM" removed) names a port when it has two or more characters or
// its one character sorts above "0": the port counter steps, that port becomes the active port
// and the spec is turned into its port-settings text; slot and otherSlot receive the
// counter. Otherwise both receive 0. A counter beyond the serial layer's highest port is a
// configuration error.
void PortSpecSelect(Str& spec, std::int32_t& portCounter, std::int32_t& slot,
                    std::int32_t& otherSlot, std::int32_t& loadMode);

// Ends the request through RtFatalError with message 146, the value at fault, ": " and the set
// file's name.
[[noreturn]] void SetFileConfigurationError(const Str& setFileName, const Str& value);

}  // namespace zov
