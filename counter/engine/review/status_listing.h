#pragma once
// The status text of the current transaction (ExtensionValue3, its counted length
// ExtensionValue3Length) laid out as a narrow paged listing on the report printer or on the
// screen. A caller starts a listing, may continue it, and finishes it; the page and width state
// lives in the engine's globals between the calls.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Message numbers: prompt prefix, "press a key", and the header's date, time and page words.
inline constexpr std::int32_t kMsgListWait = 7, kMsgListPressKey = 73, kMsgListDate = 10,
                              kMsgListTime = 11, kMsgListPage = 77;

// row 98 or more starts a listing (printer nonzero: the report printer is opened, pages of 46
// pieces; else the screen, pages of 22 pieces; pieces of 31 characters) and lists the text;
// row -1 finishes it (a form feed and the close on the printer; later pieces are 73 printer or
// 70 screen characters wide); any other row lists the text again from that row. row returns the
// row after the last piece. key receives the key answered at a screen page break; Esc there, a
// printer that cannot be opened or a failed printer write finish the listing at once.
void ListStatusText(Str& key, std::int32_t& row, std::int32_t& printer);

}  // namespace zov
