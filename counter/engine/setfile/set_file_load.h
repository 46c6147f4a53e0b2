#pragma once
// Loading the merchant's set file: at start-up (an empty selector) and whenever a request selects
// another merchant, reloads the current one or returns to the alternate one. Around the
// merchant's file two companion files of the same layout are read (the numbered names -515
// before it at start-up, 508 after it). Set files are looked for in ProgramDirectory only.
#include "config/set_file_options.h"
#include "runtime/engine_globals.h"

namespace zov {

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

}  // namespace zov
