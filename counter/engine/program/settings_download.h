#pragma once
// Program "B" of the main program's chain: the communication settings of the card-type slots
// served by processor "Q", fetched from that host and kept in the slot stores; the host's last
// reply has the set file written again, so that the settings survive.
//
// Entry other than "Q": sends the settings query (" ?" + the current slot's table-4 value from
// its second character + "P", message kind 0, no message head) and queues "C BQ". Entry "Q":
// applies the reply's commands ("!" text, ";" line speed, "/" text, "%" and "<" parts of the
// table-2 value, "#" comment, "$" error), then asks for the next reply ("C BQ" with an empty
// message) or, after a reply ending in "*", writes the set file; a refused reply, a lost link or
// an "ERROR DLL" command end it without writing. The end restores the line-mode flag and queues
// the hang-up "CE".
namespace zov {

void HostSettingsDownload();

}  // namespace zov
