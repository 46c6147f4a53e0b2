#pragma once
// Small routines that the host, receipt, settlement and dispatch code share: the request-type
// selection line, a rename that replaces its target, a wait until a clock time, and keeping the
// request fields around a nested request. The prompt on the message line and the PIN pad is
// ShowPromptMessage (devices/pin_pad_link.h); the position of a start-up option switch is
// SwitchPos (config/set_file_options.h).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

struct EntryFormMemo;

// Message numbers: selection-line label, rename trace.
inline constexpr std::int32_t kMsgSelectionLine = 122, kMsgRenameTrace = 698;
inline constexpr std::int32_t kMinutesPerDay = 1440;

// The selection line of request type index: message 122, the index, ": ", the request type's
// name and its group, then ": " and the first 16 characters of each non-empty request field 0 to
// 14 while the line is shorter than 45 characters (all of them while TraceLevel is nonzero).
Str RequestTypeLine(std::int32_t index);

// index >= 0 sets up the request's fields again and shows its selection line on the status
// line (and framed on the entry screen); index < 0 clears the line.
void SelectRequestType(std::int32_t index);

// Renames oldName to newName, replacing newName. status 0 when the names are the same (or name
// the same file: nothing is done) or the rename was done; -1 when oldName does not exist (newName
// stays as it was); else the rename's error.
void RenameFileReplace(const Str& oldName, const Str& newName, std::int32_t& status);

// Waits until the clock reaches targetMinute (0 to 1439, within two minutes either way) or a key
// ends the wait, showing the minutes left on the message line; key returns the key ("" when
// none). With no key source (EntryScreenFlag 0) no one could end the wait, so it returns at once.
void WaitUntilTime(std::int32_t targetMinute, Str& key);

// Mode 0 keeps request fields 0 to 11 and FieldCodeList and returns the record code in
// lineText. Any other mode puts the record code lineText back, sets up the request's fields
// again, restores the kept fields and FieldCodeList, sets CardTypeSlot to slot and keeps
// HostTxnCode as it was. form, when given, is a memo of the request's form that the caller keeps
// for the records of one pass; holdTables: the memo's form tables may be held back (see
// EntryFormRunByCode).
void SaveRestoreTxnFields(std::int32_t mode, Str& lineText, std::int32_t slot,
                          EntryFormMemo* form = nullptr, bool holdTables = false);

}  // namespace zov
