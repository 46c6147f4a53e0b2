#pragma once
// STAND-INS. Routines that the dispatcher, the request-file pickup, the idle loop and the answer
// hand-off call but that other areas build later. Each body in pending_entry_steps.cpp does only
// what these callers rely on, and goes when the area that owns the routine lands.
#include <cstdint>

#include "config/transaction_update.h"
#include "devices/pin_pad_dialogue.h"
#include "devices/pin_pad_link.h"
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
#include "review/record_helpers.h"
#include "runtime/engine_globals.h"

namespace zov {

// ---------------------------------------------------------------------------------------------
// Field entry and completion steps of the entry form.

// ---------------------------------------------------------------------------------------------
// Host-message services.


// ---------------------------------------------------------------------------------------------
// Receipts.


}  // namespace zov
