#pragma once
// Handing a transaction's answer to the point-of-sale program beside the engine: the verdict
// letter in front of AnswerText, then the route the configuration selects (type-ahead, control
// file, or the answer hand-off file AnswerFileName with the record or a quoted answer line).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// The scratch file copied by CopyScratchFileTo (a file name through message 500).
inline constexpr char kScratchFileName[] = "-500";

// "N" when approved is 0; otherwise "P" when the capture check marks the answer, "Q" with
// SecondApprovalFlag, else "Y".
Str AnswerVerdictLetter(std::int32_t approved);

// Puts the verdict letter of code in front of AnswerText (a "P" transaction whose answer
// already starts with "Y" or "N" keeps it) and hands the answer over by ExchangeKind. code 2 is
// delivered and returned as 0; an answer shorter than two characters with a code below 1 is
// interpreted from the host reply first. A nonzero flag suppresses type-ahead and makes mode -1
// count as 2. Nothing is handed over when AnswerFileName is empty. ExtensionValue3 and its
// length are as before when it returns.
void DeliverAnswer(std::int32_t& code, std::int32_t& flag);

// The station never reads half an answer: an answer is written to a work file beside the answer
// file, holding what the answer file held so far, which then replaces the answer file in one
// step. BeginAnswerFile prepares the work file and gives its name ("" when it cannot be
// prepared); EndAnswerFile puts what was written in place (nothing when nothing was written).
Str BeginAnswerFile(const Str& answerName);
void EndAnswerFile(const Str& workName, const Str& answerName);

// Copies the scratch file line by line into the named file.
void CopyScratchFileTo(const Str& name);

}  // namespace zov
