#pragma once
// One step of the transaction entry form on CurrentField: reads the key that ended input (from
// EntryKey, the queued EntryText, or the keystroke script while the engine works its own screen),
// edits the field with it, recognises card-reader input, runs the field checks when the entry
// of the field ends, and tells the dispatcher through the action code what to do next.
#include "entry/field_entry_state.h"

namespace zov {

// One step; the action code is left in state.action. A call made without any key available
// (no EntryKey, no EntryText, no script, no cancel) returns at once with action 4: nothing waits
// for a key that cannot come. A skip-input call (the fields came with the request) moves on to
// the next field with action 0; only on the last field outside keyboard modes "B" and "L", and
// with keys handed over, are the keys read. A failed check shows its message, runs the form
// step (entry/form_step.h) and leaves action -2; a form that ends by Tab on a card form with the
// card-step options may put "CS1S" in front of ProgramChain and leave action 8.
void FieldEntry(FieldEntryState& state);

}  // namespace zov
