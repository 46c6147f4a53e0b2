#pragma once
// The day change of the transaction data files. Every data file begins with a day stamp, one
// quoted line holding the date (in the configured order) on which the file was begun.
// AutoSettleCheck compares that stamp with today for every card-type slot with a processor: on a
// new day it either marks a settlement as due (AutoSettleState -1; the settlement itself is the
// batch close's) or adds a day-end marker record "OK AUTO"; it renews the stamps and starts the
// month-end rollover (ApplyStoredAnswers). Every file rewritten here is written in full under a
// work name first and then renamed over the old one.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgSettleListSlots = 350, kMsgDayChangeKey = 425,
                              kMsgTotalsExtension = 511, kMsgPendingNoticeFile = 535,
                              kMsgArchiveWorkName = 536, kMsgPlainWorkName = 537,
                              kMsgRolloverDone = 640, kMsgSettleDueNotice = 149,
                              kMsgSettleDueNoData = 141;

// The check of every slot (no arguments). Leaves AutoSettleState -1 when a settlement is due,
// else 0; the current transaction, CardTypeSlot, SettlementPhase and EntryScreenFlag are as they
// were afterwards.
void AutoSettleCheck();

// 0 re-arms the notice: a nonzero AutoSettleState becomes -1. Nonzero, with AutoSettleState -1:
// runs the check and, when a settlement is still due, shows message 149 (141 when the file -535
// is missing or empty), waiting while the switch is nonzero, and leaves AutoSettleState 1.
void AutoSettleSwitch(std::int32_t& autoSwitch);

// Keeps a data file's day stamp current and, on a month change or in the archiving modes (any
// mode but 0 and 2), rewrites it: the archiving modes move every record but the open ones ("GA",
// "C4", and "CA" while ArchiveCaSwitch is 0, with flags empty or beginning with "A" or "C") into
// the monthly archive (the name up to its extension point + MonthSuffix); modes 0 and 2 keep
// every record; the archiving modes leave the old file under the name up to its extension point
// + the text of 536. A month change also renews the totals file (empty in a new year) and, with
// MerchantField5Value, deletes an old monthly file. A missing file is created with today's stamp.
// Nothing is rewritten while NoWriteMode is set.
void ApplyStoredAnswers(std::int32_t& mode, Str& fileName);

// The monthly archive of a data file this month: the name up to its extension point and
// MonthSuffix (which it sets).
Str MonthlyArchiveName(const Str& fileName);

// Closes fileNumber, creates the named file and writes text as one quoted line; status 0 when
// the file was created. fileNumber is returned open (0 when the create failed).
void WriteStampFile(Str& fileName, const Str& text, std::int32_t& status, std::int32_t& fileNumber);

}  // namespace zov
