#pragma once
// The definition files shipped beside the setup program, and the processor page's working
// records built from them. ZQSETUP.cde lists the processors and the field definitions,
// ZQSETUP.dat the record layouts and, per processor and card kind, the merchant fields and
// phone fields; VANDRELL.phn holds default phone numbers.
#include <string>

#include "setup_data.h"

namespace zqsetup {

inline constexpr const char* kCodeFileName = "ZQSETUP.cde";
inline constexpr const char* kLayoutFileName = "ZQSETUP.dat";
inline constexpr const char* kPhoneFileName = "VANDRELL.phn";

// Fills the processor list, the field definitions, records 0-17 and the processor name and code
// lists from the files in data.dataDirectory. False when ZQSETUP.cde or ZQSETUP.dat cannot be
// opened; missingPath then names it.
bool LoadDefinitions(SetupData& data, std::string& missingPath);

// The definition of the code, else the placeholder "BAD" ("BAD FIELD", read-only).
FieldDefinition FindFieldDefinition(const SetupData& data, const std::string& code);

// A one-character code: the name of the first processor with that code offering the kind, empty
// when none. A longer text: the code of the processor of that name, empty when none.
std::string FindProcessorName(const SetupData& data, const std::string& codeOrName, Kind kind);

// The help text of a definition line with its end marker turned into its standard phrase.
std::string ExpandHelpText(const std::string& help);

// Builds records 18 (the card's merchant fields for the processor) and 19 (its phone fields)
// from the card's stored values. False when ZQSETUP.dat has no block for the processor and card.
bool BuildProcessorRecords(SetupData& data, int card, const std::string& processor);
// Stores records 18 and 19 back into the card's values.
void StoreProcessorRecords(SetupData& data, int card, const std::string& processor);
// The target card takes the source card's merchant data, phone fields and merchant number.
void CopyCardSetup(SetupData& data, int target, int source);
// The card's merchant data becomes "NOTSETUP" and its phone fields empty.
void MarkCardNotSetUp(SetupData& data, int card);

// Copies of records 2, 10, 11 and 17 from one data into another, field by field where the codes
// match.
void MergeRecords(SetupData& into, const SetupData& from);

}  // namespace zqsetup
