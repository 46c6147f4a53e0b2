#pragma once
// Services of the engine that are not in this build yet, with the least behaviour their callers
// rely on. Each goes when the area that builds it lands. The batch review (BatchListing) and
// the day-change check (AutoSettleCheck) are built; their headers come along for the callers
// that still include this one.
#include <cstdint>

#include "hostmsg/auto_settle.h"
#include "hostmsg/transaction_snapshots.h"
#include "review/batch_listing.h"
#include "runtime/engine_globals.h"
