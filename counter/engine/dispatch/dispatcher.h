#pragma once
// The transaction request dispatcher, program "1" of the main program's chain. It carries a
// transaction from its request to the answer: intake (and, at a multi-user master, the pickup of
// a request file), the code check, the entry form with its fields, PIN entry, the hand-off to
// the completion step "2 " and, when control comes back through "1T", the answer in AnswerText
// and the "keystuff1 " status line. A mode letter that starts a run (CurrentProcessorCode other
// than "x" and "D") takes the transactions from a data file instead, record by record, and writes
// them back through a copy file (dispatch/data_file_runs.h). Its entry letter is ChainSubCode.
#include <cstdint>

#include "dispatch/data_file_runs.h"
#include "entry/completion.h"
#include "entry/field_entry_state.h"
#include "entry/transaction_entry_args.h"
#include "runtime/engine_globals.h"

namespace zov {

// Message numbers.
inline constexpr std::int32_t kMsgSelectionText = 354, kMsgPinRefused = 24, kMsgPinReset = 682,
                              kMsgReferral = 609, kMsgTotalWord = 30, kMsgExtraWord = 31,
                              kMsgHoldMore = 142;

// The dispatcher's own state between its entries (kept with the engine's globals).
struct DispatchModuleState {
    std::int32_t menuSelection = 0, menuPrevious = 0;  // the menu runner's two values
    std::int32_t hostStepStarted = 0;  // the host step of this transaction was queued
    std::int32_t handedOver = 0;       // the transaction went to processing and is not back yet
    std::int32_t savedCodeNumber = 0;  // TxnCodeNumber at intake, put back at the finish
    std::int32_t savedCodeValue = 0;   // the lookup's number; -1 silences message 166
    std::int32_t codeIndex = 0;        // the lookup's index of the current code
    std::int32_t engineRefused = 0;    // the engine refused the request: no host reply to read
    std::int32_t suppliedFields = 0;   // the fields came with the request
    std::int32_t screenFlag = 0;       // the engine works its own screen
    std::int32_t reEntryFlag = 0;      // 1 approval re-entry, -1 "C5" re-entry
    std::int32_t cmxEdit = 0;          // the "CMx" edit of entry X is in progress
    std::int32_t fileRun = 0;          // a run over a data file is active
    std::int32_t scratchCreated = 0;   // the hold-records scratch file exists
    std::int32_t scratchSkip = 0;      // the next append to the scratch file writes nothing
    std::int32_t heldCount = 0;        // transactions held in the scratch file since its creation
    std::int32_t runLimit = 0, closingFlag = 0;
    std::int32_t runPass = 1;        // pass over the run's data files; 12 means no further pass
    std::int32_t passState = -1;     // -1 open a pass first, 1 go on reading, 2 holding is done
    std::int32_t runFileNumber = 0;  // the run's open data file (0: none)
    std::int32_t runExtraLine = 0;   // the run's records carry their second line
    Str savedCode;                   // the code before a "C5" re-entry or "CMx" edit
    Str keptStatusText;              // the status text after the last processing
    Str selectionText, referenceText;
    Str statusLine;  // the last "keystuff1 " line sent
    Str totalLine;   // the last amount total line shown
    FieldEntryState entry;
    TransactionEntryArgs setUp;  // its current repeat count is the number of transactions to hold
};
DispatchModuleState& DispatchState();

// Program "1". Entries: D (menu), B (run start), T (top of a transaction), E (intake or
// completion), S (field loop), A (rejection), H (end of a file run), P (reset), X ("CMx" edit);
// any other letter starts (menu choice 11 queues the idle loop "m ").
void DispatchRequest();

// The number of transactions to hold (HeldLimit): the transaction set-up keeps it as its current
// repeat count.
std::int32_t& HeldLimit();

// Appends the current record to the scratch file of message 529 (without its second line, except
// in a data-file run whose records carry it, so that held records go back to the file whole); a
// nonzero skip flag is only cleared.
void AppendToScratchFile(std::int32_t& skipFlag, std::int32_t& unused);

}  // namespace zov
