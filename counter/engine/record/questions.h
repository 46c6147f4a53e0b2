#pragma once
// The message line and the yes/no question of the engine. The library has no screen and no
// keyboard of its own: while the engine works no entry screen (EntryScreenFlag 0) messages show
// nothing and questions answer 0 at once.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Answers of AskYesNo: the first answer letter, the second, and no answer (third letter, Esc,
// or no one to ask).
inline constexpr std::int32_t kAnswerYes = -2, kAnswerNo = -1, kAnswerNone = 0;

// The message line. Mode 1 appends a blank and message 73. The text is printed on standard
// output when TraceLevel is a positive odd number, the wait flag is 1 or DrawingFlag is negative,
// else drawn in the frame (which shows nothing); a nonzero wait flag sounds the alert tone.
void ShowMessage(const Str& text, std::int32_t waitFlag, std::int32_t mode);

// ShowMessage of message n.
void ShowMessageNum(std::int32_t n, std::int32_t waitFlag, std::int32_t mode);

// Asks message n (for a negative n: message 146, -n and " Retry") with the answer letters of
// AnswerKeys; the question text stays in RtMessageText. A nonzero yesBarred refuses the first
// letter. Keys beyond the third answer are taken only for message 165.
void AskYesNo(std::int32_t n, std::int32_t yesBarred, std::int32_t& answer);

// Asks message n as AskYesNo does and gives the answer as the question's callers read it: -1 for
// the clerk's yes (the first answer letter), -2 for no (the second), 0 for no answer and higher
// values as AskYesNo gives them.
inline constexpr std::int32_t kClerkYes = -1, kClerkNo = -2;
std::int32_t AskClerk(std::int32_t n);

// PromptLineText as a message on the row above the message row.
void ShowPromptLine();

}  // namespace zov
