#pragma once
// The walk over the stored-answer file (DataFileBase + "G" + the data-file extension, unless
// StoredAnswerFile names it) that a settlement of some processors sends record by record. Each
// record is two lines (main and continuation); records whose code begins with "P" go with the
// record before them. Records that must not be settled are passed over without a word.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kWalkOpen = 0, kWalkNext = 1, kWalkClose = 99, kWalkFailed = -1;

// mode: 0 opens the file (firstItem its day stamp; mode -1 when it cannot be opened), 99 closes
// it, any other value hands back the next record in the current record (WorkString empty after
// the last): endFlag -1 when no record follows it, status its status letter (R, D, C, V or A),
// pFlag -1 for a "P" record, resultClass and answerText the stored answer's class
// (InterpretHostResponse), ps2000 the authorization's PS/2000 data as the interpretation gives
// it, amount its cents (VAT added unless included), secondAmount the cents
// of the field ThirdAmountFieldIndex names (empty when none), cardNumber NormalizedAccount.
// voidAllowance lets voids of processor "r" in group 1 through, groupOneAllowance its other
// group-1 records; codeTable selects the host code table (HostTxnCode is set from it).
void StoredAnswerWalk(std::int32_t& mode, Str& firstItem, std::int32_t& requestType,
                      std::int32_t& endFlag, Str& status, std::int32_t& pFlag,
                      std::int32_t& resultClass, Str& answerText, std::int32_t& voidAllowance,
                      Str& ps2000, Str& amount, Str& secondAmount, Str& cardNumber,
                      std::int32_t& codeTable, std::int32_t& groupOneAllowance);

// Tests: false has every record's checks work out its amounts and host code at once, true (the
// default) lets a record read ahead leave them for the end of the call, with the same result.
void StoredAnswerWalkDefersChecks(bool on);

// Tests: false has the held record's form set up whole; true (the default) lets a form set up
// for the record read just before it, followed by nothing but that record's checks, stand but
// for what the checks write.
void StoredAnswerWalkSetsFormsAfterChecks(bool on);

// Tests: false has the held record's line read as any other; true (the default) lets its read
// take what its read as the record ahead left for the same bytes.
void StoredAnswerWalkReusesCuts(bool on);

// Tests: false has the held record checked whole; true (the default) lets it take the card
// check and the answer's interpretation its read ahead found, while what they read stands.
void StoredAnswerWalkReusesChecks(bool on);

// Processor P's stored-answer step: mode 1 takes the next accepted record (opening the walk
// when it is not open), mode 0 starts the walk again from the file's beginning.
void StoredAnswerStepOfWalk(std::int32_t mode);

}  // namespace zov
