#pragma once
// Driver's-licence swipes: the fixed swipe layout of a three-track read (with the conversion of
// the older "600646" licence layout to the "636014" one) and the licence fields taken from it
// into the current form. A licence holds personal data: these routines show it only on the
// clerk's prompt lines and never write it to the trace or a status line.
#include "runtime/engine_globals.h"

namespace zov {

// Length of the fixed swipe layout: track 1 in 1-102, "?" at 103, track 2 from its ";" in
// 104-143, track 3 from its start sentinel at 144.
inline constexpr std::int32_t kSwipeLayoutLength = 246;

// Message appended to a shown licence expiry that the expiry check finds past.
inline constexpr std::int32_t kMsgLicenceExpired = 171;

// Lays out text (a read whose track 1 starts at the first character) in place: characters below
// " " become blanks first. A text without a ";" has no track 2 to lay out and keeps its
// characters. An issuer "600646" at 105-110 is rewritten to "636014" with the newer track-1 and
// track-3 contents; the text keeps its length.
void NormalizeCardSwipe(Str& text);

// Takes the licence fields of swipe (the laid-out text without its first "%") into the form by
// their field codes: city, address, name, state, licence number, class, birth date, expiry,
// postal code and the physical description. What has no field is shown on the three prompt
// lines instead. swipe is kept in the field after the form's own fields. CurrentField is left on
// the highest field filled (the one before it when nothing was filled), or just before the
// account or amount field when the swipe passed over it empty; so it is below 0 when the entry
// should go on at the first field.
void ParseLicenceSwipe(Str& swipe);

}  // namespace zov
