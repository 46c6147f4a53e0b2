#pragma once
// The host message step (module "A" of a request that goes to a processor host): the default
// entry prepares the transaction, builds the header, body and trailer of the processor's message
// and queues the host session ("C AC"); entry "C" splits what the session brought back into the
// answers of the single requests; each answer is classified, numbered and recorded in the slot's
// data file; a table download of processor "X" is fetched block by block.
//
// Outcome: 0 the step is complete (the caller finishes the transaction), 1 further steps were put
// in front of ProgramChain, -1 the step ended without a message and the result class stands.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// resultClass: in the engine's request result, out the working result class.
void HostMessageStep(std::int32_t& resultClass, std::int32_t& outcome);

// The follow-up state: 0 none, 1 and up a follow-up request was sent (counting its sendings),
// -1 a balance request awaits its answer.
std::int32_t HostFollowUpState();
// The automatic-settlement request code (99 asks for a settlement run).
std::int32_t HostAutoSettleCode();

}  // namespace zov
