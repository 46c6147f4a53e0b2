#pragma once
// Exit statuses of the counter-top line's programs as a parent sees them: 8 bits.

namespace station {

// The setup program found another instance of itself running and brought it forward (its
// status 480, of which a parent sees the low 8 bits).
inline constexpr int kSetupAlreadyRunningExit = 480 & 0xFF;
// A program that could not be started at all.
inline constexpr int kNotStartable = -1;
// The station: a start-up that failed, and a second instance that raised the first.
inline constexpr int kStationStartFailed = 1;
inline constexpr int kStationSecondInstance = 0;

}  // namespace station
