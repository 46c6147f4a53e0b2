// PENDING stand-ins for routines of other areas (see compose_pending.h). Remove each one once the
// real routine is in the tree.
#include "hostmsg/compose_pending.h"

#include "program/field_values.h"
#include "runtime/str_runtime.h"

namespace zov {

void PinPadWorkingKey(Str& key, std::int32_t& slot) {
    key.clear();
    if (slot < 0 || slot > 11) return;
    if (G().AuthProcessorLetters[static_cast<std::size_t>(slot)] == 'Q')
        key = StrMid(StrStore5x12(2, slot), 7, 16);
}

}  // namespace zov
