#pragma once
// The hub's daily text log: "Hub Log." and the short date with "." for "/" in the hub's folder,
// one stamped line per event, each line also handed to the host's log display. One log per
// engine; it is closed with the engine state or by Close.
#include <cstdint>
#include <string>

#include "base/types.h"

namespace orlen {

class CHubLog {
  public:
    // Opens the day's file in the folder, creating it when missing; 0 or a file-manager error.
    static int Open(const char* folder);
    static void Close();
    static bool IsOpen();
    // Appends "MM/DD HH:MM:SS " + text + CR LF and passes the line to the host; the host still
    // gets it when no file is open.
    static void Write(const Byte* text);
    static void Write(const std::string& text);
    // Opens the file of the new day when the date moved on since Open.
    static void CheckDayChange();
    // The last `limit` characters of the logs of today and the days before it (at most 31 days
    // back), oldest first, each line ended by "\n".
    static std::string ReadRecent(std::size_t limit);
    // The day's file name as Open makes it (length-prefixed).
    static void FileName(std::uint32_t time, Byte* out);
};

// Hub text n (entry n of string list 1001) as one hub log line.
void HubLogString(int n);

}  // namespace orlen
