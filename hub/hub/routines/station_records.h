#pragma once
// The workstation list's upkeep for the administrator's windows: station numbers, the setup
// record ids of an entry and its records, taking an entry out of the list, and the number of
// workstations that use a merchant account.
#include <cstdint>

namespace orlen {

class CWorkStation;

// The calendar time in seconds, lowered by 1 while an entry already has that number.
std::int32_t AssignStationNumber();
// Ids that are 0 become the smallest free id from 128 of their type; then the records are
// written (their pointers become the setup file's kept copies).
void AllocateRecords(CWorkStation* entry);
// The entry's 'MerC', 'SerV', 'Opts', 'CarD' and 'PrtS' records leave the setup file.
void DeleteRecords(CWorkStation* entry);
// Unlinks the entry; the caller deletes it. Stations that used it as their merchant account
// lose it.
void RemoveWorkStation(CWorkStation* entry);
// Workstations (not merchant accounts) whose merchant id is the account's.
int CountMerchantUsers(CWorkStation* account);
// The entry takes the other's merchant-account and batch links and its record pointers.
void CopyMerchantLinks(CWorkStation* entry, const CWorkStation* from);
// Closes the entry's open batch and saves the workstation list; false when none was open.
bool CloseWorkStationBatch(CWorkStation* entry);
// Commits every open file to disk.
void FlushAllFiles();

}  // namespace orlen
