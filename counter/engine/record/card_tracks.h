#pragma once
// Swiped card data taken apart into its two tracks. The only place that reads raw reader output.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Track errors, returned as " 166", " 172" or " 177" in the track-2 argument.
inline constexpr std::int32_t kTrackTooShort = 166, kTrackNoName = 172, kTrackNoTrack2 = 177;

// Repairs, strips and upper-cases cardData in place and splits it into track1 and track2; takes
// the cardholder name out of track 1. On success CardSwiped, Track1Present and Track2Present say
// what was found. On failure track2 holds the error number in StrFromInt form and the flags stay
// false. Empty data is no error.
void ParseCardTrack(Str& cardData, Str& track1, Str& track2);

// Once the host has answered a debit request, what its record must not keep: the PIN block goes,
// and the track 2 that the PIN-pad dialogue put beside the account keeps only the account, "="
// and the expiry, all that the settlement reads of it. Only a card-type slot that settles
// through processor "4", whose capture message sends the track whole, keeps all of it.
void ForgetDebitCardData(EngineGlobals& g);

}  // namespace zov
