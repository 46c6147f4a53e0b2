#pragma once
// The start-up options of the command text and the file and port checks that reading a set file
// and its settings rely on; below the set-file load, so that the settings it applies can use them.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr char kSelectAlternate = '\x1c';  // selector: back to AltSetFileName
inline constexpr char kSelectMissing = '"';       // answer: the named set file does not exist

// The set-file load (LoadSetFile of setfile/set_file_load.h) as the units below it call it: a
// queued transaction, a listed record, the merchant rotation or a merchant field of the entry
// brings its merchant's set file in through this routine, which the load puts in place when the
// engine's code is loaded.
using SetFileLoadFunction = void (*)(Str& selector);
SetFileLoadFunction& SetFileLoad();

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
