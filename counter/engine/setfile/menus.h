#pragma once
// The transaction menus and the transaction-code tables, built from the menu definition file for
// the processors and the industry of the set file in force.
//
// A build leaves:
//   - the menus as menu item texts (MenuItemText): item n of menu m holds label "|" selector "|";
//   - StrStore2x2x13 pair 0 (authorization) and pair 1 (settlement): rows 0 to 11 the codes of
//     each card-type slot, row 12 every selected code; key lists of "XX|" codes, value lists of
//     "value|" texts in the same order;
//   - IntTable100x2 row k: menu number (column 0) and item number (column 1) of the k-th code of
//     the common row 12;
//   - the G-group codes Slot6TextA, Slot6TextB and Slot6TextD, each with its "|".
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Message numbers: the definition file's extension, the override file, the fatal texts.
inline constexpr std::int32_t kMsgMenuFileExtension = 511, kMsgMenuOverrideFile = 530,
                              kMsgMenuGroupMissing = 89, kMsgMenuFileMissing = 146;

// Load modes the routine tells apart (the rest rebuild when the selection changed).
inline constexpr std::int32_t kMenuLoadStartup = -1, kMenuLoadNoRebuild = 4,
                              kMenuSelectionChanged = -99;

// Brings the menus and code tables in line with the configuration. mode is the set-file
// loader's load mode: -1 at start-up (the definition file's name is formed then and kept), 4 for
// a load that must not rebuild: mode becomes -99 when the selection changed and nothing is
// stored; otherwise mode is left as it is. splitFlag (SplitProcessorFlag) nonzero lets the
// card-type slots other than 4 to 6 take their own codes. A missing definition file at start-up,
// or a used processor group without a selected menu, ends the request through RtFatalError; the
// next call then builds again. A build reads the file through the current record (WorkString and
// FieldValueArray), which it leaves empty: a caller that needs its record saves it first.
void TransactionMenuLoad(std::int32_t& mode, std::int32_t& splitFlag);

// The industry letter of the configuration that chooses the menu blocks ("R" for retail, which
// the signatures write as ""), from format setting 11 and the industry flags.
Str MenuIndustrySelector();

// The three selection signatures of the configuration in force (processor, authorization slots,
// settlement slots) for an industry selector, as the menu blocks' headers are matched against
// them: a header is selected when its selector, between blanks, occurs in the processor
// signature, and gives its codes to the slots of the entries it matches in the slot signatures.
void MenuSelectionSignatures(const Str& industry, std::int32_t splitFlag, Str& processors,
                             Str& authSlots, Str& settleSlots);

}  // namespace zov
