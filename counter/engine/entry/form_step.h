#pragma once
// The form step of the entry form: what the entry step runs when a field check failed (before it
// stays on the field) and when the form ends under keyboard mode "L". It stores and prompts the
// current field again, shows the cardholder line and readies the PIN pad for the field.
#include "entry/field_entry_state.h"
#include "runtime/engine_globals.h"

namespace zov {

// Works on CurrentField with the entry-mode letter texts of the state and the engine's copy of
// the device-input flag (DeviceInputFlag, which FieldEntry writes back). The form stays on the
// field it was run for. Nothing is returned.
void FormStep(FieldEntryState& state);

}  // namespace zov
