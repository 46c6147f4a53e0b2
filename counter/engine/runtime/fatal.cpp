#include "runtime/fatal.h"

namespace zov {

void RtFatalError(std::int32_t code) { throw EngineFatalEnd{code}; }

}  // namespace zov
