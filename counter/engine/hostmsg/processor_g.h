#pragma once
// Transaction code and indicator fields of processor "g" messages.
#include "runtime/engine_globals.h"

namespace zov {

// codeField := six characters (HostTxnCode + "0001", with slot, entry-kind and card marks);
// indicatorField := twelve characters from `source` (from its eighth character, zero-filled)
// with the entry indicators 1, 2 and 7 set. Changes HostTxnCode "00" to "17" or "38" for an
// address-verification-only request.
void ComposeTxnCodeFields(Str& codeField, Str& indicatorField, const Str& source);

}  // namespace zov
