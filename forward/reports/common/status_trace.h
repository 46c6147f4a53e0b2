#pragma once
// A label's text cannot be read from outside the program: with ZOV_STATUS_TRACE naming a file,
// each text a window shows in one is appended there as "[what] text" (tests read it).
#include <string>

namespace fwd {

void TraceStatus(const char* what, const std::string& text);

}  // namespace fwd
