#pragma once
// Exit statuses of the counter-top line's programs as a parent sees them: 8 bits.

namespace counter {

// The setup program found another instance of itself running and brought it forward (its
// status 480, of which a parent sees the low 8 bits).
inline constexpr int kSetupAlreadyRunningExit = 480 & 0xFF;
// A program that could not be started at all; the setup program ends with -1 when it cannot
// run (its definition files are missing), which a parent sees as 255 and reads the same way.
inline constexpr int kNotStartable = -1;
inline constexpr int kNotStartableExit = -1 & 0xFF;
// A setup run that ended normally.
inline constexpr int kSetupDone = 0;
// The station: a start-up that failed, and a second instance that raised the first.
inline constexpr int kStationStartFailed = 1;
inline constexpr int kStationSecondInstance = 0;

}  // namespace counter
