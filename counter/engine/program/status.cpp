#include "program/status.h"

namespace zov {

// The communication trace is not in this build yet, so status lines go nowhere.
void ShowStatus(const Str&) {}

}  // namespace zov
