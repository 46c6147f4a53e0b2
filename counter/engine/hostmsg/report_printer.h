#pragma once
// Report and receipt lines on their way out: to the configured printer (the printer channel of
// runtime/printer.h), to the screen frame, or packed into the record's binary field.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kReportWidth = 79;         // default width and screen width
inline constexpr std::int32_t kPackedLineLimit = 35;     // characters kept of a packed line
inline constexpr std::int32_t kPausingPrinterKind = 25;  // pauses after every printed line
inline constexpr std::int32_t kCentreNextLine = -2, kLineOnPrinter = -1;  // line states
// The widest page a line is centred on, whatever width is asked (default 512 characters).
inline constexpr std::int32_t kWidestReportPage = 512;

// Opens the printer of PrinterSetting. With ScreenStyle not 0, a setting of a name, a blank and a
// number above 20 opens the name with that line width; the width is otherwise 79. status is 0
// when the printer is open, -1 when it cannot be opened.
void OpenReportPrinter(std::int32_t& width, std::int32_t& status);

// Prints one line and empties text. A state of kCentreNextLine centres the line in the width, at
// most kWidestReportPage (state 0 then); a line wider than that page is cut to it. Packing flag 0 draws it on the screen frame (ReportToPrinter 0) or prints it
// indented, cut to width + indent, without trailing blanks, with a line end (state then holds
// the printer's status); either way the line counter steps by 1. A nonzero packing flag appends
// a non-empty line, cut to 35 characters, to the record's binary field as its length, the line
// counter (low 8 bits), 3, 0 and the text, and steps the counter by 2.
void PrintReportLine(Str& text, std::int32_t packingFlag, std::int32_t& lineCounter,
                     std::int32_t indent, std::int32_t width, std::int32_t& state);

// With PrinterKind not 0 and the flag nonzero, sends the wide-text codes 18 and 14 without a
// line end (status then the printer's status); otherwise sends nothing and leaves status.
void SendWideTextCodes(std::int32_t enableFlag, std::int32_t& status);

}  // namespace zov
