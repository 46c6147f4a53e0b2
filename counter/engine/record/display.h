#pragma once
// The screen-frame routines beneath the message line. The library has no screen of its own: what
// they print goes through ScrPrintAt and shows nothing, but the frame geometry, the clock column
// and the emptying of a caller's text behave as on a screen.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Inner width of a frame line by the frame's left column: 78 for column 1, 74 for 3, else 64.
std::int32_t FrameInnerWidth();
// The empty frame line: border, FrameInnerWidth() fill characters, border.
Str FrameLineText();

// One frame line at row + ScreenTopRow: the empty frame line first when the text is shorter than
// the inner width plus 2, then the text at ScreenLeftColumn + columnOffset in the colour
// (TextColour for -1). Nothing is drawn while EntryScreenFlag is 0; a colour of -1 empties the
// text in every case.
void DrawFramedLine(std::int32_t colour, Str& text, std::int32_t row, std::int32_t columnOffset);

// A nonzero column only stores the clock's column; 0 draws date and time there when the screen
// style is negative, a column is stored, SwitchAState (NoWriteMode) is 0 and the entry screen is
// up.
void DrawClock(std::int32_t column);

// The prompt (CardholderName) and a blank, padded or cut to 61 characters: the text
// ShowPromptLine shows.
Str PromptLineText();

// Copies ProgramDirectory + name to the printer one character at a time; a missing file prints
// nothing.
void PrintFileToPrinter(const Str& name);

// Keyboard type-ahead of the first 14 characters and a carriage return: the library has no
// keyboard buffer, so nothing is queued.
void QueueTypeAhead(const Str& text);

// Keyboard line input: the library has no keyboard, so every argument stays as it is.
void KeyboardInputStub(Str& target, const Str& defaultText, std::int32_t row, std::int32_t column,
                       std::int32_t length);

// The heading of a capture listing on the engine screen; the count is kept for the caller. On
// the library's screen it shows nothing.
void ListHeading(std::int32_t& count);

}  // namespace zov
