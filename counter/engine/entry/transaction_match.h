#pragma once
// Reading the next record of an open data file and deciding whether it is the stored transaction
// that a request (its fields in FieldBackupCopy) means, by the rules of the processor of the
// transaction in progress (CurrentProcessorCode).
#include <cstdint>
#include <functional>

#include "runtime/engine_globals.h"

namespace zov {

// Message of the transaction codes that processor "T" (and the "CT" update) accept.
inline constexpr std::int32_t kMsgAcceptedTxnCodes = 348;

// Reads records until one is taken or the file ends. matched: -1 when the record read matches,
// 0 otherwise (and at the end, where nothing is read). skipFlag -1 passes over records whose code
// starts with "P"; it becomes 0 once a record is taken. resultClass: the host answer's class
// when readMode is nonzero, else -1. code: the record's transaction code. letters: the processor
// letters that exclude processor "T" from the message-348 codes. lookup goes to TxnCodeLookup.
// Every record read is also copied into RecordCopyFields. passedOver, when given, runs for each
// record that is read and passed over for the next one within the call (a "P" record under the
// skip flag, a code the look-up does not know), while that record is the current one: a caller
// that rewrites the file keeps those records with it. When the file ends right after such a
// record, code comes back empty.
void ReadMatchingRecord(Str& letters, std::int32_t& skipFlag, std::int32_t& matched,
                        std::int32_t& resultClass, std::int32_t& fileNumber, std::int32_t& readMode,
                        Str& code, std::int32_t& lookup,
                        const std::function<void()>& passedOver = {});

}  // namespace zov
