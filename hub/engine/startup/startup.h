#pragma once
// How the engine starts in the hub or in the workstation client, the hub's automatic batch close
// or settle schedule, the engine's limits record and the batch window's default find criteria.
#include <cstdint>
#include <ctime>

#include "base/types.h"

namespace orlen {

enum : int { kEngineModeNone = 0, kEngineModeHub = 1, kEngineModeClient = 2 };

// Start-up options.
enum : std::uint32_t {
    // The hub program writes the ready lines itself once it listens (WriteHubReadyLines).
    kStartupHubWritesReadyLines = 1,
};

// Starts the engine in the mode: the batch list, the limits, the setup records and the plug-in
// tables; the hub also its stations, the batch index, the hub log, each station's batch, the
// schedule and the diagnostics log; the client works for agency 50. False when the program
// cannot go on (the user has been told).
bool EngineStartup(int mode, std::uint32_t options = 0);

// "Unable to create or find Transactions Folder" when the batch index is not open, the ready
// line, and the automatic close's schedule.
void WriteHubReadyLines();

// Offsets of the hub administration record ('Opts' 144).
enum HubAdminField : std::size_t {
    kHubAdminAbortedCalls = 60,
    kHubAdminMaxTransactionsPerCall = 68,
    kHubAdminAutoMode = 96,
    kHubAdminAutoHour = 98,
    kHubAdminAutoMinute = 100,
    kHubAdminLogNotApproved = 114,
};
enum : std::int16_t { kAutoModeClose = 2, kAutoModeSettle = 3 };

// With mode 2 (close) or 3 (settle): the next moment at the record's hour and minute (today when
// it is still ahead, else tomorrow), kept and written to the hub log. Nothing below mode 2.
void ScheduleAutomaticBatchClose(const Byte* hubAdminRecord);
// The scheduled moment as calendar fields; false when nothing is scheduled.
bool NextAutomaticBatchClose(std::tm* out);

// The engine's limits record (80 bytes): amount ranges at 0-8 and 16-24 (doubles), a 32-bit word
// at 32 and a count at 36.
inline constexpr std::size_t kEngineLimitsSize = 80;
void InitEngineLimits();
const Byte* EngineLimits();

// The find criteria (112 bytes): lower and upper amount (doubles at 0 and 8), the date (32-bit
// at 16), the account text (length-prefixed at 24), the type and status selection bytes at
// 100-107 and one more selection word at 108.
inline constexpr std::size_t kFindCriteriaSize = 112;
enum FindCriteriaField : std::size_t {
    kFindLowAmount = 0,
    kFindHighAmount = 8,
    kFindDate = 16,
    kFindAccount = 24,
    kFindSelections = 100,
    kFindSelectionWord = 108,
};
void InitFindCriteria(Byte* criteria);

}  // namespace orlen
