#pragma once
// The settlement record builder's field lookups (the builder itself is declared with the
// settlement records).
#include "program/settle_close.h"

namespace zov {

// The last field of the form that each code list marks, from FieldCodeList and FormFieldTotal:
// s.cmsField, s.cmtField, s.cmrField, s.ad1Field and s.steField (-1 where none is).
void FindFieldIndexes(SettleModuleState& s);

}  // namespace zov
