#pragma once
// The answer of one request as the caller gets it: the verdict letter and text, the answer file
// of a request that came through a request file, the request file moved aside once answered,
// the request type of a record and the clerk's message line.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// AnswerText := verdict letter + text ("Y", "P" approved but not captured, "Q" with
// SecondApprovalFlag, "N" not approved). For a request from a request file or a menu run with
// KeyboardField0Mode 2 or more, or with ExchangeKind 9, the answer also goes to AnswerFileName
// as ExchangeKind says: 3 and up through the control-file writer; 2, 1, 0 and -1 appended (the
// record with its second line, the record line only, the record with its second line, nothing),
// and for 1 and -1 the line "Y"/"N" + text padded to six, quoted; text is padded in place. The
// host reply is as before on return.
void PublishAnswer(Str& text, std::int32_t& approved);

// With flag nonzero: RequestPath is moved to the scratch file -492 (deleted when that fails),
// AnswerFileName is renamed to its response name (not for KeyboardField0Mode 3, nor for 0 or 1
// with MenuRunFlag), both names are emptied, and the flag is cleared once QueuedRecordCount is 0.
void RetireRequestFile(std::int32_t& flag);

// Selects the request type value once (done 0 -> -1); with DateOrder -2 the expiry field
// of more than three characters gets its first two pairs swapped. value is as before on return.
void PrepareRecordRequest(std::int32_t& value, std::int32_t& done);

// Shows text on the next message row while the entry screen is up and messages are not
// suppressed.
void ShowIfMessagesOn(const Str& text);

}  // namespace zov
