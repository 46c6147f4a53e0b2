#pragma once
// The transaction request a remote system sends over the host line: a header up to an "@", the
// entry type letter, then items separated by the field separator. The parse turns it into the
// current request: code, fields, card, expiry, amount, approval and continuation values.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// What the parse leaves beside the current record.
struct InboundParse {
    std::int32_t error = 0;  // 0 parsed; 1-8 the first fault found
    Str statusPair;          // the two characters at length - 4
    Str entryType;           // the letter after the "@"
    Str accountText;         // the card part as received (before the track is cut)
    Str answerLinesName;     // the answer-lines file a remote names ("R" and "C" requests)
};

// Parses the received text (HostReply up to HostReplyLength) into the current record.
// answerLinesDefault is the set file's answer-lines name, kept unless the request names one.
InboundParse ParseInboundRequest(const Str& answerLinesDefault);

}  // namespace zov
