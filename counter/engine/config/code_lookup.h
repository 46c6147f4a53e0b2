#pragma once
// Finding a request's transaction code among the codes the configuration accepts: the key list
// of StrStore2x2x13 pair 0 row 12, whose k-th code has its menu and item number in row k of
// IntTable100x2 (both built by TransactionMenuLoad).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgUnknownTxnCode = 166;

// The place k of code in the common code list, whose k-th code starts at character 3k - 2; 0
// unless code is exactly two non-blank characters and stands at such a place.
std::int32_t TxnCodePlace(const Str& code);

// Looks up the code in WorkString (TxnCodePlace; "BT" not listed is tried again as "Bt", which
// then stays in WorkString). Found: index = k (1 for the first code), TxnCodeNumber = the menu
// number and number = the item number. Not found: index = 0, number unchanged; unless number was
// -1 (silence), message 166 with the code and record field 0 is shown and message 166 is left in
// ExtensionValue3 (ExtensionValue3Length its length, ReplyStatusWord 0).
void TxnCodeLookup(std::int32_t& index, std::int32_t& number);

}  // namespace zov
