#pragma once
// Small routines around the engine's own entry screen: the three header lines, one field step,
// the reset of pending input, the date separator while a date is typed, the empty-file test and
// the fleet-account hook. The screen shows nothing in the library; the texts are still built
// (and handed to the entry-screen recorder, record/screen_frame.h) and the variables still set.
#include <array>
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Messages of the header: demonstration and training marks, station and master marks.
inline constexpr std::int32_t kMsgDemoMark = 40, kMsgTrainingMark = 46, kMsgMasterMark = 82,
                              kMsgStationMark = 83, kMsgStationFileExt = 532;

// The three header lines for the title (line 1 framed, lines 2 and 3 centred).
std::array<Str, 3> ScreenHeaderLines(const Str& title);

// Draws the three header lines at rows 1 to 3; row receives 4.
void ScreenHeader(std::int32_t& row, const Str& title);

// One field step: CurrentField steps back by one when the form's first field to enter lies
// before it; unless the run is of processor code "T" the form's field routine moves on from there
// with direction, takeAll, the three letter texts and clearedFlag; the field is then stored again
// with flag as the display mode.
void FieldStep(std::int32_t& flag, std::int32_t& direction, std::int32_t& takeAll, Str& text1,
               Str& text2, Str& text3, std::int32_t& clearedFlag, std::int32_t& keepEmpty);

// Drops every pending key (while the entry screen is up), empties text and runs the
// end-of-request device step in mode 4.
void InputReset(Str& text);

// Puts "-" into the date field CurrentField at the separator place after the cursor position
// (after characters 2 and 5 for month- or day-first, 4 and 7 for year-first dates).
void DateSeparatorInsert(std::int32_t& mode, std::int32_t& position);

// For processor "Q" and card-type slot 4, the fleet-card account read with track text track2
// shortened to the form the account field keeps (the special-fields routine's mode 6).
void FleetAccountHook(Str& account, Str& track2);

}  // namespace zov
