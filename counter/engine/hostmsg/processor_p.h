#pragma once
// Message routine of processor "P": the processor-specific half of several host-exchange steps,
// chosen by an action number. Arguments a2..a9 are by reference; their meaning per action:
//   1  amount field: a2 field index (in/out), a3 done flag (out), a8 field text (in/out),
//      a9 amount text.
//   2  approval: a2 result (out, -1 approved; else untouched), a3 listed flag, a4 "Ct" flag,
//      a5 HostReplyLength, a6 HostReply.
//   3  reply text: a2 result class, a3 address-verification position (out), a4 reply length,
//      a5 settle-request flag, a6 HostReply, a7 reply text (in/out), a8 extra text (in/out),
//      a9 request code.
//   4  local reply: a2 approved flag, a3 settlement flag, a6 composed reply (in/out).
//   5  settlement header: a2 phase, a3 record count, a4 record length (out), a5 net total,
//      a6 short-form text, a7 text whose last two characters lead, a8 record (out),
//      a9 net total text.
//   9  multi-part reply: a4 HostReplyLength, a5 step result (out: 1 when a9 is to be sent),
//      a6 HostReply, a7 series text, a9 follow-up request (out).
//  11  request header and flags: a2 SettlementPhase, a3 message kind, a4 message length
//      (in/out), a6 message (in/out), a7 header (out), a8 body text in, flag text out.
// Other actions do nothing. Numbers travel in a2..a5, texts in a6..a9. Action 9 and action 1
// read and write HostReply, AnswerText and the record key number directly.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Action 5 with IndustryFoodOrBar reads the next stored answer (mode 1) and reopens the stored-answer
// file (mode 0) through this routine: the stored-answer walk, which puts its step in place when
// the engine's code is loaded, unless another is set; with none (nullptr), the current record's
// date and time are used.
using StoredAnswerStep = void (*)(std::int32_t mode);
void SetStoredAnswerStep(StoredAnswerStep step);

void ProcessorPMessages(std::int32_t action, std::int32_t& a2, std::int32_t& a3, std::int32_t& a4,
                        std::int32_t& a5, Str& a6, Str& a7, Str& a8, Str& a9);

}  // namespace zov
