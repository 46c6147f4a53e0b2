#pragma once
// Bytes to Base64 text and back (the RFC 2045 alphabet and padding), for DER values carried as
// text. Encoding writes no line breaks; decoding accepts a CR LF after any group of four.
#include "frame/base.h"
#include "util/item.h"

class CVKLBase64 : public CVKLBase {
public:
    // out receives the text, without a NUL.
    static EVKLErrorCode Encode(CVKLItem* out, CVKLItem* in);
    // The text is read up to its end or its first NUL. A character outside the alphabet or a
    // last group of fewer than four characters gives 105 and leaves out as it was.
    static EVKLErrorCode Decode(CVKLItem* out, CVKLItem* in);
};
