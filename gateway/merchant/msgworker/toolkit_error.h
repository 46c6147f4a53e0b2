#pragma once
// The kit's error report: what the kit's error stack held at the end of a call, as one readable
// record of the requesting slot's log.
#include <string>

#include "setkit/setkit.h"

namespace jlt {

// The program's names for the report's codes; "Unknown" for any other.
const char* TransactionTypeText(int type);
const char* TransactionStateText(int state);
const char* ToolkitStateText(int state);
const char* ToolkitErrorName(int code);

// The whole report: the header block, then one block per error on the stack.
std::string ToolkitErrorText(const setkit::ErrorInfo& info);

// The kit's error hook: writes the report as record 650 to the log of the request's callout
// context. Never fails; returns 0.
int vReportToolkitError(setkit::ToolkitAppContext& context, const setkit::ErrorInfo& info);

}  // namespace jlt
