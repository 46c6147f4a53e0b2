#pragma once
// The frame and informative lines of the engine's own entry screen: the frame rows with their
// centred title, the status line (sequence counter or pending count, and the trace switches in
// force), and the card type's description lines. The screen shows nothing in the library, so
// every line drawn here also goes to the recorder, when one is set (tests).
#include <cstdint>
#include <functional>

#include "runtime/engine_globals.h"

namespace zov {

// Messages of the frame and the card-type lines.
inline constexpr std::int32_t kMsgCardTypeLine = 44, kMsgCardTypeJoin = 45,
                              kMsgCounterLabel = 81, kMsgPendingLabel = 119,
                              kMsgFrameTitle = 841, kMsgFrameHostMode = 845,
                              kMsgFrameOffline = 846, kMsgFrameInbound = 847,
                              kMsgFrameHelp = 848, kMsgFrameOptions = 849;

// Receives every entry-screen line as it is handed to the screen: the text, its row and its
// column (-1 for a line shown on the message line).
using EntryScreenRecorder =
    std::function<void(const Str& text, std::int32_t row, std::int32_t column)>;
void SetEntryScreenRecorder(EntryScreenRecorder recorder);

// Hands one line to the framed-line routine (and the recorder).
void DrawEntryLine(const Str& text, std::int32_t row, std::int32_t column);
// Shows one text on the message line (and hands it to the recorder).
void ShowEntryMessage(const Str& text, std::int32_t waitFlag, std::int32_t mode);

// Line width of the entry screen: 80 for screen mode 1, 74 for 3, 64 otherwise.
std::int32_t EntryLineWidth();

// The centred title line of the frame for the mode (negative: frame and title only).
Str EntryFrameTitleLine(std::int32_t mode);
// The status line: the counter text or the pending count, then the trace switches in force.
Str EntryStatusLineText(std::int32_t pendingCount);

// Draws the frame rows from firstRow, the title at firstRow and, for a mode that is not
// negative, the status line; row and column receive where the title line was drawn.
void EntryScreenFrame(std::int32_t& firstRow, std::int32_t& mode, std::int32_t& row,
                      std::int32_t& column, std::int32_t& pendingCount);

// The card type's description line (message 44 and the card-type line fields 12 and 13 of
// CardTypeSlot), empty when the card type has none.
Str CardTypeDescriptionLine();
// Shows the text on the message line, then the card type's description line.
void CardTypeLines(const Str& text);

}  // namespace zov
