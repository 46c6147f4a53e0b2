#pragma once
// The table replies of the detail inquiry ("Cd": 16-character entries from reply position 49, in
// columns of 25 characters on rows 5 to 23) and of the totals inquiry ("Ct": eleven-character
// totals from position 16), laid out on the engine's text screen.
#include <cstdint>
#include <vector>

#include "runtime/engine_globals.h"

namespace zov {

struct InquiryLine {
    std::int32_t row = 0, column = 0;
    Str text;
};
using InquiryPage = std::vector<InquiryLine>;

// The screen pages of the reply in ExtensionValue3 for the transaction code in WorkString; no
// page for any other code. A detail page starts with its header row.
std::vector<InquiryPage> InquiryReplyPages();

// Draws the pages with ScrPrintAt in FrameColour; before each further page the alert sounds and
// a key is read, Esc ending the listing.
void ShowInquiryReplyList();

}  // namespace zov
