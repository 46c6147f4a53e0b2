#pragma once
// The completion step, program "2" of the main program's chain: the routing point of every
// request the dispatcher has taken in, and the place where its answer is built. Its default entry
// routes by transaction code (reports to the batch listing, settlements to "S", batch-type codes
// to "T", authorizations to program "A" and the host, utility requests and stored records
// here); entries A, N and X turn a host reply into outcome, receipt and captured record; Q and R
// build the answer; T is the common finish, which hands on to the dispatcher's "1T".
//
// The step ends every request with ApprovedFlag -1 for a nonzero result class (ReplyStatusWord)
// and 0 otherwise, as the dispatcher's finish reads it for the answer's letter.
#include "program/completion_state.h"

namespace zov {

// Program "2"; its entry letter is ChainSubCode.
void CompletionStep();

}  // namespace zov
