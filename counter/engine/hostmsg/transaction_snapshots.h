#pragma once
// Setting the current transaction aside and taking it back: one table of 31 slots, named
// snapshots in slots 0 to 9 and, in slots 10 to 30 used as a ring, the transactions that wait for
// a host answer. The table lives as long as the engine (EngineGlobals::SaveQueueModule).
//
// Modes of TransactionSaveQueue(key, mode), and the mode on return:
//   -1       clear the whole table                                              -1
//    0       save the current record as snapshot "key"                           0
//    1 / 2   restore snapshot "key" and free it / keep it                        1 / 2
//    3       poll the queue: -2 empty; -1 an entry was restored to be (re)sent;  3 otherwise
//            otherwise the oldest entry, once finished, may have been handed back with its
//            answer as the host reply (ExtensionValue3) and AnswerText empty
//    4 5 8   restore the queue entry "key" (kept), with its full context         unchanged
//    6       an answer came: waiting entries are marked for a resend (or failed), and an entry
//            "key" already marked is restored                                    6
//    7       the answer of entry "key" arrived (HostReply is its answer)         7
//    9, 12+  queue the current transaction as sent                               unchanged
//    10      queue it as answered already (with HostReply)                       10
//    11      queue it as not yet sent                                            11
// An entry that stays unanswered for twice HostWaitTicks is sent again, twice at most, and then
// handed back with message 104. A snapshot that is not found, a full snapshot area and a full
// queue (21 entries pending), and an answer (mode 7) whose key waits in no entry, leave the text
// of message 5 in key and change nothing else. While
// the trace takes status lines, every call ends with one: "Save:" + key + "|" + AnswerFileName +
// mode, slot, cursor, tail and head.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kSaveClear = -1, kSaveSnapshot = 0, kRestoreAndFree = 1,
                              kRestoreAndKeep = 2, kQueuePoll = 3, kQueueAnswerSweep = 6,
                              kQueueAnswered = 7, kQueueSent = 9, kQueueWithReply = 10,
                              kQueueUnsent = 11;
// Poll results.
inline constexpr std::int32_t kPollEmpty = -2, kPollSend = -1;

void TransactionSaveQueue(Str& key, std::int32_t& mode);

// The two values SaveRestoreContext keeps between its save and its restore (with the engine's
// globals).
struct FieldContextState {
    std::int32_t contextFirst = 0, contextSecond = 0;
};
FieldContextState& FieldContext();

// flag 0 keeps the two values and saves the current transaction as context "AZ"; any other
// flag gives them back and restores that context.
void SaveRestoreContext(const std::int32_t& flag, std::int32_t& first, std::int32_t& second);

// Writes the current record as the named file's only line, then restores the context saved by
// SaveRestoreContext with flag 0 (the restored values are left in first and second).
void WriteRecordFile(Str& name, std::int32_t& first, std::int32_t& second);

}  // namespace zov
