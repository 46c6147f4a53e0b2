#pragma once
// What the engine takes from the loaded network plug-ins besides scripts and templates: the
// primary agency check, the merged card-range table that picks an issuer and an agency for a
// card number, and the issuer records. LoadSetup and SaveSetupRecords bring the setup records,
// the tables and the agencies together.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/types.h"

namespace orlen {

// One entry of a 'Rang' list and of the merged table (18 bytes in the resource).
struct CardRange {
    std::int16_t agency = 0;
    std::int16_t issuer = 0;
    Byte low[7] = {};  // length-prefixed, at most 6 digits
    Byte high[7] = {};
};
inline constexpr std::size_t kCardRangeEntrySize = 18;

// True when the primary agency's 'AgcY' resource is there (perhaps after falling back to agency
// 1, which the user is told); false when no agency can be had (the program has been ended).
bool CheckPrimaryAgency();
void BuildCardRangeTable();
// The first range that covers the account (length-prefixed), null for none (the transaction
// then takes issuer 5 and the primary agency).
const CardRange* FindCardRange(const Byte* account);
void FreeCardRangeTable();
const std::vector<CardRange>& CardRangeTable();
// Whether other agencies' ranges were merged in.
bool OtherAgencyRangesMerged();

// The issuer record of the id (issuer 5 when that id has none), with the id in its word at 14;
// null when there is neither. The last one loaded is kept; the block is at least 24 bytes, the
// bytes past its resource 0.
const Byte* LoadIssuer(std::int32_t issuerId, int* size = nullptr);

// The tables from the loaded plug-ins: primary agency, card ranges, agencies, default issuer.
bool LoadNetworkPlugin();

// Opens "Setup.orl" when needed and loads the global options (the primary agency is their word
// 14), the plug-in tables and agencies, and the first station's records. False when the program
// had to be ended.
bool LoadSetup();
// Writes the global options and the first station's merchant, services and printer records.
void SaveSetupRecords();

}  // namespace orlen
