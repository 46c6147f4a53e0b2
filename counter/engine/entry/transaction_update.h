#pragma once
// Finding a stored transaction in the data files and changing it. A data file is never edited in
// place: it is copied record by record into the work file (message 537), which is flushed to disk
// and then renamed over it, so that a crash at any moment leaves either the old or the new file
// whole. Work, edit (message 540) and save files are readable by their owner only.
#include <cstdint>

#include "hostmsg/classify.h"
#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgWorkFile = 537, kMsgEditFile = 540, kMsgTxnNoAccountCodes = 354;

// result in: 0 looks up (stops at the first match), any other value updates; "CF" updates only
// with -2; for "Bd" it is the number of inbound records passed over (a look-up). result out: 0
// nothing matched (or the changed file could not take the data file's place), -1 a match, and
// for "CE" "CF" "CV" "CW" 1 to 4 (EditCodeNumber). The current record comes back as the request,
// completed from the stored transaction, and is saved as snapshot "UPDATE".
void TransactionFileUpdate(std::int32_t& result, const Str& code);

// Whether the two-character code is one of the blank-separated codes of list.
bool TxnCodeListed(const Str& list, const Str& code);

// Called, when set, after the work file is on disk and before it replaces the data file (tests
// end the process here to show that the old data file survives).
extern void (*TransactionUpdateBeforeReplace)();

}  // namespace zov
