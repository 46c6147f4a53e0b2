#include "program/pending_services.h"

namespace zov {

void EndOfRequestDevice(Str&, std::int32_t&) {}

}  // namespace zov
