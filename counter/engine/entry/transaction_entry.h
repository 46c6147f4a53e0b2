#pragma once
// The transaction entry step: the set-up of the engine's own screen and of the entry form, the
// settlement-group summary of the data files, and the defaults of the form's empty fields. Its
// completion (card steps, confirmation, answer pass, request-file commands) is the second half,
// TransactionCompletion in entry/completion.h, which the step runs last with the same arguments:
//
//   void TransactionCompletion(std::int32_t& result, TransactionEntryArgs& args);
#include <cstdint>

#include "entry/transaction_entry_args.h"
#include "runtime/engine_globals.h"

namespace zov {

// Messages of the step.
inline constexpr std::int32_t kMsgNoDataFiles = 42, kMsgInboundMissing = 49, kMsgTimeLabel = 11,
                              kMsgHostModeForm = 164, kMsgSummaryTotal = 614,
                              kMsgSummaryCount = 430, kMsgSummaryEnd = 431, kMsgBasePathTr0 = 534,
                              kMsgTrField = 750;

// The set-up, settlement summary and field defaults, then the completion.
void TransactionEntryStep(std::int32_t& result, TransactionEntryArgs& args);

// The settlement group's summary: for every merchant to settle (the merchants of the schedule
// in turn, each with its own set file loaded, when the merchant list is in use, that is with a
// negative OptionsField2Mode; else the merchant in force) one line for each card-type position
// with a data file: its letter, the card type's name, the net amount (message 614) and the count
// (messages 430 and 431) of its batch. Message 42 when no data file was found. The merchant's own
// set file is loaded again after the schedule; WorkString and CardTypeSlot are kept.
void TransactionSettlementSummary(const TransactionEntryArgs& args);

// The field defaults alone (step 2): fills the empty fields of the form in force from the
// location, time, date, file-name and code rules; stores them only while EntryScreenFlag is set;
// keeps the backup copy in FieldBackupCopy unless entryCount is 2. A stored record (storedRecord)
// is left as it is, and so is the backup copy, whatever the entry count.
void TransactionFieldDefaults(TransactionEntryArgs& args);

}  // namespace zov
