#pragma once
// The settlement run, program "S" of the chain table. One run settles, for the merchant loaded or
// for each merchant of the schedule, every card-type slot with a data file of its own, one pass
// per slot in the order 7 to 11, 0 to 4 (5 first when the set file asks for it): the batch review,
// the decision, the pass values, the close of the batch and the rotation of its files, and the
// settlement log. The close is crash-safe: a close record beside the slot's files names every
// step, and each step can be done again, so a close cut short is finished by the slot's next pass
// start or by the initialisation request.
#include <cstdint>

#include "program/settle_close.h"
#include "runtime/engine_globals.h"

namespace zov {

// Program "S": entry blank (or any letter not below) starts a run; "S" closes the pass after the
// host session; "F", "1" and "C" continue the record loop of a pass that transmits.
void SettleBatch();

// Appends the current record to the settlement logs: flag nonzero to the run log (-535), 0 to
// the merchant-list log (-490) when the multi-merchant option is 1 or -2. Field 0 is marked with
// the merchant's number and the slot unless it holds "~" already; it is as it was afterwards.
void WriteSettlementLog(std::int32_t& flag);

// The batch review as the run calls it (review text, transaction count, net total, item count,
// settle count, credit amount, force flag); the real review unless a test stands in.
using SettleReviewFunction = void (*)(Str&, std::int32_t&, Str&, std::int32_t&, std::int32_t&, Str&,
                                      std::int32_t&);
SettleReviewFunction& SettleReview();

// The header record and record loop of a pass that transmits (entry 0 from the pass values, else
// the chain entry letter "F", "1" or "C"). Until the settlement records are built the pass ends
// there unsettled.
using SettleRecordFunction = void (*)(char entry);
SettleRecordFunction& SettleRecordStep();

}  // namespace zov
