#pragma once
// Request files that a web store's payment control leaves for a master station.
#include "runtime/engine_globals.h"

namespace zov {

// A card request whose first field is a merchant tag ("~" + code + "~", then the clerk) comes
// from the payment control: its fields stand in the control's order (merchant and clerk,
// comment, card number, expiry year first with any swipe data after it, amount, ZIP, street),
// not in the order of the transaction's layout. Moves them to the layout's fields (the clerk to
// "CMx" when the layout has it) and gives true; leaves any other record alone and gives false.
// Needs the layout of the record's code in force.
bool PaymentControlRequestToLayout();

// Whether the request file at path begins with such a card request. The control numbers its
// files from a pool of 1 to 999 shared by every store on its machine, not by station.
bool PaymentControlRequestFile(const Str& path);

}  // namespace zov
