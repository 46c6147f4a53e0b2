#pragma once
// The engine's printer channel: receipts and reports are appended to a printer file or device,
// or, for a spooler name (PRN, LPT1 to LPT9, "LP:queue"), gathered into one spooler job that is
// handed over when the printer is closed.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// mode 1 opens text as the printer (status -1 when open; else 0, and mode becomes 0); mode 0
// closes it; any other mode writes text, followed by a line end (CR LF) when status is nonzero
// on entry, and leaves status 0 when written or -1 when the printer is not open or the write
// was given up. From the third failed write in a row on, the device-not-ready question (message
// 9) is asked, and the write is repeated while its answer is not 0.
void PrinterOutput(std::int32_t& mode, const Str& text, std::int32_t& status);

// While one lives, lines written to a printer that is a regular file may wait in the file's
// buffer, in room reserved on the disk for them beforehand, so that none of them can fail later
// for want of space; they go out with a write made outside a hold, when the buffer fills, or at
// the close. Where no room can be reserved (a device, a pipe, a full disk, a file size limit)
// each line is written and flushed at once, as it is without a hold.
// Held lines that wait go out now; false when the file refused them.
bool PrinterHeldLinesOut();

class PrinterLineHold {
  public:
    PrinterLineHold();
    ~PrinterLineHold();
    PrinterLineHold(const PrinterLineHold&) = delete;
    PrinterLineHold& operator=(const PrinterLineHold&) = delete;
};

}  // namespace zov
