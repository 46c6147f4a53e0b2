#pragma once
// The statements of the engine program's former character-screen interface. The user interface
// belongs to the caller, so they show nothing: they keep the little state that the program reads
// back and give fixed answers (no character on the screen, always 0).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// The register block of the interrupt statement.
struct InterruptRegisters {
    std::int32_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, flags = 0;
};

// Modes 1 and 2 save the screen into the first save area, 3 and -3 restore it, 4 and 5 save and
// restore the second area. Only the areas (pool blocks of 4096 bytes) are created, at the first
// save into each.
void ScrSaveRestore(std::int32_t mode);
void ScrPrintAt(const Str& text, std::int32_t row, std::int32_t column, std::int32_t colour);
// 1: the pen moves to (x, y) and draws a point; 2: the drawing value becomes negative; 0:
// nothing; -1: the video-mode call unless graphics are off; else a line by the offsets (x, y).
void ScrPenLine(std::int32_t mode, std::int32_t x, std::int32_t y);
void ScrLineDraw(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                 std::int32_t colour);
// Graphics off, positions 0, both colours 7; gives 7.
std::int32_t ScrDefaults();
void ScrColor(std::int32_t foreground, std::int32_t background);
std::int32_t ScrCharAt(std::int32_t row, std::int32_t column);  // 0: no character
// Fields 0 to 8 of the screen form: mode -1 stores StrValInt(WorkString) as setting part (0
// column, 1 row, 2 length) of the field, a row or column off the screen clearing both; mode 1
// gives the field's text; -2 empties the texts; 0 reads them back from the screen (empty).
void ScrFieldTable(Str& result, std::int32_t mode, std::int32_t field, std::int32_t part);

// -1 switches the tone over, 1 turns it off, 2 on; any other mode sounds the alert: two tones
// when the tone is on (silent here), else a pause of 6 ticks.
void RtAlertTone(std::int32_t mode);
void RtSound(std::int32_t frequency, std::int32_t duration);
void RtOutPort(std::int32_t port, std::int32_t value);
void RtDefSeg(std::int32_t segment);
void RtCallInterrupt(std::int32_t number, InterruptRegisters& registers);
void RtPoolError(std::int32_t errorNumber);  // the pool reports no failure
void RtHardwareHandOff(const Str& text, std::int32_t number);

}  // namespace zov
