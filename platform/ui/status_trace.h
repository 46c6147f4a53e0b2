#pragma once
// A label's text cannot be read from outside a program: with ZOV_STATUS_TRACE naming a file, the
// windows append each status line they show to it, so that a test driving the program sees it.
#include <string_view>

namespace ui {

// Appends "[kind] text" and a newline; nothing without ZOV_STATUS_TRACE.
void trace_status(std::string_view kind, std::string_view text);

}  // namespace ui
