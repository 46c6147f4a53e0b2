#pragma once
// What a host reply becomes for the clerk, the caller and the receipt: the reply text (approval
// code with its address-verification letter, or the decline wording), the result class and the
// extra data (the PS/2000 data of a card authorization).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// replyText receives the interpreted counted reply (ExtensionValue3). resultClass -2 classifies
// the reply first; any other value is taken as the class already held (nonzero: accepted). On
// entry, extraData "~" lets a "U" request be interpreted (any other request code ignores it); it
// receives the extra data, "" when none. The trace line "ps2000:" + extra + "|" + text + "|" +
// class + slot is shown on every call.
void InterpretHostResponse(Str& replyText, std::int32_t& resultClass, Str& extraData);

}  // namespace zov
