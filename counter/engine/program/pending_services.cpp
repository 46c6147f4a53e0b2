#include "program/pending_services.h"

namespace zov {

void BatchListing(Str&) {}

// Without the settlement check the day change only moves the engine's date on.
void AutoSettleCheck() {}

void EndOfRequestDevice(Str&, std::int32_t&) {}

}  // namespace zov
