#pragma once
// The communications diagnostics log ("$$DIAG.TXT" in the program folder): what passes on the
// line and, in verbose mode, the script commands run, as lines of text with the bytes' hex digits
// below them. Received bytes are gathered for a moment so that one answer makes one entry. One
// log per engine; the file is owner-only and shows no card number in full.
#include <cstdint>

#include "base/types.h"

namespace orlen {

// Kinds of entries (their labels are strings 701-705).
enum DiagKind : int {
    kDiagSent = 0,
    kDiagReceived = 1,
    kDiagCommand = 2,
    kDiagEventIn = 3,
    kDiagEventOut = 4,
};

class CDiagLog {
  public:
    // Opens (creating) the file in the folder; a long file outside verbose mode keeps only its
    // end. Nothing when open already. 0 or a file-manager error.
    static int Open(const char* folder, const Byte* name);
    // Writes what is gathered and closes the file.
    static void Close();
    static bool IsOpen();
    // Verbose mode starts each log anew, keeps every line and logs the script commands.
    static void SetVerbose(bool verbose);
    static bool Verbose();
    // `mask` writes every byte as "0".
    static void Write(const Byte* data, std::int32_t length, int kind, bool mask);
};

// Every run of 12 or more digits keeps only its last four, the others becoming "0".
void MaskDigitRuns(Byte* data, std::size_t length);

}  // namespace orlen
