#pragma once
// The settlement records of a pass that transmits: the processor's batch header, the record
// builder that turns the pass's transactions into the processor's records, the record loop that
// finishes each record for its processor and sends it (or writes it to the upload file), the
// answer to each record, and the end of the records with the upload hand-off.
#include <cstddef>
#include <cstdint>

#include "program/settle_close.h"
#include "runtime/engine_globals.h"

namespace zov {

// Whether c is one of a literal's letters, asked for every record: compared in line, not
// searched for, the literal's length known so that the comparisons are laid out one after the
// other.
template <std::size_t N>
bool LetterIn(char c, const char (&letters)[N]) {
    bool found = false;
    for (std::size_t k = 0; k + 1 < N; ++k) found |= letters[k] == c;
    return c != 0 && found;
}

// Builder results.
inline constexpr std::int32_t kBlockReady = 0, kNoMoreRecords = 99, kAuthorizationQueued = -1,
                              kContinueCall = 'F';

// Appends to output, for each three-character unit of the template, the current record's value
// of that field at the field's width formatted by its type: three blanks is the field of the
// unit's ordinal, a unit sorting before "999" that many blanks, any other unit a field code (a
// code of no field takes the type and width of its keyed-store descriptor and an empty value).
// An empty template becomes, in the caller's variable, a template of every field.
void FormatFieldsByTemplate(Str& fieldTemplate, Str& output, std::int32_t& mode);

// The pass's batch header record for PassProcessor: sets settleBlock (the header), savedRecord,
// SettlementHeaderText (the upload name), recordLength and the header's pass values. Processors
// "D" and "q" open their upload files here; false when one cannot be opened (outputFailure
// names it).
bool BuildBatchHeader(SettleModuleState& s);

// One block of the pass's records (builderResult in: kContinueCall after the authorization step,
// else anything; out: kBlockReady, kNoMoreRecords or kAuthorizationQueued).
void BuildSettlementRecords(SettleModuleState& s);

// The short detail record of processors "5", "0" and "c" for the transaction the builder read.
void ShortDetailRecord(SettleModuleState& s, char processor);

// Finishes the block the builder made for PassProcessor: headers, trailers, record type codes,
// counters, padding, the upload name and the last-record mark. True when the loop goes on;
// false when the pass sends nothing more ("OK" without records).
bool FinishSettlementRecord(SettleModuleState& s);

// The answer to a record the loop sent (or wrote to the upload file, with an empty answer):
// accepted answers are cleared, the next piece of the record is taken, the pass is sent again
// or given up. True when the record loop goes on; false when s.queued says what follows.
// fieldsRestored: the pass's transaction fields were restored (SaveRestoreTxnFields mode 1)
// and nothing changed the engine since.
bool AnswerToRecord(SettleModuleState& s, bool fieldsRestored = false);

// Opens a file of the pass for writing or appending (owner-only); false, with outputFailure
// naming it, when it cannot be opened.
bool OpenSettleFile(SettleModuleState& s, Str& name, std::int32_t& fileNumber, std::int32_t mode);

// Checked output to a file of the pass: false, with outputFailure naming the file (when nothing
// failed before), when the bytes do not reach its stream whole. eachRecord: flushed now; else a
// file written anew at every pass and read by nothing before its checked close is flushed only
// once a few kilobytes wait, its stream's buffer being many times larger.
bool WriteSettleBytes(SettleModuleState& s, std::int32_t fileNumber, const Str& bytes,
                      bool eachRecord = true);

// The record path of a pass (the settlement run's record step): entry 0 from the pass values,
// "F" after the authorization step, "C" after a record was sent, "1" after the upload. After it
// s.queued is kRecordsQueued when a step was put in front of ProgramChain and the run waits for
// it, kRecordsEarlyFinish when the run ends at once, else the pass ends.
inline constexpr std::int32_t kRecordsPassEnd = 0, kRecordsQueued = -1, kRecordsEarlyFinish = 1;
void SettlementRecords(char entry);

}  // namespace zov
