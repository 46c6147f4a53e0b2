#pragma once
// STAND-INS. Routines that the dispatcher, the request-file pickup, the idle loop and the answer
// hand-off call but that other areas build later. Each body in pending_entry_steps.cpp does only
// what these callers rely on, and goes when the area that owns the routine lands.
#include <cstdint>

#include "config/transaction_update.h"
#include "entry/field_entry.h"
#include "entry/screen_frame.h"
#include "entry/transaction_entry.h"
#include "hostmsg/answer_publish.h"
#include "hostmsg/capture_check.h"
#include "hostmsg/inquiry_lists.h"
#include "hostmsg/receipt.h"
#include "hostmsg/reply_interpret.h"
#include "program/answer_table.h"
#include "program/display.h"
#include "program/help_lines.h"
#include "runtime/engine_globals.h"

namespace zov {

// ---------------------------------------------------------------------------------------------
// Field entry and completion steps of the entry form.

// ---------------------------------------------------------------------------------------------
// Host-message services.

// PIN entry of a debit or EBT request. Stand-in: result 0 (the entry worked).
void PinPadCardAndPin(Str& optionText, std::int32_t& result);

// One PIN-pad command. Stand-in: no PIN pad is driven.
void PinPadExchange(Str& text, std::int32_t& mode);

// Brings the PIN pad or card reader back to rest after a card step: the reset goes out once
// (only for device kinds 0 and 4 and above), and device types 2 and 4 reset their receipt
// printer with it. Stand-in: no pad is driven, PinPadArmed is cleared.
void PinPadRest();

// Shows text on the PIN pad ("Z2", the character of code 26 and at most 255 characters of the
// text), then sends "Z" + command + "255". Stand-in: through PinPadExchange.
void PinPadDisplayPrompt(Str& text, Str& command);

// Readies the PIN pad for the current field. Stand-in: flag 0 before the account field.
void PinPadArm(std::int32_t& flag);

// Creates the file, or empties it.
void CreateEmptyFile(const Str& name);

// ---------------------------------------------------------------------------------------------
// Receipts.


}  // namespace zov
