#pragma once
// The reply layouts of the processors: how each processor's host reply is cut down to the text
// the clerk, the caller and the receipt see, and where its address-verification letter stands.
// Both are tables keyed by the case-sensitive processor letter; InterpretHostResponse runs them.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// The values a layout works on. R starts as the counted reply and E empty; A is the approval
// word and a blank when the reply is accepted (else empty), B empty. A layout changes only R, E,
// A, B and avsPosition.
struct ReplyWork {
    Str R, E, A, B;
    std::int32_t resultClass = 0;
    bool approved = false;    // resultClass nonzero
    bool settlement = false;  // the request code is a settlement's
    bool slotX = false;       // the slot's settlement setting begins with "X"
    char code = 0;            // the processor letter
    Str requestCode;          // the first two characters of WorkString
    std::int32_t avsPosition = 0;
};

// Cuts w.R (and fills w.E) by the layout of w.code. A letter without a layout leaves both.
void ApplyReplyLayout(ReplyWork& w);

// Adds the address-verification letter (approved) or its wording (not approved) to w.R when the
// request carries address data and the processor's letter position lies inside the reply.
void AddAvsLetter(ReplyWork& w);

}  // namespace zov
